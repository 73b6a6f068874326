#pragma once
#include <cstdint>

// The platform's clocks. Absolute time is seconds since 2001-01-01 00:00:00
// UTC; the monotonic clock is for time-outs and frame intervals that a jump
// of the wall clock must not disturb. Tests switch both to a virtual clock.
namespace sys {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double kAbsoluteTimeEpochOffset = 978307200.0;

double AbsoluteTime();
// The same clock in whole milliseconds.
int64_t AbsoluteTimeMs();
// Seconds from an arbitrary start; never goes backwards.
double MonotonicTime();
// The same, but counting also the time the machine was suspended. It is the
// machine's clock on the virtual clock too (see CountRealTimeOnVirtualClock):
// a stopped process, whose virtual clock stands still, shows only here.
double MonotonicTimeWithSuspend();

// A moment on both of those clocks.
struct SuspendStamp {
    double monotonic = 0.0;
    double withSuspend = 0.0;
};
SuspendStamp StampWithSuspend();
// Seconds since the stamp, counting a suspended machine's sleep and a stopped
// process's stand-still: the longer of the two clocks over that span. What
// was read in between changes nothing.
double SecondsSinceWithSuspend(const SuspendStamp& stamp);

// Freezes both clocks at the given absolute time until advanced.
void UseVirtualClock(double absoluteSeconds);
// Whether real time counts on the virtual clock with suspension; on by
// default. Off, the virtual clock is all the time there is: for a test that
// keeps the game's clock standing on purpose while it waits in real time.
void CountRealTimeOnVirtualClock(bool count);
void AdvanceVirtualClock(double seconds);
void UseRealClock();
bool IsVirtualClock();

}  // namespace sys
