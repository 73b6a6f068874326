#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game/MenuFrame.h"
#include "tests/support/MenuGame.h"

namespace {

struct Pixel {
    int r, g, b;
};

class MenuFrameTest : public ::testing::Test {
protected:
    MenuGame m;
    CGame& g = m.game;

    void SetUp() override { ASSERT_TRUE(m.open) << "no headless GL ES 1"; }
    // The pixel under a logical point of the last frame.
    Pixel At(float x, float y) {
        const float scale = static_cast<float>(m.width) / 800.0f;
        const int px = static_cast<int>(x * scale);
        const int py = m.height - 1 - static_cast<int>(y * scale);
        unsigned char p[4] = {};
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static int Distance(Pixel a, Pixel b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
};

TEST_F(MenuFrameTest, EveryMenuScreenDrawsWithoutAGlError) {
    for (int mode : {GameMode::MainMenu, GameMode::Cargo, GameMode::Store, GameMode::Options}) {
        m.Enter(mode);
        m.Frames(0.3f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << mode;
        // The background covers the screen: no black left at the top corners.
        EXPECT_GT(Distance(At(5, 5), Pixel{0, 0, 0}), 30) << mode;
    }
    m.Enter(GameMode::Store);
    g.OpenDialog(false, DialogNotice::GoldShort, -1, -1);
    m.Frames(0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The current screen's tab stands raised above the strip: its top reaches
// higher than the flat tabs beside it.
TEST_F(MenuFrameTest, TheCurrentTabIsRaised) {
    const float top = g.g_fSH - 55.0f;  // above a flat tab, inside a raised one
    struct Screen {
        int mode;
        float tabX;
    };
    for (const Screen s : {Screen{GameMode::MainMenu, 50}, Screen{GameMode::Cargo, 150},
                           Screen{GameMode::Store, 250}, Screen{GameMode::Options, 350}}) {
        m.Enter(s.mode);
        m.Frame();
        const Pixel raised = At(s.tabX, top);
        // The same spot with another screen shown.
        m.Enter(s.mode == GameMode::MainMenu ? GameMode::Store : GameMode::MainMenu);
        m.Frame();
        EXPECT_GT(Distance(raised, At(s.tabX, top)), 40) << s.mode;
    }
}

// Counters run towards a changed balance only while drawn.
TEST_F(MenuFrameTest, CountersEaseTowardsTheBalanceWhileDrawn) {
    g_Profile.iCoin = 1000;
    g_Profile.iGold = 10;
    m.Enter(GameMode::Store);
    m.Frame();
    EXPECT_EQ(ShownMoney(g.g_fRenderCoin), 1000);
    g_Profile.iCoin = 3000;
    g_Profile.iGold = 0;
    m.Frames(1.0f);
    EXPECT_NEAR(g.g_fRenderCoin, 3000.0 - 2000.0 * 0.133, 20.0);
    EXPECT_NEAR(g.g_fRenderGold, 10.0 * 0.133, 0.2);
    m.Frames(5.0f);
    EXPECT_EQ(ShownMoney(g.g_fRenderCoin), 3000);
    EXPECT_EQ(ShownMoney(g.g_fRenderGold), 0);
}

}  // namespace
