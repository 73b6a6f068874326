#include "engine/system/Clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace sys {
namespace {

bool g_virtual = false;
double g_virtualAbsolute = 0.0;
double g_virtualMonotonic = 0.0;
bool g_countRealTime = true;

double ReadClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

double AbsoluteTime() {
    if (g_virtual) {
        return g_virtualAbsolute;
    }
    return ReadClock(CLOCK_REALTIME) - kAbsoluteTimeEpochOffset;
}

int64_t AbsoluteTimeMs() {
    return static_cast<int64_t>(std::floor(AbsoluteTime() * 1000.0));
}

double MonotonicTime() {
    if (g_virtual) {
        return g_virtualMonotonic;
    }
    return ReadClock(CLOCK_MONOTONIC);
}

double MonotonicTimeWithSuspend() {
    if (g_virtual && !g_countRealTime) {
        return g_virtualMonotonic;
    }
    return ReadClock(CLOCK_BOOTTIME);
}

SuspendStamp StampWithSuspend() {
    return {MonotonicTime(), MonotonicTimeWithSuspend()};
}

double SecondsSinceWithSuspend(const SuspendStamp& stamp) {
    // The virtual clock moves only with the frames and stands still with a
    // stopped process, while the machine's clock does not; on the real clock
    // the machine's is the longer anyway. Both are taken over the whole span:
    // adding up the longer of each stretch would count a stretch of frames
    // and another of waiting both.
    return std::max(MonotonicTime() - stamp.monotonic,
                    MonotonicTimeWithSuspend() - stamp.withSuspend);
}

void UseVirtualClock(double absoluteSeconds) {
    g_virtual = true;
    g_virtualAbsolute = absoluteSeconds;
    g_virtualMonotonic = 0.0;
    g_countRealTime = true;
}

void CountRealTimeOnVirtualClock(bool count) {
    g_countRealTime = count;
}

void AdvanceVirtualClock(double seconds) {
    g_virtualAbsolute += seconds;
    if (seconds > 0.0) {
        g_virtualMonotonic += seconds;
    }
}

void UseRealClock() {
    g_virtual = false;
}

bool IsVirtualClock() {
    return g_virtual;
}

}  // namespace sys
