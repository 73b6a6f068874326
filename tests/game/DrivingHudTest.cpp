// The values the driving HUD shows, checked against the world of a round.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/game/RoundScreens.h"
#include "tests/support/SceneSetup.h"
#include "tests/support/WorldSetup.h"

namespace {

using namespace roundscreens;

// The expected texts fit a 180 s round counted down as minutes, two-digit seconds and hundredths:
// 119.25 s elapsed leaves 60.75 s, shown as "1:00.75". Past 180 s the text stays at zero instead
// of going negative.
TEST(DrivingHudTest, TimerCountsDownTheThreeMinutes) {
    struct Case {
        float t;
        const char* text;
    };
    const Case cases[] = {{0.0f, "3:00.00"},
                          {0.5f, "2:59.50"},
                          {119.25f, "1:00.75"},
                          {180.0f, "0:00.00"},
                          {250.0f, "0:00.00"}};
    char text[16];
    for (const Case& c : cases) {
        FormatTimer(c.t, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.t;
    }
    // A three-byte buffer has room for two characters and the terminator, so "3:" means the text
    // is cut to the given size and still ends in a terminator.
    char tiny[3];
    FormatTimer(0.0f, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "3:");
}

TEST(DrivingHudTest, GearLeverAndNeedles) {
    // With the first argument false, the gear picks the offset: gear 0 gives -60, gear 1 gives -20
    // and gear 3 gives 60, which is 40 per gear. With it true, the second argument is used as
    // given, but -90 is held at -60.
    EXPECT_EQ(GearLeverOffset(false, 0, 0), -60);
    EXPECT_EQ(GearLeverOffset(false, 0, 3), 60);
    EXPECT_EQ(GearLeverOffset(false, 0, 1), -20);
    EXPECT_EQ(GearLeverOffset(true, 25, 3), 25);
    EXPECT_EQ(GearLeverOffset(true, -90, 3), -60);
    // 1.35 degrees per km/h (or per mph), from 45.
    EXPECT_NEAR(SpeedNeedleDegrees(0.0f, false), 45.0f, 1e-4f);
    // 100 / 3.6 is 100 km/h in metres per second, and 1.35 * 100 = 135, so the speed argument is
    // in m/s.
    EXPECT_NEAR(SpeedNeedleDegrees(100.0f / 3.6f, false), 45.0f + 135.0f, 0.01f);
    // 4.86 is 1.35 * 3.6, and 4.86 * 62.13 is about 1.35 * 223.7, the mph value of 100 m/s.
    EXPECT_NEAR(SpeedNeedleDegrees(100.0f, true), 45.0f + 4.86f * 62.13f, 0.01f);
    // A full tank reads 227 degrees and an empty one 315, so the needle turns 88 degrees across
    // the tank. A zero capacity reads as empty.
    EXPECT_NEAR(FuelNeedleDegrees(40.0f, 40.0f), 227.0f, 1e-4f);
    EXPECT_NEAR(FuelNeedleDegrees(0.0f, 40.0f), 315.0f, 1e-4f);
    EXPECT_NEAR(FuelNeedleDegrees(5.0f, 0.0f), 315.0f, 1e-4f) << "no tank reads empty";
}

TEST(DrivingHudTest, CountdownPictures) {
    // No picture before 0.6 s. After that, each 0.6 s step shows one picture, counting down: 6
    // from 0.6 s, 5 from 1.2 s, and 4 from 1.8 s until at least 2.39 s.
    EXPECT_EQ(CountdownFrame(0.5f), -1);
    EXPECT_EQ(CountdownFrame(0.61f), 6);
    EXPECT_EQ(CountdownFrame(1.19f), 6);
    EXPECT_EQ(CountdownFrame(1.21f), 5);
    EXPECT_EQ(CountdownFrame(1.81f), 4);
    EXPECT_EQ(CountdownFrame(2.39f), 4);
    EXPECT_EQ(TurnGradeFrame(2), 53);
    EXPECT_EQ(TurnGradeFrame(7), 53);
}

// The rows show that reversing at 50 fps opens all three mirrors and at 45 fps only the back one
// plus a toggled left side. At 40 fps the back mirror is off and only toggled sides show. Driving
// forward shows none. frameBack follows viewBack in every row.
TEST(DrivingHudTest, MirrorsInReverseFollowTheFrameRate) {
    struct Case {
        bool reverse;
        int fps;
        bool left;
        bool back, l, r;
    };
    const Case cases[] = {
        {true, 45, false, true, false, false},   // back only
        {true, 45, true, true, true, false},     // plus a toggled side
        {true, 50, false, true, true, true},     // all three
        {true, 40, false, false, false, false},  // too slow: only toggled ones
        {true, 40, true, false, true, false},   {false, 60, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Only the left toggle changes between rows; the two other flags stay false.
        const MirrorPlan p = PlanMirrors(c.reverse, c.fps, false, c.left, false);
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(p.viewBack, c.back);
        EXPECT_EQ(p.viewLeft, c.l);
        EXPECT_EQ(p.viewRight, c.r);
        EXPECT_EQ(p.frameBack, c.back);
    }
}

// Each test gets its own CMap and world state, and SetUp prepares the world before every test.
struct HudWorldTest : ::testing::Test {
    ScopedWorldState world;
    CMap map;
    void SetUp() override { scenesetup::PrepareWorld(); }
};

TEST_F(HudWorldTest, TurnArrowAndDistanceFollowTheCar) {
    // The player is put on the junction's x, so only the y offset sets the distance to the
    // junction.
    PrepareRoute(map, 0);
    map.parking.bVisible = false;
    map.g_iRelDirNext = Turn::Right;
    const float jx = map.g_iDstX * kBlockSize;
    const float jy = map.g_iDstY * kBlockSize;
    map.player.m_cx = jx;

    struct Case {
        float before;  // metres before the next junction
        int frame;
        const char* metres;
        const char* yards;
    };
    // An arrow shows only between 13 and 90 m before the junction. In yards mode the same number
    // gets the "yard" suffix, and its right edge is at 445 instead of 432.
    const Case cases[] = {
        {100.0f, -1, "", ""},  // not yet within 90 m
        {80.0f, 30, "70m", "70yard"},
        {13.5f, 30, "0m", "0yard"},
        {12.5f, -1, "", ""},  // closer than 13 m
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        map.player.m_cy = jy - c.before;
        const TurnHint m = ComputeTurnHint(map, false, false);
        const TurnHint y = ComputeTurnHint(map, true, false);
        EXPECT_EQ(m.frame, c.frame);
        if (c.frame >= 0) {
            EXPECT_STREQ(m.text, c.metres);
            EXPECT_STREQ(y.text, c.yards);
            EXPECT_EQ(m.textRight, 432.0f);
            EXPECT_EQ(y.textRight, 445.0f);
        }
    }
    // The arrow frame depends on the turn: Right is 30, Back is 31 and Left is 32, while Straight
    // shows none. The third argument sets mirrored, and a visible parking spot hides the arrow.
    map.player.m_cy = jy - 50.0f;
    map.g_iRelDirNext = Turn::Straight;
    EXPECT_EQ(ComputeTurnHint(map, false, false).frame, -1);
    map.g_iRelDirNext = Turn::Back;
    EXPECT_EQ(ComputeTurnHint(map, false, false).frame, 31);
    EXPECT_TRUE(ComputeTurnHint(map, false, true).mirrored);
    map.g_iRelDirNext = Turn::Left;
    EXPECT_EQ(ComputeTurnHint(map, false, false).frame, 32);
    map.parking.bVisible = true;
    EXPECT_EQ(ComputeTurnHint(map, false, false).frame, -1);
    // Within 20 m of the junction just passed.
    map.parking.bVisible = false;
    // This puts the player 15 m past the junction just passed, so no arrow shows.
    map.player.m_cy = map.g_iCurY * kBlockSize + 15.0f;
    EXPECT_EQ(ComputeTurnHint(map, false, false).frame, -1);
}

// The expected texts fit a gap rounded down to a multiple of 5: a 33 m lead of the opponent is 30
// m, and 36.1 yd is 35 yd. A lead of the player stays in metres even in yards mode. A zero gap
// reads "behind". While less than 10 m has been travelled, even a 9 m lead reads as zero.
TEST_F(HudWorldTest, OnlineGap) {
    struct Case {
        float player, opponent, travel;
        const char* metres;
        const char* yards;
    };
    const Case cases[] = {
        {130.0f, 100.0f, 130.0f, "30m ahead", "30m ahead"},
        {100.0f, 133.0f, 100.0f, "30m behind", "35yd behind"},
        {100.0f, 100.0f, 100.0f, "0m behind", "0yd behind"},
        {9.0f, 0.0f, 9.0f, "0m behind", "0yd behind"},  // first 10 m
    };
    char text[32];
    for (const Case& c : cases) {
        map.player.fMissionDistance = c.player;
        map.opponent.fMissionDistance = c.opponent;
        map.g_fTravelDistance = c.travel;
        FormatOnlineGap(map, false, text, sizeof text);
        EXPECT_STREQ(text, c.metres);
        FormatOnlineGap(map, true, text, sizeof text);
        EXPECT_STREQ(text, c.yards);
    }
}

// In the expected values, Lane fills 10 per sub-mission up to 11 (110). At 12 sub-missions it
// shows the Time gauge, where a score of 75 gives 84. Drift fills 3 per metre (20 m gives 60).
// Truck scales both the height and the record mark by 1.4 (60 gives 84 and 30 gives 42), and a
// zero score gives zero height.
TEST_F(HudWorldTest, MissionGaugeByMission) {
    map.g_iMissionType = MissionType::Lane;
    map.g_iSubMissionCount = 11;
    MissionGauge g = ComputeMissionGauge(map, 0);
    EXPECT_TRUE(g.fill);
    EXPECT_EQ(g.height, 110.0f);
    EXPECT_STREQ(g.label, "Lane");
    map.g_iSubMissionCount = 12;
    map.g_fScore = 75.0f;
    g = ComputeMissionGauge(map, 0);
    EXPECT_FALSE(g.fill);
    EXPECT_NEAR(g.height, 84.0f, 1e-4f);
    EXPECT_LT(g.mark, 0.0f) << "no record, no mark";
    EXPECT_STREQ(g.label, "Time");

    map.g_iMissionType = MissionType::Drift;
    map.g_fDriftDistance = 20.0f;
    g = ComputeMissionGauge(map, 0);
    EXPECT_TRUE(g.fill);
    EXPECT_EQ(g.height, 60.0f);

    map.g_iMissionType = MissionType::Truck;
    map.g_fScore = 60.0f;
    map.g_fScoreLast = 30.0f;
    g = ComputeMissionGauge(map, 5);
    EXPECT_NEAR(g.height, 84.0f, 1e-4f);
    EXPECT_NEAR(g.mark, 42.0f, 1e-4f);
    map.g_iMissionType = MissionType::Fuel;
    EXPECT_STREQ(ComputeMissionGauge(map, 0).label, "Fuel");
    map.g_iMissionType = MissionType::VipEscort;
    EXPECT_STREQ(ComputeMissionGauge(map, 0).label, "Comfort");
    map.g_fScore = 0.0f;
    EXPECT_EQ(ComputeMissionGauge(map, 0).height, 0.0f);
}

}  // namespace
