#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Allocator.h"

namespace {

struct Mapping {
    uintptr_t from = 0;
    uintptr_t to = 0;
    bool heap = false;
    bool hugePages = false;
};

// Whether `address` lies in the heap, and how much of the heap is marked for
// huge pages, as /proc/self/smaps tells.
bool InHeap(uintptr_t address, uintptr_t* hugeBytes) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    Mapping current;
    bool found = false;
    *hugeBytes = 0;
    auto finish = [&] {
        if (current.heap && current.hugePages) {
            *hugeBytes += current.to - current.from;
        }
        if (current.heap && address >= current.from && address < current.to) {
            found = true;
        }
    };
    while (std::getline(smaps, line)) {
        unsigned long from = 0;
        unsigned long to = 0;
        if (sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            finish();
            current = Mapping{from, to, line.find("[heap]") != std::string::npos, false};
        } else if (line.rfind("VmFlags:", 0) == 0) {
            current.hugePages = (" " + line + " ").find(" hg ") != std::string::npos;
        }
    }
    finish();
    return found;
}

// The set-up changes the allocator for the rest of the process, so it runs
// in a child of its own. A texture-sized block must come from the heap, and
// the heap must hold a reserve marked for huge pages (a compiler that drops
// the allocation growing it leaves none).
void CheckHeapInChild() {
    sys::ShareOneHeap();
    void* volatile block = malloc(16 << 20);
    uintptr_t huge = 0;
    const bool inHeap = InHeap(reinterpret_cast<uintptr_t>(block), &huge);
    free(block);
    if (!inHeap) {
        fprintf(stderr, "a 16 MiB block was mapped apart from the heap\n");
        _exit(1);
    }
    if (huge < (uintptr_t(128) << 20)) {
        fprintf(stderr, "only %lu MiB of the heap is marked for huge pages\n",
                static_cast<unsigned long>(huge >> 20));
        _exit(2);
    }
    _exit(0);
}

TEST(AllocatorTest, TheHeapServesTexturesAndIsReservedWithHugePages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's allocator takes none of these settings";
#endif
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(CheckHeapInChild(), testing::ExitedWithCode(0), "");
}

}  // namespace
