/*
 * Drives CGame::SetGameMode through the game's modes on a started game. For each mode it checks
 * which sprite buttons are left active or only drawn, what happens to the loop sounds and the
 * success camera, how often the main-menu promotion appears, and which of the garage's buy and
 * rent buttons show. The fixture's BeforeStart hook edits the profile before Start, so every test
 * begins with the wheel steering. Tests read buttons through B and compare sets of indices built
 * by scanning every record of g_SpriteButtons. The pause and dialog tests also rely on
 * g_iLastGameMode keeping the mode that was left.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/graphics/Sound.h"
#include "platform/AudioPlayer.h"
#include "tests/support/GameSetup.h"
#include "tests/support/SceneSetup.h"

namespace {

class GameModesTest : public DirectGameTest {
protected:
    // The wheel steers.
    void BeforeStart() override { g_Profile.bAccelDisabled = true; }

    // Collects the index of every active record. Comparing whole sets makes an extra live control
    // fail a test, not just a missing one.
    std::set<int> Active() const {
        std::set<int> out;
        for (int i = 0; i < kSpriteButtonCount; ++i) {
            if (g_SpriteButtons.buttons[i].bActive) {
                out.insert(i);
            }
        }
        return out;
    }
    // Collects records that are drawn but take no touches, the state a pause or dialog leaves
    // beneath it.
    std::set<int> ShownInactive() const {
        std::set<int> out;
        for (int i = 0; i < kSpriteButtonCount; ++i) {
            const SpriteButton& b = g_SpriteButtons.buttons[i];
            if (b.bShown && !b.bActive) {
                out.insert(i);
            }
        }
        return out;
    }
};

// Each case first activates all 45 controls. An exact match of Active then shows the mode switched
// off everything it does not use, and an empty ShownInactive shows those were hidden too. Each
// switch also restarts g_fModeTime at 0.
TEST_F(GameModesTest, EachModeLeavesItsOwnControlsActive) {
    CGame& c = *game;
    struct Case {
        int mode;
        std::set<int> active;
    };
    const Case cases[] = {
        {GameMode::MissionSelect,
         {c.g_spRepairIdx, c.g_spChangeMissionLeftIdx, c.g_spChangeMissionRightIdx,
          c.g_spChangeCarLeftIdx, c.g_spChangeCarRightIdx, c.g_spRaceIdx, c.g_spBackToMenuIdx}},
        {GameMode::Countdown,
         {c.g_spWheelIdx, c.g_spAccelIdx, c.g_spBrakeIdx, c.g_spGearIdx, c.g_spCameraIdx,
          c.g_spMirrorBackIdx, c.g_spMirrorLeftIdx, c.g_spMirrorRightIdx, c.g_spBlinkerLeftIdx,
          c.g_spBlinkerRightIdx, c.g_spEmergencyIdx, c.g_spMenuIdx}},
        {GameMode::MissionSuccess, {}},
        {GameMode::MissionFailed, {}},
        {GameMode::OnlineResult, {}},
        {GameMode::MainMenu,
         {c.g_spProfileLeftIdx, c.g_spProfileRightIdx, c.g_spOnlineIdx, c.g_spOnlineFriendIdx,
          c.g_spOnlineChannelIdx, c.g_spLeaderboardsIdx, c.g_spAchievementsIdx, c.g_spCargoIdx,
          c.g_spStoreIdx, c.g_spOptionsIdx, c.g_spStageStartIdx}},
        {GameMode::Cargo,
         {c.g_spScrollButtonIdx, c.g_spProfileLeftIdx, c.g_spProfileRightIdx, c.g_spMenuMainIdx,
          c.g_spStoreIdx, c.g_spOptionsIdx, c.g_spStageStartIdx}},
        {GameMode::Store,
         {c.g_spScrollButtonIdx, c.g_spMenuMainIdx, c.g_spCargoIdx, c.g_spOptionsIdx,
          c.g_spStageStartIdx}},
        {GameMode::Options,
         {c.g_spScrollButtonIdx, c.g_spFpsIdx, c.g_spMenuMainIdx, c.g_spCargoIdx, c.g_spStoreIdx,
          c.g_spStageStartIdx}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        // From a screen full of live controls.
        for (int i = 0; i < 45; ++i) {
            g_SpriteButtons.Activate(i);
        }
        c.SetGameMode(k.mode);
        EXPECT_EQ(Active(), k.active);
        EXPECT_EQ(ShownInactive(), std::set<int>{});
        EXPECT_EQ(c.g_iGameMode, k.mode);
        EXPECT_EQ(c.g_fModeTime, 0.0f);
    }
}

// With tilt steering, entering Countdown lays the controls out for tilt (accel at 720 rather than
// 144) and leaves the wheel dead. Driving then hides the wheel.
TEST_F(GameModesTest, TheWheelIsLiveOnlyWhenItSteers) {
    g_Profile.bAccelDisabled = false;
    game->SetGameMode(GameMode::Countdown);
    EXPECT_FALSE(B(game->g_spWheelIdx).bActive);
    EXPECT_EQ(B(game->g_spAccelIdx).fX, 720.0f) << "laid out for tilt on entry";
    game->SetGameMode(GameMode::Driving);
    EXPECT_FALSE(B(game->g_spWheelIdx).bShown);
}

// Countdown brings up the driving controls, and Driving keeps them without hiding any. Pausing
// keeps the mirrors and the race and back-to-menu buttons live, freezes the other driving controls
// in place and hides the camera. Resuming through g_iLastGameMode brings back the camera and
// pedals but only deactivates race.
TEST_F(GameModesTest, DrivingPauseAndResume) {
    CGame& c = *game;
    c.SetGameMode(GameMode::MissionSelect);
    c.SetGameMode(GameMode::Countdown);
    B(c.g_spWheelIdx).fRotation = 30;
    c.SetGameMode(GameMode::Driving);
    // No HideAll: the mirrors of the countdown stay, the wheel keeps its turn.
    EXPECT_TRUE(B(c.g_spMirrorLeftIdx).bActive);
    EXPECT_EQ(B(c.g_spWheelIdx).fRotation, 30.0f);
    EXPECT_FALSE(B(c.g_spRaceIdx).bActive);

    c.SetGameMode(GameMode::Paused);
    EXPECT_EQ(Active(), (std::set<int>{c.g_spMirrorBackIdx, c.g_spMirrorLeftIdx,
                                       c.g_spMirrorRightIdx, c.g_spRaceIdx, c.g_spBackToMenuIdx}));
    EXPECT_EQ(ShownInactive(), (std::set<int>{c.g_spWheelIdx, c.g_spAccelIdx, c.g_spBrakeIdx,
                                              c.g_spGearIdx, c.g_spMenuIdx, c.g_spBlinkerLeftIdx,
                                              c.g_spBlinkerRightIdx, c.g_spEmergencyIdx}));
    EXPECT_FALSE(B(c.g_spCameraIdx).bShown);
    EXPECT_EQ(c.g_iLastGameMode, GameMode::Driving);

    c.SetGameMode(c.g_iLastGameMode);
    EXPECT_TRUE(B(c.g_spCameraIdx).bActive);
    EXPECT_TRUE(B(c.g_spAccelIdx).bActive);
    EXPECT_FALSE(B(c.g_spRaceIdx).bActive);
    EXPECT_TRUE(B(c.g_spRaceIdx).bShown) << "deactivated, not hidden";
}

// The engine, drift and blinker loops come from the bundle through the dummy audio driver. The
// engine plays only once Driving is entered. Each way out of driving stops it and sets the drift
// and blinker volumes to 0.
TEST_F(GameModesTest, LoopSoundsFollowTheModes) {
    ASSERT_NE(g_EnginePlayer, nullptr) << "the bundle's loops with the dummy audio driver";
    ASSERT_NE(g_DriftPlayer, nullptr);
    game->SetGameMode(GameMode::Countdown);
    EXPECT_FALSE(g_EnginePlayer->IsPlaying());
    game->SetGameMode(GameMode::Driving);
    EXPECT_TRUE(g_EnginePlayer->IsPlaying());
    SetDriftSoundOn();
    SetBlinkerSoundOn();
    // Each exit starts from a fresh Driving with drift and blinker on, so a loop silenced by the
    // previous exit cannot let the next one pass.
    for (int mode : {GameMode::Paused, GameMode::MissionSuccess, GameMode::MissionFailed,
                     GameMode::OnlineResult}) {
        SCOPED_TRACE(mode);
        game->SetGameMode(GameMode::Driving);
        SetDriftSoundOn();
        SetBlinkerSoundOn();
        game->SetGameMode(mode);
        EXPECT_FALSE(g_EnginePlayer->IsPlaying());
        EXPECT_EQ(g_DriftPlayer->volume, 0.0f);
        EXPECT_EQ(g_BlinkerPlayer->volume, 0.0f);
    }

    // With effects off the mode changes leave the loops alone.
    g_Profile.soundDisabled = true;
    // With soundDisabled set, entering Driving does not start the engine, and later entering
    // Paused does not stop an engine already running.
    game->SetGameMode(GameMode::Driving);
    EXPECT_FALSE(g_EnginePlayer->IsPlaying());
    g_Profile.soundDisabled = false;
    game->SetGameMode(GameMode::Driving);
    g_Profile.soundDisabled = true;
    game->SetGameMode(GameMode::Paused);
    EXPECT_TRUE(g_EnginePlayer->IsPlaying());
}

TEST_F(GameModesTest, TheSuccessCameraStandsAheadToTheSide) {
    CMap& map = game->map;
    // DriveRound leaves the car heading +y. The map's x is the world x and the map's y the world
    // z, and the camera height stays as it was.
    scenesetup::DriveRound(map, MissionType::Speed, 0, 2.0f);
    ASSERT_EQ(map.currDir.x, 0);
    ASSERT_EQ(map.currDir.y, 1);
    const Vector3 before = game->renderer.camSuccess.pos;
    game->SetGameMode(GameMode::MissionSuccess);
    const Vector3& pos = game->renderer.camSuccess.pos;
    // Heading along +y: 16 m off to +x, 0.9 s of travel ahead.
    EXPECT_NEAR(pos.x, map.player.m_cx + 0.9f * map.player.v.x + 16.0f, 1e-3);
    EXPECT_NEAR(pos.z, map.player.m_cy + 0.9f * map.player.v.y, 1e-3);
    EXPECT_GT(map.player.v.y, 1.0f) << "the car was moving";
    EXPECT_EQ(pos.y, before.y);

    // A lost online round leaves the camera where it was.
    game->renderer.camSuccess.pos = before;
    // A lost round leaves the camera alone, and while adBalloon.bLive holds the balloon is the
    // only live control. A won round moves the camera, and with no balloon nothing is live.
    game->result.bWon = false;
    game->adBalloon.bLive = true;
    game->SetGameMode(GameMode::OnlineResult);
    EXPECT_EQ(game->renderer.camSuccess.pos.x, before.x);
    EXPECT_EQ(Active(), std::set<int>{game->g_spAdBalloonIdx});
    game->result.bWon = true;
    game->adBalloon.bLive = false;
    game->SetGameMode(GameMode::OnlineResult);
    EXPECT_NE(game->renderer.camSuccess.pos.x, before.x);
    EXPECT_EQ(Active(), std::set<int>{});
}

TEST_F(GameModesTest, ThePromotionIsOfferedRarelyAndOnlyWhenItMayBe) {
    struct Case {
        const char* name;
        bool matching;
        int distance;
        double now;
        int expectedShown;
    };
    const Case cases[] = {
        {"all conditions hold: at most five times", false, 10001, kGameTestTime, 5},
        {"while matchmaking", true, 20000, kGameTestTime, 0},
        {"10 km are not more than 10 km", false, 10000, kGameTestTime, 0},
        {"before the promotion began", false, 20000, 704000000.9, 0},
        {"from its first second", false, 20000, 704000001.0, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sys::UseVirtualClock(k.now);
        // The count is reset for each case because it is what holds the offers to five across menu
        // entries.
        game->iDrivingShownCount = 0;
        game->g_bAutoMatching = k.matching;
        g_Profile.iTravelDistance = k.distance;
        int offers = 0;
        for (int i = 0; i < 400; ++i) {
            game->SetGameMode(GameMode::MainMenu);
            offers += B(game->g_spDrivingAdIdx).bActive;
        }
        EXPECT_EQ(offers, k.expectedShown);
        EXPECT_EQ(game->iDrivingShownCount, k.expectedShown);
    }
}

// Buy is shown and live only for a car neither owned nor for rent (car 3 when unowned). Rent shows
// only for a rental whose rent is down to 0 (car 20). The main menu is entered first so that Cargo
// is entered anew after the profile changes.
TEST_F(GameModesTest, TheGarageShowsBuyOrRentByTheCar) {
    struct Case {
        const char* name;
        int car;
        bool owned;
        int rent;
        bool buyShown, rentShown;
    };
    const Case cases[] = {
        {"owned", 3, true, 0, false, false},
        {"for sale", 3, false, 0, true, false},
        {"rented", 20, false, 100, false, false},
        {"for rent", 20, false, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        game->SetGameMode(GameMode::MainMenu);
        g_Profile.bHasCar[k.car] = k.owned;
        g_Profile.iCarRent[k.car] = k.rent;
        game->cargo.iCar = k.car;
        game->SetGameMode(GameMode::Cargo);
        EXPECT_EQ(B(game->g_spBuyCarIdx).bShown, k.buyShown);
        EXPECT_EQ(B(game->g_spBuyCarIdx).bActive, k.buyShown);
        EXPECT_EQ(B(game->g_spRentCarIdx).bShown, k.rentShown);
    }
}

// On entering MissionSelect, a selected rental with 0 left is replaced by a car the player owns (5
// here). With 40 left it stays selected.
TEST_F(GameModesTest, MissionSelectDropsARentThatRanOut) {
    g_Profile.bHasCar[5] = true;
    g_Profile.iCarRent[18] = 0;
    game->map.g_iCarMode = 18;
    game->SetGameMode(GameMode::MissionSelect);
    EXPECT_EQ(game->map.g_iCarMode, 5);
    g_Profile.iCarRent[18] = 40;
    game->map.g_iCarMode = 18;
    game->SetGameMode(GameMode::MissionSelect);
    EXPECT_EQ(game->map.g_iCarMode, 18);
}

// A dialog over the store leaves the store's scroll button drawn but dead and remembers Store as
// the last mode. Entering Options twice records Options as the last mode. Unknown mode 99 is
// stored and clears g_fFling, but changes no button.
TEST_F(GameModesTest, ADialogKeepsTheScreenBeneathDrawnButDead) {
    game->SetGameMode(GameMode::Store);
    game->SetGameMode(GameMode::Dialog);
    EXPECT_EQ(Active(), std::set<int>{});
    EXPECT_TRUE(ShownInactive().count(game->g_spScrollButtonIdx));
    EXPECT_EQ(game->g_iLastGameMode, GameMode::Store);
    game->SetGameMode(GameMode::Options);
    game->SetGameMode(GameMode::Options);
    EXPECT_EQ(game->g_iLastGameMode, GameMode::Options);
    game->g_fFling = 3.0f;
    game->SetGameMode(99);
    EXPECT_EQ(game->g_iGameMode, 99);
    EXPECT_EQ(game->g_fFling, 0.0f);
    EXPECT_TRUE(B(game->g_spScrollButtonIdx).bActive) << "no control changes for unknown modes";
}

}  // namespace
