/*
 * Tests how EAGLView passes touch events to the global sprite button table. A fixture with a
 * 1600x900 view holds two active hold buttons. Tests press, move, end and cancel touches on them,
 * and send touches to a view without a framebuffer. TouchSet's capacity is tested on its own.
 */
#include <gtest/gtest.h>

#include "engine/game/SpriteButton.h"
#include "platform/EAGLView.h"
#include "tests/support/HeadlessGL.h"

namespace {

// Two hold controls in the global table the view feeds, restored afterwards.
class EAGLViewTouchTest : public HeadlessGLTest {
protected:
    int Width() const override { return 1600; }
    int Height() const override { return 900; }

    // Copied when the fixture is constructed, before SetUp, and put back in TearDown, so other
    // tests see the table unchanged.
    SpriteButtonList saved = g_SpriteButtons;
    int left = 0;
    int right = 0;

    void SetUp() override {
        HeadlessGLTest::SetUp();
        g_SpriteButtons = SpriteButtonList{};
        for (SpriteButton& b : g_SpriteButtons.buttons) {
            b.iFrame = -1;
        }
        left = g_SpriteButtons.Add(ButtonType::Hold, -1, 100, 300, 40, 40, "");
        right = g_SpriteButtons.Add(ButtonType::Hold, -1, 700, 300, 40, 40, "");
        g_SpriteButtons.Activate(left);
        g_SpriteButtons.Activate(right);
    }
    void TearDown() override { g_SpriteButtons = saved; }
    SpriteButton& B(int i) { return g_SpriteButtons.buttons[i]; }
};

TEST_F(EAGLViewTouchTest, TwoFingersInOneEventMakeTwoCallsInLogicalUnits) {
    // 1600 pixels across: two pixels a logical unit.
    TouchSet both;
    ASSERT_TRUE(both.add(200.0, 600.0));
    ASSERT_TRUE(both.add(1411.0, 619.0));
    gl.view.touchesBegan(both);
    EXPECT_EQ(g_SpriteButtons.touchCount, 2);
    EXPECT_TRUE(B(left).bPressed);
    EXPECT_TRUE(B(right).bPressed);
    // The right touch at (1411, 619) becomes (705.5, 309.5) in logical units. Against the button
    // at (700, 300) that gives offsets 5 and 9, the fractions dropped. The move to (1400, 640)
    // becomes (700, 320), an offset of 20.
    EXPECT_EQ(B(right).iOffsetX, 5);
    EXPECT_EQ(B(right).iOffsetY, 9);

    TouchSet one;
    one.add(1400.0, 640.0);
    gl.view.touchesMoved(one);
    EXPECT_EQ(B(right).iOffsetY, 20);
    // Ending the right finger alone leaves one touch counted and the left button still held.
    gl.view.touchesEnded(one);
    EXPECT_EQ(g_SpriteButtons.touchCount, 1);
    EXPECT_FALSE(B(right).bPressed);
    EXPECT_TRUE(B(left).bPressed);

    TouchSet other;
    other.add(200.0, 600.0);
    // A cancel releases the left button just as an end does.
    gl.view.touchesCancelled(other);
    EXPECT_EQ(g_SpriteButtons.touchCount, 0);
    EXPECT_FALSE(B(left).bPressed);
}

TEST_F(EAGLViewTouchTest, NoTouchReachesTheTableBeforeAFramebufferExists) {
    // This view has no context and no framebuffer, so its touches never reach the table.
    EAGLView fresh;
    TouchSet t;
    t.add(200.0, 600.0);
    fresh.touchesBegan(t);
    EXPECT_EQ(g_SpriteButtons.touchCount, 0);
    EXPECT_FALSE(B(left).bPressed);
}

TEST(TouchSetTest, HoldsAtMostTenTouches) {
    TouchSet t;
    for (int i = 0; i < TouchSet::kMaxTouches; ++i) {
        EXPECT_TRUE(t.add(i, i));
    }
    // The eleventh add fails and the count stays at kMaxTouches.
    EXPECT_FALSE(t.add(1, 1));
    EXPECT_EQ(t.count(), TouchSet::kMaxTouches);
}

}  // namespace
