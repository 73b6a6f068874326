// Mission select: changing mission and car, repairing, racing and leaving,
// and the condition texts, driven by taps on a game set up without graphics.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game/RoundScreens.h"
#include "tests/support/RoundScreenGame.h"

namespace {

// Fixture that puts the game in mission select and makes the seven controls shown and active
// before any test taps them; the map is also reset for car selection.
struct MissionSelectTest : ::testing::Test {
    RoundScreenGame s;
    CGame& g = s.game;

    void SetUp() override {
        g.g_iGameMode = GameMode::MissionSelect;
        for (int idx : {g.g_spRepairIdx, g.g_spChangeMissionLeftIdx, g.g_spChangeMissionRightIdx,
                        g.g_spChangeCarLeftIdx, g.g_spChangeCarRightIdx, g.g_spRaceIdx,
                        g.g_spBackToMenuIdx}) {
            s.Button(idx).bShown = s.Button(idx).bActive = true;
        }
        g.map.ResetForCarSelect();
    }

    // The tap is handled by the single update that follows it, so each call stands for one frame
    // with one fresh tap.
    void TapAndUpdate(int idx) {
        s.Tap(idx);
        g.UpdateMissionSelect();
    }
};

// Left from mission 0 wraps to 8, and two right taps from 8 land on 1, passing through 0 on the
// way.
TEST_F(MissionSelectTest, MissionArrowsStepBothWaysAndWrap) {
    g.map.g_iMissionType = 0;
    TapAndUpdate(g.g_spChangeMissionLeftIdx);
    EXPECT_EQ(g.map.g_iMissionType, 8);
    TapAndUpdate(g.g_spChangeMissionRightIdx);
    TapAndUpdate(g.g_spChangeMissionRightIdx);
    EXPECT_EQ(g.map.g_iMissionType, 1);
    EXPECT_EQ(g.g_iGameMode, GameMode::MissionSelect);
}

// Car 0 counts as drivable here, car 3 is owned, car 18 has rent 0 and car 20 has rent 2. Stepping
// right from 0 therefore visits 3 and 20, skips 18 and wraps back to 0, and stepping left from 0
// lands on 20.
TEST_F(MissionSelectTest, CarArrowsSkipCarsThePlayerCannotDrive) {
    g_Profile.bHasCar[3] = true;
    g_Profile.iCarRent[18] = 0;  // a rent that ran out
    g_Profile.iCarRent[20] = 2;
    g.map.g_iCarMode = 0;
    const int right[] = {3, 20, 0};
    for (int expected : right) {
        TapAndUpdate(g.g_spChangeCarRightIdx);
        EXPECT_EQ(g.map.g_iCarMode, expected);
    }
    TapAndUpdate(g.g_spChangeCarLeftIdx);
    EXPECT_EQ(g.map.g_iCarMode, 20);
    // The new car is placed behind the stage and rolls in over the next frames.
    EXPECT_LT(g.map.player.m_cy, 1984.0f);
    // Each frame covers the fraction dt of the remaining way.
    const float before = g.map.player.m_cy;
    for (int frame = 0; frame < 120; ++frame) {
        g.UpdateMissionSelect();
    }
    // After 120 updates the remaining gap to 1984 must equal the starting gap times (1 - dt) to
    // the 120th power. Any other easing rate, or a fixed step per frame, misses the 0.05
    // tolerance.
    EXPECT_NEAR(1984.0f - g.map.player.m_cy, (1984.0f - before) * std::pow(1.0f - g.dt, 120.0f),
                0.05f);
    EXPECT_EQ(g.map.player.g_iCY, GridCell(g.map.player.m_cy));
}

// Cost is damage × repair base / 40000, and damage below 1000 is charged as if it were 1000. A
// case passes only when the repair empties the purse exactly or leaves everything untouched.
TEST_F(MissionSelectTest, RepairChargesTheCostOrIsRefusedWithoutCoins) {
    struct Case {
        int damage;
        int coins;
        bool repaired;
    };
    const int base = g_CarSpecs[0].repair;
    const int cost5000 = 5000 * base / 40000;
    const int floor = 1000 * base / 40000;
    const Case cases[] = {
        {5000, cost5000, true},       // exactly enough
        {5000, cost5000 - 1, false},  // one coin short
        {500, floor, true},           // "No need to repair" still repairs at the floor price
        {0, 1000, false},             // nothing to repair
    };
    for (const Case& c : cases) {
        g_Profile.iCarDamage[0] = c.damage;
        g_Profile.iCoin = c.coins;
        // This is cleared before each case, so the check sees only the save request raised by this
        // tap.
        g.g_bNeedBackUp = false;
        TapAndUpdate(g.g_spRepairIdx);
        SCOPED_TRACE(c.damage);
        if (c.repaired) {
            EXPECT_EQ(g_Profile.iCarDamage[0], 0);
            EXPECT_EQ(g_Profile.iCoin, 0);
            EXPECT_TRUE(g.g_bNeedBackUp);
        } else {
            EXPECT_EQ(g_Profile.iCarDamage[0], c.damage);
            EXPECT_EQ(g_Profile.iCoin, c.coins);
            EXPECT_FALSE(g.g_bNeedBackUp);
        }
    }
}

// Racing copies the chosen car into cargo and the mission type into infoCur. It then zeroes the
// travel time that the test had set to 55 before switching to the countdown.
TEST_F(MissionSelectTest, RaceStartsTheRoundAndTheCountdown) {
    g.map.g_iMissionType = 3;
    g.map.g_iCarMode = 0;
    g.map.g_fTravelTime = 55.0f;
    TapAndUpdate(g.g_spRaceIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::Countdown);
    EXPECT_EQ(g.cargo.iCar, 0);
    EXPECT_EQ(g.map.infoCur.iMissionType, 3);
    EXPECT_EQ(g.map.g_fTravelTime, 0.0f);
}

// Both taps are pending in the same update; the mode becomes MainMenu and the mission type ends at
// 0.
TEST_F(MissionSelectTest, BackToMenuWinsOverOtherTapsOfTheSameFrame) {
    s.Tap(g.g_spChangeMissionRightIdx);
    TapAndUpdate(g.g_spBackToMenuIdx);
    EXPECT_EQ(g.g_iGameMode, GameMode::MainMenu);
    EXPECT_EQ(g.map.g_iMissionType, 0);
}

// Uses no fixture, so the world, the car specs and the profile are set up here. Condition is 100
// minus the damage per hundred rounded up: 1000 gives 90, 1001 gives 89. Cost uses the same
// integer division as the repair test.
TEST(CarConditionTest, PercentAndCostFollowTheDamage) {
    ScopedWorldState world;
    g_CarSpecs.Init();
    g_Profile = PlayerProfile();
    const int base = g_CarSpecs[5].repair;
    struct Case {
        int damage, percent, cost;
    };
    const Case cases[] = {
        {0, 100, 0},
        {1000, 90, 1000 * base / 40000},
        {1001, 89, 1001 * base / 40000},
        {9000, 10, 9000 * base / 40000},
    };
    for (const Case& c : cases) {
        g_Profile.iCarDamage[5] = c.damage;
        EXPECT_EQ(roundscreens::ConditionPercent(c.damage), c.percent);
        EXPECT_EQ(roundscreens::RepairCost(5), c.cost);
    }
}

}  // namespace
