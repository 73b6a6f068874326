#include "platform/Allocator.h"

#include <malloc.h>

namespace sys {

namespace {
// Free heap kept for reuse before any is returned.
constexpr int kTrimThreshold = 256 << 20;
}  // namespace

void TuneAllocator() {
    // An allocator that does not take the setting (a sanitizer's) only costs
    // speed, so a refusal is not reported.
    static const bool tuned = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    (void)tuned;
}

}  // namespace sys
