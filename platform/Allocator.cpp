#include "platform/Allocator.h"

#include <malloc.h>

#include "engine/system/Log.h"

namespace sys {

namespace {
// Free heap kept for reuse before any is returned.
constexpr int kTrimThreshold = 256 << 20;
}  // namespace

void TuneAllocator() {
    static const bool tuned = [] {
        if (mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1) {
            Log("The allocator's trim threshold cannot be set");
            return false;
        }
        return true;
    }();
    (void)tuned;
}

}  // namespace sys
