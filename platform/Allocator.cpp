#include "platform/Allocator.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sys {

namespace {
// Free heap kept for reuse before any is returned.
constexpr int kTrimThreshold = 256 << 20;
// How far the heap grows at a time; it keeps as much free before trimming.
constexpr int kHeapReserve = kTrimThreshold;
// The largest block the C library lets its heap serve; a texture's pixels
// take at most 16 MiB.
constexpr int kMmapThreshold = 32 << 20;
constexpr uintptr_t kHugePage = 2 << 20;

// Grows the heap by its reserve now and marks the new stretch for huge pages.
void ReserveHugePageHeap() {
    const uintptr_t from = (uintptr_t(sbrk(0)) + kHugePage - 1) & ~(kHugePage - 1);
    // A block larger than the free top of the heap makes it grow; volatile, or
    // the compiler drops an allocation that is only freed.
    void* volatile grow = malloc(mallinfo2().keepcost + kHugePage);
    free(grow);
    const uintptr_t to = uintptr_t(sbrk(0)) & ~(kHugePage - 1);
    if (to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
}
}  // namespace

void TuneAllocator() {
    // An allocator that does not take the setting (a sanitizer's) only costs
    // speed, so a refusal is not reported.
    static const bool tuned = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    (void)tuned;
}

void ShareOneHeap() {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TOP_PAD, kHeapReserve);
    TuneAllocator();
    ReserveHugePageHeap();
}

}  // namespace sys
