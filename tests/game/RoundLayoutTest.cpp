// Where the round screens put what the player reads, at the screen shapes
// where the plain placement would hide it: the coin stack beside the mission
// gauge, the success rows above the car and the cup's picture beside the
// title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/game/RoundScreens.h"
#include "engine/graphics/GameResources.h"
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

// On a 4:3 screen the rows stand where a 16:9 phone has them, above the car
// the success camera keeps at the screen's middle: the panel changes nothing
// across the middle of the screen.
TEST_F(RoundLayoutTest, SuccessRowsLeaveTheCarInSightOnATablet) {
    Open(1024, 768);
    Round(GameMode::MissionSuccess);
    g->result.bNewRecord = true;
    g->g_fModeTime = 2.0f;  // before the panel
    Draw(&CGame::RenderMissionSuccess);
    const std::vector<uint8_t> before = Pixels();
    g->g_fModeTime = 3.0f;
    Draw(&CGame::RenderMissionSuccess);
    const Box panel = Changed(before, Pixels());
    ASSERT_LE(panel.x0, panel.x1);
    // What changed across the car's middle is the cup's picture at the right
    // and the bottom bar, nothing of the rows.
    const std::vector<uint8_t> after = Pixels();
    const float k = static_cast<float>(width) / 800.0f;
    int rowsOverCar = 0;
    for (float y = g->g_fCH - 60.0f; y <= g->g_fCH + 40.0f; y += 2.0f) {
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
    EXPECT_FLOAT_EQ(roundscreens::SuccessRowsTop(g->g_fSH), 110.0f);
}

// The rows keep their place where they already stand above the car.
TEST(SuccessLayout, RowsStaySH340FromTheBottomOnPhones) {
    EXPECT_FLOAT_EQ(roundscreens::SuccessRowsTop(800.0f * 750.0f / 1334.0f),
                    800.0f * 750.0f / 1334.0f - 340.0f);
    EXPECT_FLOAT_EQ(roundscreens::SuccessRowsTop(800.0f * 1125.0f / 2436.0f),
                    800.0f * 1125.0f / 2436.0f - 340.0f);
    EXPECT_FLOAT_EQ(roundscreens::SuccessRowsTop(300.0f), 15.0f);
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
