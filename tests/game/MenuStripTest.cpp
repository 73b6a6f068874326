#include <gtest/gtest.h>

#include "engine/game/MenuFrameStrip.h"
#include "tests/support/MenuGame.h"

namespace {

class MenuStripTest : public ::testing::Test {
protected:
    MenuGame m;
    CGame& g = m.game;
};

// A release within 9 units of the touch point is a tap; 10 or more only
// moves the strip, by the distance dragged and what the fling adds.
TEST_F(MenuStripTest, ADragThatMovesTheStripIsNotATap) {
    struct Case {
        float dx;
        bool tap;
    };
    for (const Case c : {Case{0, true}, Case{9, true}, Case{-9, true}, Case{10, false},
                         Case{-10, false}, Case{-60, false}}) {
        g_Profile.iGold = 100;
        m.Enter(GameMode::Store);
        g.tabStore.fScroll = 0.0f;
        // Offer 1 stands at x 210 with the strip at 0.
        m.Drag(210.0f, m.StripY(), c.dx, 3);
        EXPECT_EQ(g.g_iGameMode == GameMode::Dialog, c.tap) << c.dx;
        if (c.tap) {
            EXPECT_EQ(g.dialog.iInfo2, 5) << c.dx;
        } else {
            // Moving the finger left pulls the strip left.
            if (c.dx < 0) {
                EXPECT_GE(g.tabStore.fScroll, -c.dx) << c.dx;
            } else {
                EXPECT_LE(g.tabStore.fScroll, -c.dx) << c.dx;
            }
        }
        m.Enter(GameMode::Store);
    }
}

TEST_F(MenuStripTest, AFlungStripCoastsAndSlowsWithinItsRange) {
    m.Enter(GameMode::Options);
    const float start = g.tabOption.fScroll;
    // Quick strokes to the left: the strip keeps going after the release.
    m.Drag(600.0f, m.StripY(), -120.0f, 4);
    const float released = g.tabOption.fScroll;
    EXPECT_GT(released, start + 100.0f);
    EXPECT_LT(g.g_fFling, -100.0f);
    m.Frames(0.2f);
    EXPECT_GT(g.tabOption.fScroll, released);
    m.Frames(5.0f);
    EXPECT_EQ(g.g_fFling, 0.0f);
    const float rest = g.tabOption.fScroll;
    m.Frames(0.5f);
    EXPECT_EQ(g.tabOption.fScroll, rest);
    EXPECT_LE(rest, 360.0f);

    // However hard it is flung it stays within its ends.
    for (int i = 0; i < 6; ++i) {
        m.Drag(700.0f, m.StripY(), -300.0f, 2);
    }
    m.Frames(3.0f);
    EXPECT_EQ(g.tabOption.fScroll, 360.0f);
    for (int i = 0; i < 8; ++i) {
        m.Drag(100.0f, m.StripY(), 300.0f, 2);
    }
    m.Frames(3.0f);
    EXPECT_EQ(g.tabOption.fScroll, -130.0f);
}

TEST_F(MenuStripTest, TheStripFollowsTheFingerWhileHeld) {
    m.Enter(GameMode::Cargo);
    const float start = g.tabCargo.fScroll;
    g_SpriteButtons.TouchBegan(500.0f, m.StripY());
    m.Frame();
    g_SpriteButtons.TouchMoved(460.0f, m.StripY());
    m.Frame();
    EXPECT_EQ(g.tabCargo.fDrag, 40.0f);
    EXPECT_EQ(g.tabCargo.fScroll, start);
    g_SpriteButtons.TouchEnded(460.0f, m.StripY());
    m.Frame();
    EXPECT_EQ(g.tabCargo.fDrag, 0.0f);
    EXPECT_GE(g.tabCargo.fScroll, start + 40.0f);
    EXPECT_EQ(g.g_iGameMode, GameMode::Cargo);
}

TEST(MenuStripPanels, PanelUnderAStripPosition) {
    // Panel k is centred on 210 k - 400 and reaches 105 either side.
    EXPECT_EQ(menustrip::PanelAt(-400), 0);
    EXPECT_EQ(menustrip::PanelAt(-505), 0);
    EXPECT_EQ(menustrip::PanelAt(-506), -1);
    EXPECT_EQ(menustrip::PanelAt(650), 5);
    EXPECT_EQ(menustrip::PanelAt(754), 5);
    EXPECT_EQ(menustrip::PanelAt(755), 6);
    EXPECT_LT(menustrip::PanelAt(-2000), 0);
    EXPECT_EQ(menustrip::DecayFling(100.0f), 0.0f);
    EXPECT_EQ(menustrip::DecayFling(-200.0f), -190.0f);
}

}  // namespace
