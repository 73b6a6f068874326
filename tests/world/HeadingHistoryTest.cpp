#include <gtest/gtest.h>

#include "engine/world/HeadingHistory.h"

namespace {

// A heading ring filled with `count` equal steps of dt, headings first, first + step, ...
CarAngleList MakeHistory(float dt, float first, float step, int count) {
    CarAngleList list{};
    list.Reset();
    for (int k = 0; k < count; ++k)
        list.Add(dt, first + step * static_cast<float>(k));
    return list;
}

}  // namespace

TEST(CarAngleList, AddWrapsAfterTenAndResetKeepsIndex) {
    CarAngleList list{};
    list.Reset();
    for (int k = 1; k <= 9; ++k) {
        list.Add(0.02f, static_cast<float>(k));
        EXPECT_EQ(k, list.index);
    }
    list.Add(0.02f, 10.0f);
    EXPECT_EQ(0, list.index);
    EXPECT_FLOAT_EQ(10.0f, list.fAngle[0]);

    list.Reset();
    EXPECT_EQ(0, list.index);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(0.15f, list.fTime[i]);
        EXPECT_FLOAT_EQ(180.0f, list.fAngle[i]);
    }
}

TEST(CarAngleList, PastAngleInterpolatesBetweenTheSamplesAroundThatTime) {
    // Samples every 20 ms at 10, 20, ... 120 (the ring has wrapped once).
    const CarAngleList list = MakeHistory(0.02f, 10.0f, 10.0f, 12);
    struct {
        float seconds, expected;
    } cases[] = {
        {0.0f, 120.0f},                   // the newest sample
        {0.01f, 115.0f},                  // half way into the newest step
        {0.02f, 110.0f}, {0.09f, 75.0f},  // what the chase camera asks for
        {0.17f, 35.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, list.GetPastAngle(c.seconds), 1e-3f) << c.seconds;
}

TEST(CarAngleList, PastAngleTakesTheShortWayAcrossNorth) {
    struct {
        float older, newer, expected;
    } cases[] = {
        {359.0f, 1.0f, 0.0f},  // through 0, not through 180
        {1.0f, 359.0f, 0.0f},  {340.0f, 10.0f, 355.0f},
        {20.0f, 350.0f, 5.0f}, {170.0f, 190.0f, 180.0f},  // far from the seam: plain average
    };
    for (const auto& c : cases) {
        CarAngleList list{};
        list.Reset();
        list.Add(0.1f, c.older);
        list.Add(0.1f, c.newer);
        // Half way into the newest step.
        const float got = list.GetPastAngle(0.05f);
        EXPECT_NEAR(c.expected, got < 359.99f ? got : got - 360.0f, 1e-3f)
            << c.older << " -> " << c.newer;
        EXPECT_GE(got, 0.0f);
        EXPECT_LE(got, 360.0f);
    }
}

TEST(CarAngleList, ShortFramesFallBackToTheOldestHeading) {
    // At 144 Hz ten samples span about 69 ms, less than the 90 ms asked for.
    // Blending the oldest sample with the newest would swing the camera the
    // wrong way; the oldest heading is the nearest thing known.
    struct {
        float dt;
        int count;
    } cases[] = {
        {1.0f / 144.0f, 10},
        {1.0f / 120.0f, 13},
        {0.0095f, 10},  // the oldest sample straddles 90 ms: no older one to blend with
    };
    for (const auto& c : cases) {
        const CarAngleList list = MakeHistory(c.dt, 10.0f, 5.0f, c.count);
        const float oldest = 10.0f + 5.0f * static_cast<float>(c.count - 10);
        EXPECT_FLOAT_EQ(oldest, list.GetPastAngle(0.09f)) << c.dt;
    }
}

TEST(CarAngleList, NeverWrittenRingGivesItsOldestHeading) {
    CarAngleList list{};  // zero-filled, as the world starts
    EXPECT_FLOAT_EQ(0.0f, list.GetPastAngle(0.09f));
}

TEST(TireSkidList, ClearThenAddStartsAtSlotOneAndWrapsAfterFifty) {
    TireSkidList list{};
    list.Add(5.0f, 6.0f, 7.0f);
    list.Clear();
    EXPECT_EQ(0, list.index);
    for (const DriftInfo& mark : list.driftinfos) {
        EXPECT_EQ(0.0f, mark.fX);
        EXPECT_EQ(0.0f, mark.fY);
        EXPECT_EQ(0.0f, mark.fAngle);
    }

    list.Add(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(1, list.index);
    EXPECT_FLOAT_EQ(1.0f, list.driftinfos[1].fX);
    EXPECT_FLOAT_EQ(2.0f, list.driftinfos[1].fY);
    EXPECT_FLOAT_EQ(3.0f, list.driftinfos[1].fAngle);
    for (int k = 2; k <= 49; ++k)
        list.Add(static_cast<float>(k), 0.0f, 0.0f);
    EXPECT_EQ(49, list.index);
    list.Add(50.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, list.index);
    EXPECT_FLOAT_EQ(50.0f, list.driftinfos[0].fX);
}
