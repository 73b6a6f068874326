/*
 * Drives RunLoop with explicit times rather than a clock: repeating timers fire against times
 * passed to RunDueTimers, display links fire on FireDisplayLinks until they are invalidated, and
 * Reset drops queued posts and timers without running them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/RunLoop.h"

// Both timers start at 10.0. The 0.0625 timer is due at 10.0625 and fires once by 10.125, while
// the 0.25 timer waits for 10.25. After the stall to 12.375, the next fire times are 12.4375 and
// 12.5.
TEST(RunLoop, RepeatingTimersFireOnTimeAndSkipWhatTheyMissed) {
    // Binary fractions, so the times add up exactly.
    RunLoop loop;
    int polls = 0;
    int motions = 0;
    loop.AddRepeatingTimer(0.25, 10.0, [&] { ++polls; });
    const int motion = loop.AddRepeatingTimer(0.0625, 10.0, [&] { ++motions; });
    loop.RunDueTimers(10.125);
    EXPECT_EQ(0, polls);
    EXPECT_EQ(1, motions);
    loop.RunDueTimers(10.25);
    EXPECT_EQ(1, polls);
    EXPECT_EQ(2, motions);
    // A stall of two seconds fires each timer once, then keeps the rhythm.
    loop.RunDueTimers(12.375);
    EXPECT_EQ(2, polls);
    EXPECT_EQ(3, motions);
    // The motion timer is next due at 12.4375, which is 0.0625 away; once it is removed, the poll
    // timer at 12.5 is nearest, 0.125 away.
    EXPECT_DOUBLE_EQ(0.0625, loop.TimeToNextTimer(12.375));
    loop.RemoveTimer(motion);
    EXPECT_DOUBLE_EQ(0.125, loop.TimeToNextTimer(12.375));
    loop.RunDueTimers(12.5);
    EXPECT_EQ(3, polls);
    EXPECT_EQ(3, motions);
}

TEST(RunLoop, DisplayLinksRunUntilInvalidated) {
    RunLoop loop;
    std::vector<int> calls;
    RunLoop::DisplayLink* first = loop.AddDisplayLink([&] { calls.push_back(1); });
    loop.AddDisplayLink([&] { calls.push_back(2); });
    loop.FireDisplayLinks();
    // The invalidated link is dropped before the next fire, so the second round calls only link 2.
    first->invalidate();
    EXPECT_EQ(1, loop.DisplayLinkCount());
    loop.FireDisplayLinks();
    EXPECT_EQ((std::vector<int>{1, 2, 2}), calls);
}

TEST(RunLoop, ResetDropsQueuedCallbacksUnrun) {
    RunLoop loop;
    int ran = 0;
    loop.Queue().Post([&] { ++ran; });
    loop.AddRepeatingTimer(0.1, 0.0, [&] { ++ran; });
    loop.Reset();
    loop.Queue().Drain();
    loop.RunDueTimers(5.0);
    EXPECT_EQ(0, ran);
}
