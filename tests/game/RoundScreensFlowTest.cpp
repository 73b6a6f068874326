// The round screens in the running game: the game host runs it on a
// headless surface, taps are touches in pixels through the GL view, and the
// HUD is read back from the framebuffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/GameSetup.h"
#include "tests/support/SceneSetup.h"

namespace {

// Hosted game on a 1334x750 headless surface with car 3 owned, sound and music off and the
// accelerator pedal disabled. Each test drives it by taps or by setting state directly, then
// checks modes, flags or pixels.
class RoundScreensFlowTest : public ::testing::Test {
protected:
    HostedGame d;
    CGame* g = nullptr;
    // Logical units are 800 wide, so one unit is 1334/800 = 1.6675 pixels and the 750-pixel height
    // is about 450 units.
    static constexpr int kWidth = 1334;
    static constexpr int kHeight = 750;

    void SetUp() override {
        ASSERT_TRUE(d.Open(kWidth, kHeight));
        g = &d.Game();
        g_Profile.bHasCar[3] = true;
        g_Profile.soundDisabled = true;
        g_Profile.musicDisabled = true;
        g_Profile.bAccelDisabled = true;
    }

    void Frame() { d.Frames(1); }
    // Rounds to the nearest 60 Hz frame, so 2.5 s runs 150 frames and 0.2 s runs 12.
    void Run(float seconds) { d.Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // A finger down and up on the control's centre, then one frame.
    void Tap(int index) {
        d.Tap(index);
        Frame();
    }
    // The driving view alone, on the world as it stands: the frame's update
    // would move the round on.
    void Draw() {
        d.host.View().setFramebuffer();
        g->RenderDrivingView();
        glFinish();
    }
    // Reads the global sprite-button table, which the screens update as they enable or disable
    // their buttons.
    bool Active(int index) { return g_SpriteButtons.buttons[index].bActive; }

    // Pixels of a logical rectangle of the last frame.
    std::vector<uint8_t> Region(float x0, float y0, float x1, float y1) {
        // Truncating casts turn logical edges into pixels, for example 760..800 into 1267..1334.
        // The same rectangle always gives the same size, so two regions taken with equal arguments
        // can be compared.
        const float k = static_cast<float>(kWidth) / 800.0f;
        const int px0 = static_cast<int>(x0 * k), px1 = static_cast<int>(x1 * k);
        const int py0 = static_cast<int>(y0 * k), py1 = static_cast<int>(y1 * k);
        std::vector<uint8_t> rgba(static_cast<size_t>(px1 - px0) * (py1 - py0) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL rows count from the bottom.
        glReadPixels(px0, kHeight - py1, px1 - px0, py1 - py0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        // Drops alpha, so the result holds packed RGB triplets, which is what Changed steps
        // through.
        std::vector<uint8_t> out;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            out.insert(out.end(), rgba.begin() + i, rgba.begin() + i + 3);
        }
        return out;
    }
    // Counts pixels whose summed RGB difference is over 24, which ignores small blending noise.
    // `b` must be at least as long as `a`.
    static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 2 < a.size(); i += 3) {
            n += (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                  std::abs(a[i + 2] - b[i + 2])) > 24
                     ? 1
                     : 0;
        }
        return n;
    }

    // A round of SPEED driven a little by the world code, shown in `mode`.
    void Round(int mode, int camera) {
        g->SetGameMode(GameMode::MissionSelect);
        Frame();
        scenesetup::DriveRound(g->map, 0, 2, 2.0f);
        g->map.parking.bVisible = false;
        g->g_iCameraMode = camera;
        g->SetGameMode(GameMode::Countdown);
        if (mode == GameMode::Driving) {
            g->SetGameMode(GameMode::Driving);
        }
        // A speed of 20 is above the 10 at which the lever appears, so the lever stays out of the
        // pixels being compared.
        g->map.g_fSpeed = 20.0f;  // no gear lever
        Frame();
    }
};

TEST_F(RoundScreensFlowTest, MissionSelectByTouch) {
    Tap(g->g_spStageStartIdx);
    ASSERT_EQ(g->g_iGameMode, GameMode::MissionSelect);
    const int mission = g->map.g_iMissionType;
    Tap(g->g_spChangeMissionRightIdx);
    // The mission index wraps over 9 types: one step right gives (m+1)%9, and two steps left from
    // there give (m+8)%9.
    EXPECT_EQ(g->map.g_iMissionType, (mission + 1) % 9);
    Tap(g->g_spChangeMissionLeftIdx);
    Tap(g->g_spChangeMissionLeftIdx);
    EXPECT_EQ(g->map.g_iMissionType, (mission + 8) % 9);

    g->map.g_iCarMode = 0;
    Tap(g->g_spChangeCarRightIdx);
    EXPECT_EQ(g->map.g_iCarMode, 3);
    g_Profile.iCarDamage[3] = 6000;
    const int cost = g_CarSpecs[3].RepairCost(6000);
    // One coin short of the repair cost must leave the damage untouched. With cost+10, the repair
    // clears it and leaves exactly 10 coins.
    g_Profile.iCoin = cost - 1;
    Tap(g->g_spRepairIdx);
    EXPECT_EQ(g_Profile.iCarDamage[3], 6000);
    g_Profile.iCoin = cost + 10;
    Tap(g->g_spRepairIdx);
    EXPECT_EQ(g_Profile.iCarDamage[3], 0);
    EXPECT_EQ(g_Profile.iCoin, 10);

    Tap(g->g_spRaceIdx);
    EXPECT_EQ(g->g_iGameMode, GameMode::Countdown);
    EXPECT_EQ(g->cargo.iCar, 3);
    // The countdown must hand over to Driving within 150 frames.
    Run(2.5f);
    EXPECT_EQ(g->g_iGameMode, GameMode::Driving);

    g->SetGameMode(GameMode::Paused);
    Run(0.2f);
    Tap(g->g_spRaceIdx);
    EXPECT_EQ(g->g_iGameMode, GameMode::Driving);
    g->SetGameMode(GameMode::Paused);
    const int before = g->map.g_iMissionType;
    // Backing out of a paused round goes to mission select, and the mission type shown there must
    // differ from the one just played.
    Tap(g->g_spBackToMenuIdx);
    EXPECT_EQ(g->g_iGameMode, GameMode::MissionSelect);
    EXPECT_NE(g->map.g_iMissionType, before);
    Tap(g->g_spBackToMenuIdx);
    EXPECT_EQ(g->g_iGameMode, GameMode::MainMenu);
}

TEST_F(RoundScreensFlowTest, ResultScreensByTouch) {
    Round(GameMode::Driving, 3);
    g->SetGameMode(GameMode::MissionFailed);
    // After 84 frames on the failure screen Race is still disabled, and it must be enabled by
    // frame 96.
    Run(1.4f);
    EXPECT_FALSE(Active(g->g_spRaceIdx));
    Run(0.2f);
    ASSERT_TRUE(Active(g->g_spRaceIdx));
    Tap(g->g_spRaceIdx);
    EXPECT_TRUE(g->g_bRequestCarSelect);

    g->g_bRequestCarSelect = false;
    g->SetGameMode(GameMode::MissionSuccess);
    // On the success screen the menu button stays disabled for 2.4 s and is tapped only after 2.6
    // s.
    Run(2.4f);
    EXPECT_FALSE(Active(g->g_spBackToMenuIdx));
    Run(0.2f);
    Tap(g->g_spBackToMenuIdx);
    EXPECT_TRUE(g->g_bRequestMainMenu);
    EXPECT_FALSE(g->g_bRequestCarSelect);

    // Online: a rematch once both results are in; the balloon pays once.
    g->map.g_bOnlineMode = true;
    // The same game state that, in the opponent-left test, shows no message.
    g->gameState = 5;
    g->adBalloon.Clear();
    g->adBalloon.bLive = true;
    g->adBalloon.iAmount = 70;
    g->SetGameMode(GameMode::OnlineResult);
    ASSERT_TRUE(Active(g->g_spAdBalloonIdx));
    Run(2.1f);
    EXPECT_TRUE(Active(g->g_spRaceIdx));
    // The balloon's fY is a fraction of the screen height. The touch goes at logical x 720, which
    // is 1200.6 pixels, scaled like y by kWidth/800.
    const float balloonY = g->adBalloon.fY * g->g_fSH;
    TouchSet finger;
    finger.add(720.0 * kWidth / 800.0, balloonY * kWidth / 800.0);
    d.host.Touches(ScriptEvent::Kind::TouchBegan, finger);
    d.host.Touches(ScriptEvent::Kind::TouchEnded, finger);
    Frame();
    // Opening the balloon's panel disables Race, so the tap on Confirm below cannot start a
    // rematch instead.
    ASSERT_TRUE(g->adBalloon.bMessaging);
    EXPECT_FALSE(Active(g->g_spRaceIdx)) << "the panel takes the screen";
    Run(0.3f);
    const int coins = g_Profile.iCoin;
    Tap(g->g_spDialogConfirmIdx);
    EXPECT_EQ(g_Profile.iCoin, coins + 70);
    EXPECT_TRUE(Active(g->g_spRaceIdx));
    Tap(g->g_spRaceIdx);
    // Race on the online result must set the info-to-send value to 3.
    EXPECT_EQ(g->g_iInfoToSend, 3);
}

// With the room gone the online result says that the opponent left, unless
// the round was lost on this side's own connection.
TEST_F(RoundScreensFlowTest, OnlineResultSaysTheOpponentLeftOnlyWhenItIsSo) {
    Round(GameMode::Driving, 3);
    g->map.g_bOnlineMode = true;
    g->SetGameMode(GameMode::OnlineResult);
    // The band 20 units above and below 0.2 of the screen height, where the message blinks, is
    // sampled with and without the condition.
    const float y = 0.2f * g->g_fSH;
    auto message = [&](int state, bool connectionLost) {
        g->gameState = state;
        g->result.bConnectionLost = connectionLost;
        g->g_fModeTime = 2.3f;  // while the message blinks on
        d.host.View().setFramebuffer();
        g->RenderDrivingView();
        g->RenderOnlineResult();
        glFinish();
        // Draws outside the frame update, so g_fModeTime stays at 2.3 between the three calls.
        return Region(100, y - 20, 700, y + 20);
    };
    const auto none = message(5, false);
    // Going from state 5 to state 0 must change over 200 pixels when the connection is fine, and
    // none when this side lost it.
    EXPECT_GT(Changed(none, message(0, false)), 200) << "the opponent left";
    EXPECT_EQ(Changed(none, message(0, true)), 0) << "this side's connection was lost";
}

TEST_F(RoundScreensFlowTest, AVideoOfferFromTheRoundEndPaysOnce) {
    Round(GameMode::Driving, 4);
    g->map.g_bOnlineMode = true;
    g->gameState = 5;
    g->bFriendlyMatch = true;
    // Round ends until the roll offers a video.
    for (int i = 0; i < 200 && !(g->adBalloon.bLive && g->adBalloon.bRewardMode); ++i) {
        g->adBalloon.Clear();
        g->g_bVideoAvailable = true;
        g->map.g_fTravelDistance = 2000.0f;
        g->SetGameMode(GameMode::Driving);
        g->FinishOnlineRound(0);
    }
    ASSERT_TRUE(g->adBalloon.bLive && g->adBalloon.bRewardMode);
    ASSERT_EQ(g->g_iGameMode, GameMode::OnlineResult);
    Run(2.1f);
    const float y = g->adBalloon.fY * g->g_fSH;
    TouchSet finger;
    finger.add(720.0 * kWidth / 800.0, y * kWidth / 800.0);
    d.host.Touches(ScriptEvent::Kind::TouchBegan, finger);
    d.host.Touches(ScriptEvent::Kind::TouchEnded, finger);
    Run(0.3f);
    ASSERT_TRUE(Active(g->g_spDialogOkIdx));
    Tap(g->g_spDialogOkIdx);
    EXPECT_TRUE(g->g_bShowVideo);

    const int coins = g_Profile.iCoin, gold = g_Profile.iGold;
    const int paid = g->adBalloon.iAmount;
    // The reward may land in coins or gold, so only their sum is checked. Setting bWatched a
    // second time must not pay again.
    g->adBalloon.bWatched = true;  // the platform's reward callback
    Frame();
    EXPECT_EQ(g_Profile.iCoin + g_Profile.iGold, coins + gold + paid);
    g->adBalloon.bWatched = true;  // a second report of the same video
    Run(0.5f);
    EXPECT_EQ(g_Profile.iCoin + g_Profile.iGold, coins + gold + paid);
}

TEST_F(RoundScreensFlowTest, HudCoinsAppearOnTheStack) {
    Round(GameMode::Driving, 3);
    g->map.g_iAcquiredCoinForThisStage = 0;
    Draw();
    const float ch = g->g_fCH;
    // The right edge just above the centre line, where the coin stack is drawn.
    const auto none = Region(760, ch - 40, 800, ch);
    // A region away from the stack, which must not change when only the coin count does.
    const auto elsewhere = Region(300, 150, 500, 200);
    g->map.g_iAcquiredCoinForThisStage = 3;
    Draw();
    EXPECT_GT(Changed(none, Region(760, ch - 40, 800, ch)), 200);
    EXPECT_EQ(Changed(elsewhere, Region(300, 150, 500, 200)), 0);
}

TEST_F(RoundScreensFlowTest, HudGearLeverOnlyWhileNearlyStanding) {
    Round(GameMode::Driving, 3);
    const SpriteButton& gear = g_SpriteButtons.buttons[g->g_spGearIdx];
    const float x = gear.fX, y = gear.fY;
    // 10 and 9.9 straddle the speed below which the lever is drawn, giving over 1000 changed
    // pixels.
    g->map.g_fSpeed = 10.0f;
    Draw();
    const auto fast = Region(x - 30, y - 60, x + 30, y + 60);
    g->map.g_fSpeed = 9.9f;
    Draw();
    EXPECT_GT(Changed(fast, Region(x - 30, y - 60, x + 30, y + 60)), 1000);
}

TEST_F(RoundScreensFlowTest, HudCountdownPictureAfterSixTenths) {
    Round(GameMode::Countdown, 3);
    // The countdown picture must appear between 0.5 s and 0.7 s of mode time.
    g->g_fModeTime = 0.5f;
    Draw();
    const float ch = g->g_fCH;
    const auto early = Region(370, ch - 100, 430, ch - 60);
    g->g_fModeTime = 0.7f;
    Draw();
    EXPECT_GT(Changed(early, Region(370, ch - 100, 430, ch - 60)), 500);
}

TEST_F(RoundScreensFlowTest, HudTurnArrowNearATurn) {
    Round(GameMode::Driving, 3);
    CMap& m = g->map;
    m.g_iRelDirNext = 0;
    m.player.m_cx = m.g_iDstX * kBlockSize;
    // Puts the player on the destination column, 60 units short of the destination block on the
    // side the current row comes from. Only the next relative direction changes between the two
    // draws.
    m.player.m_cy = m.g_iDstY * kBlockSize + (m.g_iDstY > m.g_iCurY ? -60.0f : 60.0f);
    m.g_iCurX = m.g_iDstX;
    Draw();
    const auto straight = Region(360, 10, 440, 115);
    m.g_iRelDirNext = 1;
    Draw();
    EXPECT_GT(Changed(straight, Region(360, 10, 440, 115)), 1000);
}

TEST_F(RoundScreensFlowTest, HudTimerTicksWithTheRound) {
    Round(GameMode::Driving, 3);
    g->map.g_fTravelTime = 10.0f;
    Draw();
    const auto at10 = Region(120, 0, 260, 28);
    // Drawing the same time twice must change nothing, so any difference at 71.3 s comes from the
    // timer.
    g->map.g_fTravelTime = 10.0f;
    Draw();
    EXPECT_EQ(Changed(at10, Region(120, 0, 260, 28)), 0);
    g->map.g_fTravelTime = 71.3f;
    Draw();
    EXPECT_GT(Changed(at10, Region(120, 0, 260, 28)), 100);
}

TEST_F(RoundScreensFlowTest, HudNeedlesAndGaugeFollowTheWorld) {
    Round(GameMode::Driving, 4);
    const float sh = g->g_fSH;
    CMap& m = g->map;
    m.g_fScore = 10.0f;
    Draw();
    const auto speed = Region(220, sh - 100, 300, sh - 10);
    const auto fuel = Region(500, sh - 100, 580, sh - 10);
    const auto gauge = Region(30, g->g_fCH - 100, 50, g->g_fCH + 68);
    // Changing only the speed must move the speed needle and leave the fuel needle alone. Gas at
    // 20% and a score of 120 must then move the fuel needle and the mission gauge on the left.
    m.g_fSpeed = 40.0f;
    Draw();
    EXPECT_GT(Changed(speed, Region(220, sh - 100, 300, sh - 10)), 50);
    EXPECT_EQ(Changed(fuel, Region(500, sh - 100, 580, sh - 10)), 0);
    m.g_fGasLeft = 0.2f * m.g_fGasInitial;
    m.g_fScore = 120.0f;
    Draw();
    EXPECT_GT(Changed(fuel, Region(500, sh - 100, 580, sh - 10)), 50);
    EXPECT_GT(Changed(gauge, Region(30, g->g_fCH - 100, 50, g->g_fCH + 68)), 100);
}

}  // namespace
