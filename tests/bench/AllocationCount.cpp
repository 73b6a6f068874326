#include "tests/bench/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// One counter per thread slot, each on a cache line of its own: the database
// benchmarks run dozens of client threads, and one shared counter would have
// every allocation of theirs wait for that line.
struct alignas(64) Slot {
    std::atomic<long> count{0};
};
constexpr int kSlots = 64;
Slot g_allocations[kSlots];
std::atomic<int> g_nextSlot{0};

Slot& ThisThreadsSlot() {
    thread_local Slot& slot =
        g_allocations[g_nextSlot.fetch_add(1, std::memory_order_relaxed) % kSlots];
    return slot;
}
}  // namespace

long AllocationCount() {
    long total = 0;
    for (const Slot& slot : g_allocations) {
        total += slot.count.load(std::memory_order_relaxed);
    }
    return total;
}

void* operator new(std::size_t size) {
    ThisThreadsSlot().count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    std::abort();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
