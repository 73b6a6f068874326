/*
 * Drives a CGame through the DirectGameTest fixture by calling g.Frame, sometimes with a chosen
 * time gap, and by latching taps on control spots beforehand. Each test then checks the fields
 * that one or more frames leave behind: frame time and the frame-rate count, mode changes from the
 * countdown and tab bar, the car chosen at stage start, the search hourglass and its cancel spot,
 * the start of an online round, and the shown frame rate. A tap made before a frame is read by
 * that frame, so each test taps first and then steps.
 */
#include <gtest/gtest.h>

#include "tests/support/GameSetup.h"

namespace {

using GameFrameTest = DirectGameTest;

// dt is held between 0.005 and 0.05: a 1 s gap gives 0.05, while a 1 ms or zero gap gives 0.005.
// g_OldTime still moves by the whole gap, and g_fAppTime moves by the clamped dt.
TEST_F(GameFrameTest, FrameTimeIsClamped) {
    struct Case {
        double gap;
        float dt;
    };
    const Case cases[] = {{1.0, 0.05f}, {0.001, 0.005f}, {0.02, 0.02f}, {0.0, 0.005f}};
    for (const Case& k : cases) {
        const double before = game->g_OldTime;
        const float appTime = game->g_fAppTime;
        g.Frame(k.gap);
        EXPECT_NEAR(game->dt, k.dt, 1e-6) << k.gap;
        EXPECT_DOUBLE_EQ(game->g_OldTime, before + k.gap) << "the clock itself is not clamped";
        EXPECT_NEAR(game->g_fAppTime, appTime + k.dt, 1e-5);
    }
}

// 58 frames of 4.01/59 s add up to about 3.94 s, so the count is still running. The 59th frame
// passes 4 s, which sets fps to 59 / 4 = 14 in whole numbers, clears the counter and restarts its
// start time at the current clock.
TEST_F(GameFrameTest, FramesPerSecondIsCountedOverFourSeconds) {
    game->frames = 0;
    game->startTime = game->g_OldTime;
    for (int i = 0; i < 58; ++i) {
        g.Frame(4.01 / 59);
    }
    EXPECT_EQ(game->frames, 58);
    g.Frame(4.01 / 59);
    EXPECT_EQ(game->fps, 14) << "59 / 4 in whole numbers";
    EXPECT_EQ(game->frames, 0);
    EXPECT_EQ(game->startTime, game->g_OldTime);
}

// The countdown runs 1 s, is paused and is resumed. It then needs about 146 more frames of 1/60 s
// (about 2.4 s) to reach Driving, so the resume started it from zero instead of at 1 s.
TEST_F(GameFrameTest, PausingTheCountdownRestartsItsTime) {
    game->SetGameMode(GameMode::Countdown);
    for (int i = 0; i < 60; ++i) {
        g.Frame(1.0 / 60);
    }
    ASSERT_EQ(game->g_iGameMode, GameMode::Countdown);
    game->SetGameMode(GameMode::Paused);
    game->SetGameMode(game->g_iLastGameMode);
    ASSERT_EQ(game->g_iGameMode, GameMode::Countdown);
    int framesToDrive = 0;
    while (game->g_iGameMode == GameMode::Countdown && framesToDrive < 1000) {
        g.Frame(1.0 / 60);
        ++framesToDrive;
    }
    EXPECT_EQ(game->g_iGameMode, GameMode::Driving);
    // The switch is seen by the update after the render passed 2.4 s.
    EXPECT_NEAR(framesToDrive, 146, 1);
}

// Two tabs are latched before one frame, and only the main menu switch happens. The next frame
// shows that the Options click was not kept for later.
TEST_F(GameFrameTest, TheTabBarTakesOnlyTheFirstLatchedClick) {
    game->SetGameMode(GameMode::Store);
    Tap(game->g_spOptionsIdx);
    Tap(game->g_spMenuMainIdx);
    g.Frame();
    EXPECT_EQ(game->g_iGameMode, GameMode::MainMenu);
    g.Frame();
    EXPECT_EQ(game->g_iGameMode, GameMode::MainMenu) << "the other click went with the screen";

    Tap(game->g_spCargoIdx);
    g.Frame();
    EXPECT_EQ(game->g_iGameMode, GameMode::Cargo);
    // In Cargo, tapping the Cargo spot changes nothing.
    Tap(game->g_spCargoIdx);  // not a tab of the garage
    g.Frame();
    EXPECT_EQ(game->g_iGameMode, GameMode::Cargo);
}

// Stage start copies cargo.iCar into g_iCarMode only if the car is owned or iCarRent is nonzero;
// otherwise car mode stays 0. MissionSelect opens either way.
TEST_F(GameFrameTest, StageStartTakesTheGarageCarOnlyWhenItMayBeDriven) {
    struct Case {
        const char* name;
        int car;
        bool owned;
        int rent;
        int expected;
    };
    const Case cases[] = {
        {"owned", 6, true, 0, 6},
        {"rented", 21, false, 1, 21},
        {"neither", 9, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        game->map.g_iCarMode = 0;
        g_Profile.bHasCar[k.car] = k.owned;
        g_Profile.iCarRent[k.car] = k.rent;
        game->cargo.iCar = k.car;
        game->SetGameMode(GameMode::Cargo);
        const int mission = game->map.g_iMissionType;
        Tap(game->g_spStageStartIdx);
        g.Frame();
        EXPECT_EQ(game->g_iGameMode, GameMode::MissionSelect);
        EXPECT_EQ(game->map.g_iCarMode, k.expected);
        (void)mission;
    }
}

// Once the search has run 0.6 s, the cancel spot is live, and each frame advances the hourglass
// time. A tap before 3 s is dropped and its click cleared. At 3.01 s the tap ends the search, sets
// g_bCancelAutomatch, deactivates the spot and leaves the time unadvanced in that frame.
TEST_F(GameFrameTest, TheHourglassCancelsASearchAfterThreeSeconds) {
    const int cancel = game->g_spCancelSearchIdx;
    EXPECT_FALSE(B(cancel).bActive);
    game->g_bAutoMatching = true;
    game->g_fSandWatchTime = 0.6f;
    g.Frame();
    EXPECT_TRUE(B(cancel).bActive) << "live while the hourglass turns";
    EXPECT_GT(game->g_fSandWatchTime, 0.6f);

    Tap(cancel);
    g.Frame();
    EXPECT_TRUE(game->g_bAutoMatching) << "too early: dropped";
    EXPECT_FALSE(game->g_bCancelAutomatch);
    EXPECT_FALSE(B(cancel).bClicked);

    game->g_fSandWatchTime = 3.01f;
    Tap(cancel);
    g.Frame();
    EXPECT_FALSE(game->g_bAutoMatching);
    EXPECT_TRUE(game->g_bCancelAutomatch);
    EXPECT_EQ(game->g_fSandWatchTime, 3.01f) << "not advanced in the cancelling frame";
    EXPECT_FALSE(B(cancel).bActive);

    // A mode change during a search hides it; the next frame brings it back.
    game->g_bAutoMatching = true;
    // Options is a menu mode, so the frame after this change makes the spot live again. Once the
    // search stops, the spot is no longer shown.
    game->SetGameMode(GameMode::Options);
    g.Frame();
    EXPECT_TRUE(B(cancel).bActive);
    game->g_bAutoMatching = false;
    g.Frame();
    EXPECT_FALSE(B(cancel).bShown);
}

// In the table, the spot is live and shown only in the menu modes (MainMenu, Cargo, Store, Options
// and Dialog), and only after the search has run somewhere between 0.4 and 0.6 s.
TEST_F(GameFrameTest, TheCancelSpotIsLiveOnlyWhereTheHourglassIsDrawn) {
    const int cancel = game->g_spCancelSearchIdx;
    struct Case {
        int mode;
        float searched;
        bool live;
    };
    const Case cases[] = {
        {GameMode::MainMenu, 0.0f, false},      {GameMode::MainMenu, 0.4f, false},
        {GameMode::MainMenu, 0.6f, true},       {GameMode::Cargo, 5.0f, true},
        {GameMode::Store, 5.0f, true},          {GameMode::Options, 5.0f, true},
        {GameMode::Dialog, 5.0f, true},         {GameMode::MissionSelect, 5.0f, false},
        {GameMode::Countdown, 5.0f, false},     {GameMode::Driving, 5.0f, false},
        {GameMode::Paused, 5.0f, false},        {GameMode::MissionSuccess, 5.0f, false},
        {GameMode::MissionFailed, 5.0f, false}, {GameMode::OnlineResult, 5.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " after " << k.searched << " s");
        // A frame with no search runs first, so each row starts with the spot hidden.
        game->g_bAutoMatching = false;
        g.Frame();
        game->SetGameMode(k.mode);
        game->g_bAutoMatching = true;
        game->g_fSandWatchTime = k.searched;
        g.Frame();
        EXPECT_EQ(B(cancel).bActive, k.live);
        EXPECT_EQ(B(cancel).bShown, k.live);
    }
    game->g_bAutoMatching = false;
}

// On MissionSelect the tap on the cancel spot's area moves the mission choice. The search goes on,
// so the arrow has priority there.
TEST_F(GameFrameTest, OnMissionSelectTheRightArrowKeepsItsWholeSpotDuringASearch) {
    game->SetGameMode(GameMode::MissionSelect);
    game->g_bAutoMatching = true;
    game->g_fSandWatchTime = 5.0f;
    g.Frame();
    const int mission = game->map.g_iMissionType;
    // The left half of the right arrow, where the hourglass sits on the menus.
    Tap(game->g_spCancelSearchIdx);
    g.Frame();
    EXPECT_NE(game->map.g_iMissionType, mission) << "the arrow took the tap";
    EXPECT_TRUE(game->g_bAutoMatching) << "the search goes on";
    EXPECT_FALSE(game->g_bCancelAutomatch);
    game->g_bAutoMatching = false;
}

// RequestOnlineRacing only asks for a round, and the next frame acts on it only with a match
// (gameState 5 while auto matching). That frame enters Countdown, takes the mission from
// infoOnline, replaces car mode 29, sets online mode, ends the search and resets the opponent's
// travel time.
TEST_F(GameFrameTest, AnOnlineRoundStartsOnlyInsideAFrameOfAMatch) {
    game->RequestOnlineRacing();
    EXPECT_EQ(game->g_iGameMode, GameMode::MainMenu) << "nothing starts in the caller";
    g.Frame();
    EXPECT_FALSE(game->g_bStartOnlineRacing);
    EXPECT_EQ(game->g_iGameMode, GameMode::MainMenu) << "no match";

    game->gameState = 5;
    game->g_bAutoMatching = true;
    game->map.g_iCarMode = 29;
    game->map.infoOnline.iMissionType = MissionType::Drift;
    game->map.opponent.fTravelTime = 9.0f;
    game->RequestOnlineRacing();
    g.Frame();
    EXPECT_EQ(game->g_iGameMode, GameMode::Countdown);
    EXPECT_NE(game->map.g_iCarMode, 29) << "the mission truck is not the player's";
    EXPECT_EQ(game->map.g_iMissionType, MissionType::Drift);
    EXPECT_TRUE(game->map.g_bOnlineMode);
    EXPECT_FALSE(game->g_bAutoMatching);
    EXPECT_EQ(game->map.opponent.fTravelTime, 0.0f);
}

// With g_bShowFPS set, a frame writes fps into scoreString as a decimal number.
TEST_F(GameFrameTest, TheFrameRateIsFormattedWhenShown) {
    game->g_bShowFPS = true;
    game->fps = 57;
    g.Frame();
    EXPECT_STREQ(game->scoreString, "57");
}

}  // namespace
