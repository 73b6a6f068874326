#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "engine/system/Clock.h"
#include "engine/system/Random.h"
#include "tests/support/LogCapture.h"

TEST(Random, SeededSourceRepeatsAndUnseededDoesNot) {
    sys::SeedRandom(42);
    uint32_t first[8];
    for (uint32_t& v : first)
        v = sys::arc4random();
    sys::SeedRandom(42);
    for (uint32_t v : first)
        EXPECT_EQ(v, sys::arc4random());
    sys::UnseedRandom();
    bool anyDiffers = false;
    for (uint32_t v : first)
        anyDiffers |= (v != sys::arc4random());
    EXPECT_TRUE(anyDiffers);
}

TEST(Random, UniformStaysBelowBoundAndCoversIt) {
    sys::SeedRandom(7);
    int seen[11] = {};
    for (int i = 0; i < 11000; ++i) {
        uint32_t r = sys::arc4random_uniform(11);
        ASSERT_LT(r, 11u);
        ++seen[r];
    }
    for (int count : seen)
        EXPECT_GT(count, 800);
    EXPECT_EQ(0u, sys::arc4random_uniform(0));
    EXPECT_EQ(0u, sys::arc4random_uniform(1));
    sys::UnseedRandom();
    for (int i = 0; i < 100; ++i)
        ASSERT_LT(sys::arc4random_uniform(3), 3u);
}

TEST(Clock, AbsoluteTimeCountsFrom2001) {
    sys::UseRealClock();
    double unixNow = static_cast<double>(time(nullptr));
    EXPECT_NEAR(sys::AbsoluteTime(), unixNow - 978307200.0, 2.0);
}

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced) {
    sys::UseVirtualClock(1000.0);
    double mono = sys::MonotonicTime();
    EXPECT_DOUBLE_EQ(1000.0, sys::AbsoluteTime());
    EXPECT_EQ(1000000, sys::AbsoluteTimeMs());
    sys::AdvanceVirtualClock(0.25);
    EXPECT_DOUBLE_EQ(1000.25, sys::AbsoluteTime());
    EXPECT_DOUBLE_EQ(mono + 0.25, sys::MonotonicTime());
    // A wall-clock jump backwards leaves the monotonic clock alone.
    sys::AdvanceVirtualClock(-100.0);
    EXPECT_DOUBLE_EQ(900.25, sys::AbsoluteTime());
    EXPECT_DOUBLE_EQ(mono + 0.25, sys::MonotonicTime());
    sys::UseRealClock();
    EXPECT_FALSE(sys::IsVirtualClock());
}

// A headless game plays on the virtual clock, which stands still with a
// stopped process; the clock that counts suspension still sees the real time
// pass, as the other player of a match does.
TEST(Clock, VirtualClockWithSuspendCountsTheRealTimeItStoodStill) {
    const auto boot = [] {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    sys::UseVirtualClock(1000.0);
    const sys::SuspendStamp start = sys::StampWithSuspend();
    sys::AdvanceVirtualClock(20.0);
    EXPECT_GE(sys::SecondsSinceWithSuspend(start), 20.0);
    EXPECT_LT(sys::SecondsSinceWithSuspend(start), 21.0) << "the frames' time is not counted twice";
    // The process stands still: only real time passes.
    const sys::SuspendStamp advanced = sys::StampWithSuspend();
    const double mono = sys::MonotonicTime();
    const double stoodFrom = boot();
    while (boot() - stoodFrom < 0.03) {
        std::this_thread::yield();
    }
    EXPECT_GE(sys::SecondsSinceWithSuspend(advanced), 0.03);
    EXPECT_DOUBLE_EQ(mono, sys::MonotonicTime()) << "the frames' clock stays where it was";
    // Over the whole span the frames' time is the longer, and counts once.
    EXPECT_DOUBLE_EQ(sys::SecondsSinceWithSuspend(start), 20.0);
    // A test that keeps the game's clock standing on purpose while it waits.
    sys::CountRealTimeOnVirtualClock(false);
    const sys::SuspendStamp waiting = sys::StampWithSuspend();
    const double waitedFrom = boot();
    while (boot() - waitedFrom < 0.03) {
        std::this_thread::yield();
    }
    EXPECT_EQ(sys::SecondsSinceWithSuspend(waiting), 0.0);
    sys::AdvanceVirtualClock(1.0);
    EXPECT_DOUBLE_EQ(sys::SecondsSinceWithSuspend(waiting), 1.0);
    sys::UseRealClock();
}

TEST(Log, SinkReceivesFormattedLines) {
    LogCapture capture;
    sys::Log("Failed to make complete framebuffer object %x", 0x8cd6);
    ASSERT_EQ(1u, capture.lines.size());
    EXPECT_EQ("Failed to make complete framebuffer object 8cd6", capture.lines[0]);
}
