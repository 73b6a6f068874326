// The round-end screens and the pause: when their controls appear, which
// request each tap raises, and the values their rows show.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/game/RoundScreens.h"
#include "tests/support/RoundScreenGame.h"

namespace {

// Fixture for the round-end and pause tests; Active reads whether a control currently accepts
// taps.
struct ResultScreensTest : ::testing::Test {
    RoundScreenGame s;
    CGame& g = s.game;

    bool Active(int idx) { return s.Button(idx).bActive; }
};

// A success screen holds its controls back for 2.5 s and a failed screen for 1.5 s. Each case
// builds a fresh game so its timer starts from zero. Merely showing the controls must raise no
// request.
TEST_F(ResultScreensTest, SuccessAndFailedControlsAppearAfterTheirDelays) {
    struct Case {
        int mode;
        float delay;
    };
    for (const Case c :
         {Case{GameMode::MissionSuccess, 2.5f}, Case{GameMode::MissionFailed, 1.5f}}) {
        SCOPED_TRACE(c.mode);
        RoundScreenGame fresh;
        CGame& game = fresh.game;
        game.g_iGameMode = c.mode;
        auto update = [&] {
            if (c.mode == GameMode::MissionSuccess) {
                game.UpdateMissionSuccess();
            } else {
                game.UpdateMissionFailed();
            }
        };
        // Runs to 0.05 s before the delay, then 0.1 s more, so the controls must switch on within
        // that window around the delay.
        fresh.Frames(c.delay - 0.05f, update);
        EXPECT_FALSE(fresh.Button(game.g_spRaceIdx).bActive);
        EXPECT_FALSE(fresh.Button(game.g_spBackToMenuIdx).bActive);
        fresh.Frames(0.1f, update);
        EXPECT_TRUE(fresh.Button(game.g_spRaceIdx).bActive);
        EXPECT_TRUE(fresh.Button(game.g_spBackToMenuIdx).bActive);
        EXPECT_FALSE(game.g_bRequestCarSelect || game.g_bRequestMainMenu);
    }
}

// Both screens set g_bRequestCarSelect on Race, but only the success screen moves to another
// mission. The update leaves g_iGameMode unchanged; only the request flags record the choice.
TEST_F(ResultScreensTest, RaceAndBackToMenuRaiseRequests) {
    // Race after a success picks another mission; after a failure the same.
    g.g_iGameMode = GameMode::MissionSuccess;
    g.map.g_iMissionType = 4;
    s.Frames(2.6f, [&] { g.UpdateMissionSuccess(); });
    s.Tap(g.g_spRaceIdx);
    g.UpdateMissionSuccess();
    EXPECT_TRUE(g.g_bRequestCarSelect);
    EXPECT_FALSE(g.g_bRequestMainMenu);
    EXPECT_NE(g.map.g_iMissionType, 4);
    EXPECT_EQ(g.g_iGameMode, GameMode::MissionSuccess) << "the poll changes the mode";
    s.Tap(g.g_spBackToMenuIdx);
    g.UpdateMissionSuccess();
    EXPECT_TRUE(g.g_bRequestMainMenu);

    g.g_bRequestCarSelect = g.g_bRequestMainMenu = false;
    g.g_iGameMode = GameMode::MissionFailed;
    // The mode is set directly rather than through SetGameMode, so the mode timer is cleared here
    // to make the 1.5 s delay count from zero again.
    g.g_fModeTime = 0.0f;
    g.map.g_iMissionType = 4;
    s.Frames(1.6f, [&] { g.UpdateMissionFailed(); });
    s.Tap(g.g_spRaceIdx);
    g.UpdateMissionFailed();
    EXPECT_TRUE(g.g_bRequestCarSelect);
    EXPECT_EQ(g.map.g_iMissionType, 4);
    s.Tap(g.g_spBackToMenuIdx);
    g.UpdateMissionFailed();
    EXPECT_TRUE(g.g_bRequestMainMenu);
}

// gameState 4 leaves Back and Repair usable but keeps Race and the car arrows off until gameState
// 5. The right arrow lands on car 2, the owned car set here. Race then sends info 3 and switches
// Race and the arrows off again.
TEST_F(ResultScreensTest, OnlineResultOffersRematchAndCarsOnlyWhenBothResultsAreIn) {
    g.g_iGameMode = GameMode::OnlineResult;
    g.map.g_bOnlineMode = true;
    g_Profile.bHasCar[2] = true;
    g.gameState = 4;  // the opponent is still racing
    s.Frames(2.1f, [&] { g.UpdateOnlineResult(); });
    EXPECT_TRUE(Active(g.g_spBackToMenuIdx));
    EXPECT_TRUE(Active(g.g_spRepairIdx));
    EXPECT_FALSE(Active(g.g_spRaceIdx));
    EXPECT_FALSE(Active(g.g_spMultiCarLeftIdx));

    g.gameState = 5;  // both results in
    g.UpdateOnlineResult();
    EXPECT_TRUE(Active(g.g_spRaceIdx));
    EXPECT_TRUE(Active(g.g_spMultiCarLeftIdx));
    EXPECT_TRUE(Active(g.g_spMultiCarRightIdx));

    s.Tap(g.g_spMultiCarRightIdx);
    g.UpdateOnlineResult();
    EXPECT_EQ(g.map.g_iCarMode, 2);

    s.Tap(g.g_spRaceIdx);
    g.UpdateOnlineResult();
    EXPECT_EQ(g.g_iInfoToSend, 3);
    EXPECT_FALSE(Active(g.g_spRaceIdx));
    EXPECT_FALSE(Active(g.g_spMultiCarLeftIdx));
}

// Car 20's rent is 0 and car 0 is not owned, which leaves car 5 as the only drivable car, so no
// arrows are offered. Race moves both the car mode and the player's car type to 5 before sending
// info 3.
TEST_F(ResultScreensTest, OnlineRematchReplacesARentThatRanOut) {
    g.g_iGameMode = GameMode::OnlineResult;
    g.map.g_bOnlineMode = true;
    g.gameState = 7;  // the opponent asks for a rematch
    g_Profile.bHasCar[0] = false;
    g_Profile.bHasCar[5] = true;
    g.map.g_iCarMode = 20;
    g_Profile.iCarRent[20] = 0;
    s.Frames(2.1f, [&] { g.UpdateOnlineResult(); });
    EXPECT_FALSE(Active(g.g_spMultiCarLeftIdx)) << "one drivable car: no arrows";
    s.Tap(g.g_spRaceIdx);
    g.UpdateOnlineResult();
    EXPECT_EQ(g.g_iInfoToSend, 3);
    EXPECT_EQ(g.map.g_iCarMode, 5);
    EXPECT_EQ(g.map.player.m_type, 5);
}

// With gameState 0, Race stays off. Back sets g_bWantToExit and clears online mode.
TEST_F(ResultScreensTest, OnlineBackToMenuLeavesTheMatch) {
    g.g_iGameMode = GameMode::OnlineResult;
    g.map.g_bOnlineMode = true;
    g.gameState = 0;  // the room is gone
    s.Frames(2.1f, [&] { g.UpdateOnlineResult(); });
    EXPECT_FALSE(Active(g.g_spRaceIdx));
    s.Tap(g.g_spBackToMenuIdx);
    g.UpdateOnlineResult();
    EXPECT_TRUE(g.g_bWantToExit);
    EXPECT_FALSE(g.map.g_bOnlineMode);
}

// While the balloon panel is messaging outside reward mode, only the dialog confirm control is
// active, even after 2.5 s.
TEST_F(ResultScreensTest, ControlsWaitWhileTheBalloonPanelIsOpen) {
    g.g_iGameMode = GameMode::OnlineResult;
    g.gameState = 5;
    g.adBalloon.bMessaging = true;
    g.adBalloon.bRewardMode = false;
    s.Frames(2.5f, [&] { g.UpdateOnlineResult(); });
    EXPECT_FALSE(Active(g.g_spBackToMenuIdx));
    EXPECT_TRUE(Active(g.g_spDialogConfirmIdx));
}

// Race on the pause screen returns to the mode recorded in g_iLastGameMode, here Countdown. Back
// goes to mission select with a different mission type and leaves the coins as they were.
TEST_F(ResultScreensTest, PauseResumesOrDropsTheRound) {
    g.g_iGameMode = GameMode::Paused;
    g.g_iLastGameMode = GameMode::Countdown;
    s.Button(g.g_spRaceIdx).bActive = s.Button(g.g_spBackToMenuIdx).bActive = true;
    s.Tap(g.g_spRaceIdx);
    g.UpdatePause();
    EXPECT_EQ(g.g_iGameMode, GameMode::Countdown);

    g.SetGameMode(GameMode::Paused);
    g.map.g_iMissionType = 2;
    g_Profile.iCoin = 17;
    s.Tap(g.g_spBackToMenuIdx);
    g.UpdatePause();
    EXPECT_EQ(g.g_iGameMode, GameMode::MissionSelect);
    EXPECT_NE(g.map.g_iMissionType, 2);
    EXPECT_EQ(g_Profile.iCoin, 17);
}

// Level 1 starts at 4096 and level 9 at 105685, and no level is higher than 9. Level 1 spans 5120,
// so 0.4507 of the span shows as 45.07%. The extra 0.1 adds only about 0.002 percent. The top
// level shows 0.00%. A 4-byte buffer keeps "45." plus its terminator.
TEST(ResultValuesTest, DriverLevelAndPercentage) {
    using roundscreens::DriverLevel;
    EXPECT_EQ(DriverLevel(4095.0f), 0);
    EXPECT_EQ(DriverLevel(4096.0f), 1);
    EXPECT_EQ(DriverLevel(105684.0f), 8);
    EXPECT_EQ(DriverLevel(105685.0f), 9);
    EXPECT_EQ(DriverLevel(1e9f), 9);
    EXPECT_EQ(roundscreens::LevelStart(10), 136201);

    struct Case {
        float e;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.00%"},
        {4096.0f + 0.4507f * 5120.0f + 0.1f, "45.07%"},
        {4096.0f + 0.4512f * 5120.0f + 0.1f, "45.12%"},
        {200000.0f, "0.00%"},  // top level
    };
    char text[16];
    for (const Case& c : cases) {
        roundscreens::FormatLevelPercent(c.e, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    char tiny[4];
    roundscreens::FormatLevelPercent(4096.0f + 0.4512f * 5120.0f, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "45.");
}

// Badge 0 is for negative ratings, badge 1 covers 0–999 and badge 6 starts at 6000. Flag indices
// outside 0–236 fall back to 156. NameText must stop at the given size when the name has no
// terminator.
TEST(ResultValuesTest, BadgesFlagsAndVeil) {
    struct Case {
        int rating, badge;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{999, 1}, Case{1000, 2}, Case{3999, 4},
                         Case{5999, 5}, Case{6000, 6}}) {
        EXPECT_EQ(roundscreens::RatingBadge(c.rating), c.badge) << c.rating;
    }
    EXPECT_EQ(roundscreens::FlagIndex(-1), 156);
    EXPECT_EQ(roundscreens::FlagIndex(237), 156);
    EXPECT_EQ(roundscreens::FlagIndex(236), 236);

    using roundscreens::FailedVeilAlpha;
    EXPECT_EQ(FailedVeilAlpha(0.1f, true), 1.0f);
    EXPECT_NEAR(FailedVeilAlpha(1.0f, true), 0.6f, 1e-6f);
    EXPECT_EQ(FailedVeilAlpha(2.5f, true), 0.0f);
    EXPECT_NEAR(FailedVeilAlpha(10.0f, true), 0.35f, 1e-6f);
    EXPECT_NEAR(FailedVeilAlpha(20.0f, true), 0.6f, 1e-6f);
    EXPECT_NEAR(FailedVeilAlpha(3.0f, false), 0.3f, 1e-6f);
    EXPECT_NEAR(FailedVeilAlpha(9.0f, false), 0.6f, 1e-6f);

    char name[4] = {'A', 'B', 'C', 'D'};  // no terminator
    EXPECT_EQ(roundscreens::NameText(name, sizeof name), "ABCD");
}

}  // namespace
