#include <gtest/gtest.h>

#include <vector>

#include "engine/game/CGame.h"
#include "platform/GameNetworkRelay.h"
#include "tests/support/ControlsDriver.h"
#include "tests/support/GameSetup.h"

namespace {

// Whole offline rounds of the real game run by the headless host, frame by
// frame, the driver's fingers on the on-screen controls from the countdown to
// the result.
struct RoundFlow : ::testing::Test {
    HostedGame g;
    CGame* game = nullptr;
    std::vector<int> modes;

    void SetUp() override { LocalGameNetworkClear(); }
    void TearDown() override { LocalGameNetworkClear(); }

    // A new player with 500 coins, steering by wheel or by tilt, on a small
    // screen of the 1334x750 shape: the round is long and every frame is drawn.
    void Open(bool wheel) {
        ASSERT_TRUE(g.Open(667, 375));
        game = &g.Game();
        g_Profile.bAccelDisabled = wheel;
        g_Profile.iCoin = 500;
    }

    // From the main menu to mission select, then the round of `mission`
    // started as the Race button starts it.
    void StartMission(int mission) {
        ASSERT_EQ(GameMode::MainMenu, game->g_iGameMode);
        g.Tap(game->g_spStageStartIdx);
        g.Frames(1);
        ASSERT_EQ(GameMode::MissionSelect, game->g_iGameMode);
        game->map.g_iMissionType = mission;
        game->cargo.iCar = game->map.g_iCarMode;
        game->map.StartRound();
        game->result.Reset();
        game->SetGameMode(GameMode::Countdown);
        modes.assign(1, game->g_iGameMode);
    }

    // The driver's touches, in logical units, to the host in pixels.
    static void ToHost(ControlsDriver::Finger phase, float x, float y, void* user) {
        GameHost& host = static_cast<RoundFlow*>(user)->g.host;
        const double scale = host.View().getFramebufferWidth() / 800.0;
        TouchSet touch;
        touch.add(x * scale, y * scale);
        host.Touches(phase == ControlsDriver::Finger::Down   ? ScriptEvent::Kind::TouchBegan
                     : phase == ControlsDriver::Finger::Move ? ScriptEvent::Kind::TouchMoved
                                                             : ScriptEvent::Kind::TouchEnded,
                     touch);
    }

    // Frames until the round has ended or `seconds` of game time are gone.
    void Play(ControlsDriver& driver, float seconds) {
        driver.sink = &ToHost;
        driver.sinkUser = this;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            driver.Act();
            g.host.StepFrame();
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
    // Parked in P with the lever (reverse, drive, park), the turns signalled
    // with the blinkers.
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

    // The success screen keeps the controller running while the car stops.
    for (int i = 0; i < 120; ++i) {
        g.host.StepFrame();
    }
    EXPECT_EQ(GameMode::MissionSuccess, game->g_iGameMode);
    EXPECT_LT(map.g_fSpeed, 0.1f);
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
    EXPECT_TRUE(game->g_bNeedBackUp);
    // A failed round sends no score.
    EXPECT_TRUE(LocalGameNetworkScores().empty());
    EXPECT_TRUE(LocalGameNetworkAchievements().empty());
}

}  // namespace
