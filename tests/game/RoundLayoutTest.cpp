// Where the round screens put what the player reads, at the screen shapes
// where the plain placement would hide it: the coin stack beside the mission
// gauge, the success rows above the car and the cup's picture beside the
// title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/game/MenuFrame.h"
#include "engine/game/RoundScreens.h"
#include "engine/graphics/GameResources.h"
#include "platform/Device.h"
#include "tests/support/ControlLayouts.h"
#include "tests/support/GameSetup.h"
#include "tests/support/SceneSetup.h"

namespace {

class RoundLayoutTest : public ::testing::Test {
protected:
    HostedGame d;
    CGame* g = nullptr;
    int width = 0;
    int height = 0;

    void Open(int w, int h) {
        width = w;
        height = h;
        ASSERT_TRUE(d.Open(w, h));
        g = &d.Game();
        g_Profile.bHasCar[3] = true;
        g_Profile.soundDisabled = true;
        g_Profile.musicDisabled = true;
        g_Profile.bAccelDisabled = true;
    }
    // A round of SPEED driven a little by the world code, shown in `mode`.
    void Round(int mode) {
        g->SetGameMode(GameMode::MissionSelect);
        d.Frames(1);
        scenesetup::DriveRound(g->map, 0, 2, 2.0f);
        g->map.parking.bVisible = false;
        g->g_iCameraMode = 3;
        g->SetGameMode(mode);
        g->map.g_fSpeed = 20.0f;  // no gear lever
        d.Frames(1);
    }
    // The frame drawn again on the world as it stands, `screen` over the
    // driving view.
    void Draw(void (CGame::*screen)() = nullptr) {
        d.host.View().setFramebuffer();
        g->RenderDrivingView();
        if (screen != nullptr) {
            (g->*screen)();
        }
        glFinish();
    }
    std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Logical box {x0, y0, x1, y1} of the pixels that differ; x0 > x1 when
    // none does.
    struct Box {
        float x0, y0, x1, y1;
    };
    Box Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
        const float k = static_cast<float>(width) / 800.0f;
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                const int diff = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                                 std::abs(a[i + 2] - b[i + 2]);
                if (diff > 24) {
                    // GL rows count from the bottom.
                    const float lx = x / k, ly = (height - 1 - y) / k;
                    box = {std::min(box.x0, lx), std::min(box.y0, ly), std::max(box.x1, lx),
                           std::max(box.y1, ly)};
                }
            }
        }
        return box;
    }
};

// With the wheel on the left the mission gauge (20 wide, 40 from the right
// edge) stands at the right: the round's coins stack beside it, whole and
// clear of the screen's edge.
TEST_F(RoundLayoutTest, CoinStackKeepsClearOfTheGaugeOnTheRight) {
    Open(1024, 768);
    g_Profile.bLeftWheel = true;
    g->LayoutDrivingControls();
    Round(GameMode::Driving);
    g->map.g_iAcquiredCoinForThisStage = 0;
    Draw();
    const std::vector<uint8_t> none = Pixels();
    g->map.g_iAcquiredCoinForThisStage = 6;
    Draw();
    const Box coins = Changed(none, Pixels());
    ASSERT_LE(coins.x0, coins.x1) << "no coins drawn";
    EXPECT_LT(coins.x1, 800.0f - 40.0f - 10.0f - 4.0f) << "under the gauge";
    EXPECT_GT(coins.y0, g->g_fCH - 116.0f + 10.0f) << "under the gauge's label";
}

class SuccessRowsTest : public RoundLayoutTest,
                        public ::testing::WithParamInterface<std::pair<int, int>> {};

// The rows stand above the car the success camera keeps at the screen's
// middle (its roof below 0.09 of the screen's height above the middle): the
// panel changes nothing across the car, on any screen shape.
TEST_P(SuccessRowsTest, RowsLeaveTheCarInSight) {
    Open(GetParam().first, GetParam().second);
    Round(GameMode::MissionSuccess);
    g->result.bNewRecord = true;
    g->g_fModeTime = 2.0f;  // before the panel
    Draw(&CGame::RenderMissionSuccess);
    const std::vector<uint8_t> before = Pixels();
    g->g_fModeTime = 3.0f;
    Draw(&CGame::RenderMissionSuccess);
    const Box panel = Changed(before, Pixels());
    ASSERT_LE(panel.x0, panel.x1);
    // What changed across the car is the cup's picture at the right and the
    // bottom bar, nothing of the rows.
    const std::vector<uint8_t> after = Pixels();
    const float k = static_cast<float>(width) / 800.0f;
    int rowsOverCar = 0;
    for (float y = g->g_fCH - 0.09f * g->g_fSH; y <= g->g_fCH + 40.0f; y += 1.0f) {
        for (float x = 200.0f; x <= 480.0f; x += 2.0f) {
            const size_t i = (static_cast<size_t>(height - 1 - static_cast<int>(y * k)) * width +
                              static_cast<int>(x * k)) *
                             4;
            rowsOverCar += std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) +
                                       std::abs(before[i + 2] - after[i + 2]) >
                                   24
                               ? 1
                               : 0;
        }
    }
    EXPECT_EQ(rowsOverCar, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SuccessRowsTest,
                         ::testing::Values(std::pair{1334, 750}, std::pair{1024, 768},
                                           std::pair{2436, 1125}),
                         [](const auto& p) {
                             return "Screen" + std::to_string(p.param.first) + "x" +
                                    std::to_string(p.param.second);
                         });

// The rows keep their place (SH - 340) where they already stand above the
// car, and rise only as far as the car needs: their last plate ends at 0.4
// of the screen's height.
TEST(SuccessLayout, RowsStandAtSH340UnlessTheCarNeedsThemHigher) {
    struct Case {
        float sh;
        float top;
    };
    const float phone = 800.0f * 750.0f / 1334.0f;
    const float wide = 800.0f * 1125.0f / 2436.0f;
    for (const Case& c : {Case{wide, wide - 340.0f}, Case{phone, 0.4f * phone - 107.0f},
                          Case{600.0f, 133.0f}, Case{300.0f, 15.0f}}) {
        SCOPED_TRACE(c.sh);
        EXPECT_NEAR(roundscreens::SuccessRowsTop(c.sh), c.top, 0.001f);
    }
}

// The reward balloon floats down past the player's name on the online
// result: at the name's height it stands beside the name, not over its end.
TEST_F(RoundLayoutTest, TheBalloonPassesBesideThePlayersName) {
    Open(1024, 768);
    Round(GameMode::OnlineResult);
    g->result.bWon = true;
    g->g_fModeTime = 1.2f;  // names shown, no condition rows yet
    snprintf(g->map.player.cName, sizeof g->map.player.cName, "%s", "Player One");
    g->adBalloon.bLive = false;
    Draw(&CGame::RenderOnlineResult);
    const std::vector<uint8_t> named = Pixels();
    g->map.player.cName[0] = '\0';
    Draw(&CGame::RenderOnlineResult);
    const Box name = Changed(Pixels(), named);
    ASSERT_LE(name.x0, name.x1) << "no name drawn";
    snprintf(g->map.player.cName, sizeof g->map.player.cName, "%s", "Player One");
    g->adBalloon.bLive = true;
    g->adBalloon.fY = 0.5f * (name.y0 + name.y1) / g->g_fSH;
    Draw(&CGame::RenderOnlineResult);
    const Box balloon = Changed(named, Pixels());
    ASSERT_LE(balloon.x0, balloon.x1) << "no balloon drawn";
    EXPECT_GT(balloon.x0, name.x1) << "the balloon over the name";
}

// The driving controls and the values beside them, as boxes in logical
// units at each screen shape and control layout: the wheel's rim keeps off
// the gear lever's slot, the coin stack off the slot, and the pedal under
// the mission gauge off the gauge's foot.
TEST(HudLayout, ControlsKeepOffEachOtherAndTheValues) {
    struct Rect {
        float x0, y0, x1, y1;
        bool Meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    auto around = [](float x, float y, float w, float h) {
        return Rect{x - 0.5f * w, y - 0.5f * h, x + 0.5f * w, y + 0.5f * h};
    };
    for (const auto& [w, h] : {std::pair{1334, 750}, std::pair{1024, 768}, std::pair{2436, 1125}}) {
        for (const bool left : {false, true}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << (left ? " wheel left" : ""));
            DirectGame d;
            g_Profile.bAccelDisabled = true;
            g_Profile.bLeftWheel = left;
            ASSERT_TRUE(d.Start(w, h));
            CGame& g = *d.game;
            const SpriteButton& wheel = d.Button(g.g_spWheelIdx);
            const SpriteButton& gear = d.Button(g.g_spGearIdx);
            const SpriteButton& accel = d.Button(g.g_spAccelIdx);
            const SpriteFrame* hud = g_Resources.hudFrames;
            // The lever's slot is drawn 2 in from the lever's middle, as high
            // as GearSlotAt says; its picture has 2 units of clear edge on
            // each side.
            const roundscreens::GearSlotSpan span = roundscreens::GearSlotAt(gear.fY);
            const Rect slot = {gear.fX - 2.0f - 0.5f * hud[35].w + 2.0f, span.top + 2.0f,
                               gear.fX - 2.0f + 0.5f * hud[35].w - 2.0f, span.bottom - 2.0f};
            // The rim, a circle of the wheel's zoomed height.
            const float r = 0.5f * hud[0].h * g.g_fWheelZoom;
            const float nx = std::clamp(wheel.fX, slot.x0, slot.x1);
            const float ny = std::clamp(wheel.fY, slot.y0, slot.y1);
            EXPECT_GT(std::hypot(nx - wheel.fX, ny - wheel.fY), r) << "the wheel over the lever";
            // The coin stack's lowest coin, at the edge away from the gauge.
            const float coinX = left ? g.g_fSW - 92.0f : 780.0f;
            const Rect coin = around(coinX, g.g_fCH - 10.0f, hud[11].w, hud[11].h);
            EXPECT_FALSE(coin.Meets(slot)) << "the coins over the lever";
            // The gauge beside the wheel, as drawn.
            const float gx = left ? g.g_fSW - 40.0f : 40.0f;
            const Rect gauge =
                around(gx, g.g_fCH - 16.0f - g.GaugeLift(gx), hud[47].w, 0.7f * hud[47].h);
            EXPECT_FALSE(around(accel.fX, accel.fY, hud[1].w, hud[1].h).Meets(gauge))
                << "the accelerator over the gauge";
            EXPECT_GE(g.g_fCH - 116.0f - g.GaugeLift(gx), 9.0f) << "the gauge's label off screen";
        }
    }
}

// The gear lever's slot shows whole, its full height on screen and nothing
// drawn over it: the whole picture (262 high) where it fits below the top
// edge, else the picture without its plain plate (178 high), at every screen
// shape and in every control layout.
class GearSlotTest : public RoundLayoutTest,
                     public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GearSlotTest, TheSlotShowsWhole) {
    Open(GetParam().first, GetParam().second);
    for (const ControlLayout& l : kControlLayouts) {
        SCOPED_TRACE(l.name);
        l.Use();
        g->LayoutDrivingControls();
        Round(GameMode::Driving);
        g->map.g_fSpeed = 20.0f;
        Draw();
        const std::vector<uint8_t> without = Pixels();
        g->map.g_fSpeed = 5.0f;
        Draw();
        const Box slot = Changed(without, Pixels());
        ASSERT_LE(slot.y0, slot.y1) << "no lever drawn";
        const SpriteButton& gear = g_SpriteButtons.buttons[g->g_spGearIdx];
        const float wholeTop = gear.fY - 10.0f - 131.0f;
        const float height = wholeTop >= 0.0f ? 262.0f : 178.0f;
        // Within a unit and a pixel of the picture's transparent edge.
        const float px = 800.0f / static_cast<float>(width);
        EXPECT_NEAR(slot.y1 - slot.y0, height, 2.0f + 2.0f * px);
        EXPECT_GT(slot.y0, 0.0f) << "cut at the top";
        EXPECT_LT(slot.y1, g->g_fSH - px) << "cut at the bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GearSlotTest,
                         ::testing::Values(std::pair{1334, 750}, std::pair{1024, 768},
                                           std::pair{2436, 1125}, std::pair{1920, 1080},
                                           std::pair{1280, 800}),
                         [](const auto& p) {
                             return "Screen" + std::to_string(p.param.first) + "x" +
                                    std::to_string(p.param.second);
                         });

// The money counters of the mission-select, pause and failure screens stay
// clear of the ad banner along the top edge: 320 x 50 points on a phone (a
// point a unit), 728 x 90 on a pad of 1024 points across.
TEST(HudLayout, TheBannerLeavesTheCountersInSight) {
    for (const auto& [w, h] : {std::pair{1334, 750}, std::pair{1024, 768}, std::pair{2436, 1125}}) {
        const bool pad = sys::IsPadShape(w, h);
        const float perPoint = pad ? 800.0f / 1024.0f : 1.0f;
        const float bw = (pad ? 728.0f : 320.0f) * perPoint;
        const float bh = (pad ? 90.0f : 50.0f) * perPoint;
        for (const int mode :
             {GameMode::MissionSelect, GameMode::Paused, GameMode::MissionFailed}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " mode " << mode);
            const float y = MoneyCountersUiY(pad, mode);
            // The plates (146 x 38) at 74 and 726.
            for (const float x : {74.0f, 726.0f}) {
                const bool under = x + 73.0f > 400.0f - 0.5f * bw &&
                                   x - 73.0f < 400.0f + 0.5f * bw && y - 19.0f < bh;
                EXPECT_FALSE(under) << x;
            }
        }
    }
    EXPECT_EQ(MoneyCountersUiY(true, GameMode::MissionSuccess), 33.0f) << "no banner there";
    EXPECT_EQ(MoneyCountersUiY(false, GameMode::Paused), 33.0f);
}

// The podium (the middle 200 of the cup's 212-wide picture) keeps clear of
// either title, and the picture stays left of the Race button (52 wide at
// 768).
TEST_F(RoundLayoutTest, TheCupKeepsClearOfTheTitle) {
    Open(1334, 750);
    const BitmapFont& font = g_Resources.uiFont;
    for (const char* title : {"New Record!", "Mission Success"}) {
        SCOPED_TRACE(title);
        float width = 0.0f;
        for (const char* c = title; *c != 0; ++c) {
            width += font.Advance(static_cast<unsigned char>(*c));
        }
        const float end = 400.0f + (0.5f * width + 2.0f) * 1.2f;
        const float x = roundscreens::SuccessPictureX(font, title);
        EXPECT_GE(x - 100.0f, end + 11.0f);
        EXPECT_LE(x + 106.0f, 768.0f - 26.0f);
    }
}

}  // namespace
