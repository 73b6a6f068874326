/*
 * Exercises the touch handling of SpriteButtonList, the vector helpers and StageStartFrames.
 * Controls builds a list of a wheel, two hold pedals, a lever and a click button, activates them,
 * and feeds finger positions through TouchBegan, TouchMoved, TouchEnded and TouchCancelled. These
 * calls share the list's touchCount and each record's pressed, clicked, offset and rotation
 * fields. Sizes passed to Add are half extents, and each control also has a grown box 64 units
 * wider on every side, in which a touch can release it. A click is latched only where a touch ends
 * and is read once with ConsumeClick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/game/SpriteButton.h"
#include "engine/game/StageStartFrames.h"

namespace {

// The driving controls of a 1334 x 750 screen with the wheel on the right,
// and the Race button, in a table of their own.
struct Controls {
    SpriteButtonList list{};
    int wheel, accel, brake, gear, race;

    Controls() {
        for (SpriteButton& b : list.buttons) {
            b.iFrame = -1;
        }
        // Because sizes are half extents, the accelerator spans x 94..194 and its grown box spans
        // x 30..258.
        wheel = list.Add(ButtonType::Wheel, -1, 696, 348, 150, 150, "");
        accel = list.Add(ButtonType::Hold, -1, 144, 385, 50, 110, "");
        brake = list.Add(ButtonType::Hold, -1, 40, 407, 52, 66, "");
        gear = list.Add(ButtonType::Lever, -1, 736, 100, 80, 100, "");
        race = list.Add(ButtonType::Click, 29, 768, 414, 60, 48, "");
        for (int i : {wheel, accel, brake, gear, race}) {
            list.Activate(i);
        }
    }
    SpriteButton& operator[](int i) { return list.buttons[i]; }
    // A finger at `degrees` round the wheel (0 up, clockwise), `r` from the hub.
    void WheelPoint(float degrees, float r, float* x, float* y) {
        // 0 degrees points up and screen y grows downwards, so y subtracts the cosine: 90 degrees
        // at radius 30 lands 30 to the right of the hub.
        const float a = degrees * 3.14159265f / 180.0f;
        *x = list.buttons[wheel].fX + r * sinf(a);
        *y = list.buttons[wheel].fY - r * cosf(a);
    }
    // A finger put down or moved to such a point.
    void WheelBegan(float degrees, float r) {
        float x, y;
        WheelPoint(degrees, r, &x, &y);
        list.TouchBegan(x, y);
    }
    void WheelMoved(float degrees, float r) {
        float x, y;
        WheelPoint(degrees, r, &x, &y);
        list.TouchMoved(x, y);
    }
};

TEST(SpriteButtonTouchTest, TwoFingersHoldBothPedalsAndALiftReleasesEveryGrownBoxItHits) {
    Controls c;
    // The brake finger lands outside the accelerator's grown box (x < 30),
    // which a begin in it would release.
    c.list.TouchBegan(144, 385);
    c.list.TouchBegan(20, 407);
    EXPECT_EQ(c.list.touchCount, 2);
    EXPECT_TRUE(c[c.accel].bPressed);
    EXPECT_TRUE(c[c.brake].bPressed);
    // The brake's grown box reaches x 156, so lifting on the accelerator
    // releases both while the other finger is still counted.
    c.list.TouchEnded(144, 385);
    EXPECT_EQ(c.list.touchCount, 1);
    EXPECT_FALSE(c[c.accel].bPressed);
    EXPECT_FALSE(c[c.brake].bPressed);

    // A finger landing on the brake's centre is in the accelerator's grown box.
    c.list.TouchBegan(144, 385);
    // A begin outside a pressed control's box but inside its grown box releases that control.
    c.list.TouchBegan(40, 407);
    EXPECT_FALSE(c[c.accel].bPressed);
    EXPECT_TRUE(c[c.brake].bPressed);
}

TEST(SpriteButtonTouchTest, OnlyTheLastFingerReleasesEverythingWhereverItEnds) {
    Controls c;
    c.list.TouchBegan(144, 385);
    c.list.TouchBegan(736, 100);
    // While other fingers remain, an end away from every grown box releases nothing and only
    // lowers touchCount.
    c.list.TouchEnded(400, 10);
    EXPECT_EQ(c.list.touchCount, 1);
    EXPECT_TRUE(c[c.accel].bPressed);
    EXPECT_TRUE(c[c.gear].bPressed);
    c.list.TouchEnded(400, 10);
    EXPECT_EQ(c.list.touchCount, 0);
    for (const SpriteButton& b : c.list.buttons) {
        EXPECT_FALSE(b.bPressed);
    }
}

// Pressing needs a begin strictly inside the box, so x 708 misses, but an end on the edge still
// latches. A pressed click is drawn 3 to the right, at 771 instead of 768. Ending in the grown box
// or beyond it latches nothing.
TEST(SpriteButtonTouchTest, ClickLatchesByWhereTheTouchEnds) {
    struct Case {
        const char* name;
        float beginX, endX;
        bool pressedAtBegin, clicked;
    };
    // Race: x 708..828, y 366..462.
    const Case cases[] = {
        {"inside", 768, 770, true, true},
        {"begin on the edge is outside", 708, 768, false, true},
        {"end on the edge latches", 768, 708, true, true},
        {"slid off and lifted in the grown box", 768, 700, true, false},
        {"slid off past the grown box", 768, 600, true, false},
        {"begun elsewhere, ended inside", 300, 768, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Controls c;
        c.list.TouchBegan(k.beginX, 414);
        EXPECT_EQ(c[c.race].bPressed, k.pressedAtBegin);
        EXPECT_EQ(c[c.race].fDrawX, k.pressedAtBegin ? 771.0f : 768.0f);
        c.list.TouchMoved(k.endX, 414);
        c.list.TouchEnded(k.endX, 414);
        EXPECT_EQ(c[c.race].bClicked, k.clicked);
        EXPECT_FALSE(c[c.race].bPressed);
        // ConsumeClick returns the latch and clears it, so a second read is false.
        EXPECT_EQ(c.list.ConsumeClick(c.race), k.clicked);
        EXPECT_FALSE(c.list.ConsumeClick(c.race)) << "read once";
    }
}

TEST(SpriteButtonTouchTest, SlidingOffAClickReleasesItAndSlidingOntoAHoldPressesIt) {
    Controls c;
    c.list.TouchBegan(768, 414);
    // Moving to x 700, which is inside only the grown box, releases Race and returns its drawing
    // to 768. Moving back in presses it again with offset 770 - 768 = 2.
    c.list.TouchMoved(700, 414);
    EXPECT_FALSE(c[c.race].bPressed);
    EXPECT_EQ(c[c.race].fDrawX, 768.0f);
    c.list.TouchMoved(770, 420);
    EXPECT_TRUE(c[c.race].bPressed);
    EXPECT_EQ(c[c.race].iOffsetX, 2);

    Controls d;
    d.list.TouchBegan(144, 250);  // above the accelerator, in its grown box
    EXPECT_FALSE(d[d.accel].bPressed);
    // A hold is pressed by sliding onto it, and offsets drop fractions: 150.7 - 144 gives 6 and
    // 390.9 - 385 gives 5.
    d.list.TouchMoved(150.7f, 390.9f);
    EXPECT_TRUE(d[d.accel].bPressed);
    EXPECT_EQ(d[d.accel].iOffsetX, 6);
    EXPECT_EQ(d[d.accel].iOffsetY, 5);
}

TEST(SpriteButtonTouchTest, TheLeverMustBeGrabbedWhereTheTouchBegins) {
    Controls c;
    // The lever spans y 0..200. A finger begun at y 250 never grabs it by moving onto it, though
    // iOffsetX still tracks 740.9 - 736 = 4.
    c.list.TouchBegan(736, 250);  // below the lever, in its grown box
    c.list.TouchMoved(740.9f, 150);
    EXPECT_FALSE(c[c.gear].bPressed);
    EXPECT_EQ(c[c.gear].iOffsetX, 4) << "the offset follows anyway";
    c.list.TouchEnded(740, 150);

    // A begin inside the box grabs the lever and keeps the start offset, with -5.5 and -9.5
    // truncated to -5 and -9. Later moves change only the offset, and moving to y 230, outside the
    // box, lets go.
    c.list.TouchBegan(730.5f, 90.5f);
    EXPECT_TRUE(c[c.gear].bPressed);
    EXPECT_EQ(c[c.gear].iStartX, -5) << "truncated towards zero";
    EXPECT_EQ(c[c.gear].iStartY, -9);
    c.list.TouchMoved(736, 30);
    EXPECT_TRUE(c[c.gear].bPressed);
    EXPECT_EQ(c[c.gear].iOffsetY, -70);
    EXPECT_EQ(c[c.gear].iStartY, -9);
    c.list.TouchMoved(736, 230);
    EXPECT_FALSE(c[c.gear].bPressed);
}

// A begin 5 units from the hub latches a click and presses the wheel, and lifting drops the click.
// A move 30 out also drops it, presses the wheel and sets fDir to the unit vector towards the
// finger, which is (1, 0) at 90 degrees.
TEST(SpriteButtonTouchTest, AHubTapLatchesUntilTheFingerMovesOrLifts) {
    Controls c;
    float x, y;
    c.WheelPoint(0, 5, &x, &y);
    c.list.TouchBegan(x, y);
    EXPECT_TRUE(c[c.wheel].bClicked);
    EXPECT_TRUE(c[c.wheel].bPressed);
    c.list.TouchEnded(x, y);
    EXPECT_FALSE(c[c.wheel].bClicked) << "released before the game read it";

    // Exactly on the hub only latches the click.
    c.list.TouchBegan(696, 348);
    EXPECT_TRUE(c[c.wheel].bClicked);
    EXPECT_FALSE(c[c.wheel].bPressed);
    c.WheelMoved(90, 30);
    EXPECT_FALSE(c[c.wheel].bClicked);
    EXPECT_TRUE(c[c.wheel].bPressed);
    EXPECT_NEAR(c[c.wheel].fDir[0], 1.0f, 1e-5);
    EXPECT_NEAR(c[c.wheel].fDir[1], 0.0f, 1e-5);
}

// Ten-degree steps, each under the per-move limit, add up turn by turn. Past 540 the rotation is
// held there, and turning back from 720 to 710 degrees takes 10 off at once.
TEST(SpriteButtonTouchTest, DraggingRoundTheWheelAddsUpAndStopsAt540) {
    Controls c;
    c.WheelBegan(0, 100);
    for (int step = 1; step <= 36; ++step) {
        c.WheelMoved(step * 10.0f, 100);
    }
    EXPECT_NEAR(c[c.wheel].fRotation, 360.0f, 0.5f);
    for (int step = 37; step <= 72; ++step) {
        c.WheelMoved(step * 10.0f, 100);
    }
    EXPECT_EQ(c[c.wheel].fRotation, 540.0f);
    // Back the other way from the stop at once.
    c.WheelMoved(710, 100);
    // Straight up the bearing jumps by 0.18 between its two halves.
    EXPECT_NEAR(c[c.wheel].fRotation, 530.0f, 0.25f);
}

TEST(SpriteButtonTouchTest, AMoveTurnsAtMost40ButASecondFingerIsNotCut) {
    Controls c;
    c.WheelBegan(0, 100);
    // One move turns the wheel at most 40 degrees each way: 0 to 90 gives 40, and 90 back to 0
    // gives -40.
    c.WheelMoved(90, 100);
    EXPECT_FLOAT_EQ(c[c.wheel].fRotation, 40.0f);
    c.WheelMoved(0, 100);
    EXPECT_FLOAT_EQ(c[c.wheel].fRotation, 0.0f);

    // A second finger a quarter turn back adds the whole angle, 90.046 - 179.914.
    c.WheelBegan(270, 100);
    EXPECT_NEAR(c[c.wheel].fRotation, -89.868f, 0.01f);
    EXPECT_EQ(c.list.touchCount, 2);

    // Beyond 180 units nothing turns.
    c.WheelMoved(0, 185);
    EXPECT_NEAR(c[c.wheel].fRotation, -89.868f, 0.01f);
}

// Show sets bShown without activating, so a shown but deactivated Race takes no click. Hide leaves
// the wheel's rotation, while DeactivateAll and HideAll both recentre it. DeactivateAll keeps the
// shown flags, and HideAll clears them.
TEST(SpriteButtonTouchTest, ShowLeavesADeactivatedControlDeadAndHideAllRecentresTheWheel) {
    Controls c;
    c.list.Deactivate(c.race);
    c.list.Show(c.race);
    EXPECT_TRUE(c[c.race].bShown);
    EXPECT_FALSE(c[c.race].bActive);
    c.list.TouchBegan(768, 414);
    c.list.TouchEnded(768, 414);
    EXPECT_FALSE(c[c.race].bClicked);

    c.list.Activate(c.race);
    EXPECT_TRUE(c[c.race].bActive);
    c[c.wheel].fRotation = 100;
    c.list.Hide(c.wheel);
    EXPECT_EQ(c[c.wheel].fRotation, 100.0f);
    c.list.DeactivateAll();
    EXPECT_EQ(c[c.wheel].fRotation, 0.0f);
    EXPECT_TRUE(c[c.race].bShown);
    EXPECT_FALSE(c[c.race].bActive);
    c[c.wheel].fRotation = 100;
    c.list.HideAll();
    EXPECT_EQ(c[c.wheel].fRotation, 0.0f);
    EXPECT_FALSE(c[c.race].bShown);
}

// Cancelling lowers touchCount and releases Race without latching a click, restoring its draw x,
// while the other finger's accelerator stays pressed.
TEST(SpriteButtonTouchTest, ACancelledTouchReleasesWithoutAClick) {
    Controls c;
    c.list.TouchBegan(768, 414);
    c.list.TouchBegan(144, 385);
    c.list.TouchCancelled(768, 414);
    EXPECT_EQ(c.list.touchCount, 1);
    EXPECT_FALSE(c[c.race].bPressed);
    EXPECT_FALSE(c[c.race].bClicked);
    EXPECT_EQ(c[c.race].fDrawX, 768.0f);
    EXPECT_TRUE(c[c.accel].bPressed);
    // The last finger cancelled away from every control still releases all.
    c.list.TouchCancelled(400, 10);
    EXPECT_EQ(c.list.touchCount, 0);
    EXPECT_FALSE(c[c.accel].bPressed);

    // A hub tap taken away sounds nothing either.
    c.list.TouchBegan(700, 350);
    c.list.TouchCancelled(700, 350);
    EXPECT_FALSE(c[c.wheel].bClicked);
    EXPECT_EQ(c.list.touchCount, 0);
}

// Add takes records in index order, including record 3 with its leftover pressed flag, and returns
// -1 once all kSpriteButtonCount records are taken. It cuts a 63-character name to 31, starts
// fDrawY at the given y and leaves new records inactive.
TEST(SpriteButtonTouchTest, AddTakesFreeRecordsUntilTheTableIsFull) {
    SpriteButtonList list{};
    list.buttons[3].bPressed = true;
    char longName[64];
    memset(longName, 'n', sizeof longName - 1);
    longName[63] = 0;
    for (int i = 0; i < kSpriteButtonCount; ++i) {
        ASSERT_EQ(list.Add(ButtonType::Click, 5, 10, 20, 3, 4, longName), i);
    }
    EXPECT_EQ(list.Add(ButtonType::Click, 5, 10, 20, 3, 4, ""), -1);
    EXPECT_EQ(strlen(list.buttons[0].cName), 31u);
    EXPECT_TRUE(list.buttons[3].bPressed) << "Add leaves the pressed flag";
    EXPECT_FALSE(list.buttons[3].bActive);
    EXPECT_EQ(list.buttons[0].fDrawY, 20.0f);
}

TEST(SpriteButtonTouchTest, TheGlobalTableStartsFreeWithoutFrames) {
    // Nothing in this program adds controls before this test runs first in
    // its own process; records it finds free must have no frame.
    for (const SpriteButton& b : g_SpriteButtons.buttons) {
        if (b.iType == ButtonType::Free) {
            EXPECT_EQ(b.iFrame, -1);
            EXPECT_FALSE(b.bActive || b.bShown || b.bPressed || b.bClicked);
        }
    }
}

// GetVecAngle gives the bearing from the first point to the second in degrees, starting at +y and
// turning towards -x. (-10, 0) gives about 90 and (10, 0) about 270, each a few hundredths off a
// whole value, and a zero vector gives 0.
TEST(SpriteButtonTouchTest, VectorAngles) {
    const float o[2] = {0, 0};
    struct Case {
        float x, y, degrees;
    };
    const Case cases[] = {{0, 0, 0},          {0, 10, 359.994f}, {-10, 0, 90.046f},
                          {0, -10, 179.914f}, {10, 0, 269.954f}, {10, 10, 314.977f}};
    for (const Case& k : cases) {
        const float to[2] = {k.x, k.y};
        EXPECT_NEAR(GetVecAngle(o, to), k.degrees, 0.002f) << k.x << ", " << k.y;
    }
    float v[2] = {3, 4};
    EXPECT_FLOAT_EQ(GetVecLength(v), 5.0f);
    NormalizeVec(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    float d[2];
    SubtractVec(d, v, o);
    CopyVec(v, d);
    EXPECT_FLOAT_EQ(v[1], 0.8f);
}

// StageStartFrames fills three frame numbers for time t: a 66 and then a 65 step along the three
// slots over the first quarter second, and all three rest at 67 until 2.5. The values seen at 0
// and 0.1 appear again at 2.5 and 2.6.
TEST(SpriteButtonTouchTest, StageStartArrowsByPhase) {
    struct Case {
        float t;
        int32_t a, b, c;
    };
    const Case cases[] = {{0.0f, 66, 67, 67},  {0.1f, 65, 66, 67}, {0.17f, 67, 65, 66},
                          {0.25f, 67, 67, 65}, {0.4f, 67, 67, 67}, {2.4f, 67, 67, 67},
                          {2.5f, 66, 67, 67},  {2.6f, 65, 66, 67}};
    for (const Case& k : cases) {
        int32_t f[3];
        StageStartFrames(k.t, f);
        EXPECT_EQ(f[0], k.a) << k.t;
        EXPECT_EQ(f[1], k.b) << k.t;
        EXPECT_EQ(f[2], k.c) << k.t;
    }
}

}  // namespace
