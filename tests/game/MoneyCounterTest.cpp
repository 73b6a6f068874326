#include <gtest/gtest.h>

#include <algorithm>

#include "engine/game/MenuFrame.h"

namespace {

TEST(MoneyCounter, CoversAboutEightySixPercentOfAChangeInASecond) {
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.05f}) {
        double shown = 1000.0;
        for (float t = 0.0f; t < 1.0f - dt / 2; t += dt) {
            shown = EaseShownMoney(shown, 0, dt);
        }
        // (1 - 2 dt)^(1/dt): 0.130 at 60 Hz, 0.122 at 20 Hz.
        EXPECT_NEAR(shown, 130.0, 12.0) << dt;
    }
    // The longest frame closes a tenth of the gap.
    EXPECT_NEAR(EaseShownMoney(0.0, 500, 0.05f), 50.0, 1e-5);
}

// Counting up or down, the number shown never leaves the span between the
// old and the new balance, and it arrives.
TEST(MoneyCounter, NeverShowsAValueOutsideTheTwoBalances) {
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{0, 2000}, Case{2000, 0}, Case{5, 6}, Case{6, 5}, Case{-3, 4},
                         Case{0, 2147483647}, Case{2147483647, -2147483647 - 1}}) {
        const int lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
        double shown = c.from;
        EXPECT_EQ(ShownMoney(shown), c.from);
        for (int frame = 0; frame < 60 * 30; ++frame) {
            shown = EaseShownMoney(shown, c.to, frame % 2 ? 0.005f : 0.05f);
            const int n = ShownMoney(shown);
            ASSERT_GE(n, lo) << c.from << " -> " << c.to << " frame " << frame;
            ASSERT_LE(n, hi) << c.from << " -> " << c.to << " frame " << frame;
        }
        EXPECT_EQ(ShownMoney(shown), c.to) << c.from << " -> " << c.to;
    }
    // A stall longer than any frame does not overshoot.
    EXPECT_DOUBLE_EQ(EaseShownMoney(100.0, 0, 2.0f), 0.0);
}

TEST(MoneyCounter, ShownAmountIsRoundedToTheNearest) {
    EXPECT_EQ(ShownMoney(1999.5), 2000);
    EXPECT_EQ(ShownMoney(1999.49), 1999);
    EXPECT_EQ(ShownMoney(0.0), 0);
    // Below zero too: -3 stays -3 rather than truncating to -2.
    EXPECT_EQ(ShownMoney(-3.0), -3);
    EXPECT_EQ(ShownMoney(-2.6), -3);
}

}  // namespace
