#include "engine/system/Clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace sys {
namespace {

bool g_virtual = false;
double g_virtualAbsolute = 0.0;
double g_virtualMonotonic = 0.0;
// The virtual clock's reading with suspension, and the two clocks as they
// were when it was last read.
double g_virtualWithSuspend = 0.0;
double g_seenMonotonic = 0.0;
double g_seenBoot = 0.0;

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
    if (g_virtual) {
        // The virtual clock moves only with the frames, so it stands still
        // with a stopped process while the world outside does not. That
        // real time counts here as a machine's suspension counts on the real
        // clock: between two readings this moves by the longer of the two.
        const double boot = ReadClock(CLOCK_BOOTTIME);
        g_virtualWithSuspend += std::max(g_virtualMonotonic - g_seenMonotonic, boot - g_seenBoot);
        g_seenMonotonic = g_virtualMonotonic;
        g_seenBoot = boot;
        return g_virtualWithSuspend;
    }
    return ReadClock(CLOCK_BOOTTIME);
}

void UseVirtualClock(double absoluteSeconds) {
    g_virtual = true;
    g_virtualAbsolute = absoluteSeconds;
    g_virtualMonotonic = 0.0;
    g_virtualWithSuspend = 0.0;
    g_seenMonotonic = 0.0;
    g_seenBoot = ReadClock(CLOCK_BOOTTIME);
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
