#include <gtest/gtest.h>

#include <vector>

#include "engine/game/CGame.h"
#include "platform/LocalGameNetwork.h"
#include "tests/support/ControlsDriver.h"
#include "tests/support/GameSetup.h"

namespace {

// Whole offline rounds played frame by frame on the real game, the driver's
// fingers on the on-screen controls, from the countdown to the result.
struct RoundFlow : ::testing::Test {
    DirectGame g;
    CGame* game = nullptr;
    std::vector<int> modes;

    void SetUp() override {
        LocalGameNetworkClear();
        g_Profile.soundDisabled = true;
        g_Profile.iCoin = 500;
    }
    void TearDown() override { LocalGameNetworkClear(); }

    void Open(bool wheel) {
        g_Profile.bAccelDisabled = wheel;
        ASSERT_TRUE(g.Start(800, 480));
        game = g.game.get();
    }

    // Mission select with the mission chosen, then Race.
    void StartMission(int mission) {
        game->map.g_iMissionType = mission;
        game->map.g_iCarMode = 0;
        game->SetGameMode(GameMode::MissionSelect);
        game->cargo.iCar = game->map.g_iCarMode;
        game->map.StartRound();
        game->result.Reset();
        game->SetGameMode(GameMode::Countdown);
        modes.assign(1, game->g_iGameMode);
    }

    // Frames until the round has ended or `seconds` of game time are gone.
    void Play(ControlsDriver& driver, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            driver.Act();
            g.Frame();
            if (game->g_iGameMode != modes.back()) {
                modes.push_back(game->g_iGameMode);
            }
            if (game->g_iGameMode == GameMode::MissionSuccess ||
                game->g_iGameMode == GameMode::MissionFailed) {
                break;
            }
        }
        driver.LetGo();
    }
};

TEST_F(RoundFlow, AParkingMissionDrivenWithTheWheelEndsInSuccess) {
    Open(true);
    g_Profile.iDriverExp = 100;
    StartMission(MissionType::Parking);
    ControlsDriver driver(*game, ScriptedDriver::Plan::FollowRoute);
    Play(driver, 200.0f);
    const CMap& map = game->map;

    const std::vector<int> expected = {GameMode::Countdown, GameMode::Driving,
                                       GameMode::MissionSuccess};
    ASSERT_EQ(expected, modes) << "stopped at (" << map.player.m_cx << ", " << map.player.m_cy
                               << ") after " << map.g_fTravelTime << " s, " << map.g_iNoBlockPassed
                               << " blocks, gear " << map.g_iGear;
    // Parked in P with the lever, the turns signalled with the blinkers.
    EXPECT_EQ(0, map.g_iGear);
    EXPECT_GE(driver.leverMoves, 3);
    EXPECT_GE(driver.turnsSignalled, 1);

    const MissionResult& r = game->result;
    const int reward = r.iReward;
    EXPECT_GE(reward, 25);
    EXPECT_EQ(500, r.iLastCoin);
    const int achievementCoins =
        r.iAchievementID >= 0 ? game->achievements.lists[r.iAchievementID].iReward : 0;
    EXPECT_EQ(500 + reward + map.g_iAcquiredCoinForThisStage + achievementCoins, g_Profile.iCoin);
    EXPECT_EQ(100 + 15 * reward, g_Profile.iDriverExp);
    EXPECT_EQ(100, r.iLastExp);
    EXPECT_EQ(1, g_Profile.iMissionsClearCount);
    EXPECT_EQ(1, g_Profile.iMissionClear[MissionType::Parking]);
    EXPECT_EQ(static_cast<int>(map.g_fTravelDistance), g_Profile.iTravelDistance);
    EXPECT_EQ(static_cast<int>(map.g_fTravelTime), g_Profile.iTravelSecond);
    EXPECT_EQ(0, g_Profile.iAccidentNo);
    EXPECT_TRUE(r.bNewRecord);
    EXPECT_EQ(r.iRecord, g_Profile.iRecord[MissionType::Parking]);
    EXPECT_TRUE(game->g_bNeedBackUp);

    const auto& sent = LocalGameNetworkScores();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("velkurano.mission5", sent[0].leaderboardId);
    EXPECT_EQ(r.iRecord, sent[0].value);
}

TEST_F(RoundFlow, DrivingStraightOnIntoTheBarricadesWithTheTiltEndsInACrash) {
    Open(false);
    StartMission(MissionType::Speed);
    ControlsDriver driver(*game, ScriptedDriver::Plan::IgnoreTurns);
    driver.useTilt = true;
    Play(driver, 120.0f);
    const CMap& map = game->map;

    const std::vector<int> expected = {GameMode::Countdown, GameMode::Driving,
                                       GameMode::MissionFailed};
    ASSERT_EQ(expected, modes);
    EXPECT_EQ(1, g_Profile.iAccidentNo);
    EXPECT_EQ(500, game->result.iLastCoin);
    EXPECT_EQ(500 + map.g_iAcquiredCoinForThisStage, g_Profile.iCoin);
    EXPECT_EQ(0, g_Profile.iDriverExp);
    EXPECT_EQ(0, g_Profile.iMissionsClearCount);
    EXPECT_EQ(static_cast<int>(map.g_fTravelDistance), g_Profile.iTravelDistance);
    EXPECT_GE(g_Profile.iCarDamage[0], 321);
    EXPECT_EQ(-1, game->result.iAchievementID);
    // A failed round sends no score.
    EXPECT_TRUE(LocalGameNetworkScores().empty());
    EXPECT_TRUE(LocalGameNetworkAchievements().empty());
}

}  // namespace
