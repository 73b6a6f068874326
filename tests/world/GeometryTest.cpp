/*
 * Pins the conventions of the small geometry types: Direction's mapping from index to axis and its
 * wrapping, Vector2's rotation and arithmetic, and g_Collision's overlap tests. Rectangles that
 * only touch at an edge or corner count as overlapping. The circle-against-rectangle test is
 * strict and treats the rectangle's corners as rounded.
 */
#include <gtest/gtest.h>

#include "engine/world/CollisionTester.h"
#include "engine/world/Direction.h"
#include "engine/world/Geometry.h"

TEST(Direction, DefaultIsEastWithIndexOne) {
    Direction d;
    EXPECT_EQ(1, d.x);
    EXPECT_EQ(0, d.y);
    EXPECT_EQ(1, d.GetAngleIndex());
}

// Index 0 is −y, 1 is +x, 2 is +y and 3 is −x. Set reduces any index, negative ones too, into
// 0..3, so −1 gives 3 and −4 gives 0.
TEST(Direction, SetWrapsIndexAndRoundTrips) {
    struct {
        int index, x, y, angleIndex;
    } cases[] = {
        {0, 0, -1, 0}, {1, 1, 0, 1}, {2, 0, 1, 2},   {3, -1, 0, 3},
        {4, 0, -1, 0}, {5, 1, 0, 1}, {-1, -1, 0, 3}, {-4, 0, -1, 0},
    };
    for (const auto& c : cases) {
        Direction d;
        d.Set(c.index);
        EXPECT_EQ(c.x, d.x) << c.index;
        EXPECT_EQ(c.y, d.y) << c.index;
        EXPECT_EQ(c.angleIndex, d.GetAngleIndex()) << c.index;
    }
}

// GetAngleIndex looks at y before x, so a diagonal takes the index of its y side. A zero vector
// falls through to 1.
TEST(Direction, AngleIndexTestsYFirst) {
    Direction d;
    d.x = 0;
    d.y = 0;
    EXPECT_EQ(1, d.GetAngleIndex());
    d.x = -1;
    d.y = 1;
    EXPECT_EQ(2, d.GetAngleIndex());
    d.x = 1;
    d.y = -1;
    EXPECT_EQ(0, d.GetAngleIndex());
}

// The sum is reduced to a non-negative result: 0 + 7 = 7 gives 3, and 2 − 6 = −4 gives 0.
TEST(Direction, TurnedIndexIsATrueModulo) {
    struct {
        int from, turn, expected;
    } cases[] = {{3, 1, 0}, {0, -1, 3}, {1, 2, 3}, {0, 7, 3}, {2, -6, 0}, {1, 0, 1}};
    for (const auto& c : cases) {
        Direction d;
        d.Set(c.from);
        EXPECT_EQ(c.expected, d.GetTurnedIndex(c.turn)) << c.from << " + " << c.turn;
    }
}

// Angles are in degrees, and a positive turn goes from +x towards +y.
TEST(Vector2, RotateTurnsCounterClockwiseInMathAxes) {
    Vector2 v(1.0f, 0.0f);
    v.Rotate(90.0f);
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(1.0f, v.y, 1e-6f);
    // Set returns the vector, so Rotate can be chained onto it.
    v.Set(1.0f, 0.0f).Rotate(-90.0f);
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(-1.0f, v.y, 1e-6f);
}

TEST(Vector2, ArithmeticHelpers) {
    Vector2 v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(5.0f, v.Length());
    EXPECT_FLOAT_EQ(25.0f, v.DistanceSquared(0.0f, 0.0f));
    // (3, 4) + 0.5·(1, −2) = (3.5, 3). Doubled and shifted by −7 on x, it becomes (0, 6), which
    // normalizes to (0, 1).
    v.AddScaled(Vector2(1.0f, -2.0f), 0.5f);
    EXPECT_FLOAT_EQ(3.5f, v.x);
    EXPECT_FLOAT_EQ(3.0f, v.y);
    v.Scale(2.0f);
    v.Add(Vector2(-7.0f, 0.0f));
    EXPECT_FLOAT_EQ(0.0f, v.x);
    EXPECT_FLOAT_EQ(6.0f, v.y);
    v.Normalize();
    EXPECT_FLOAT_EQ(1.0f, v.y);
}

namespace {
// These build shapes from a centre and half sizes, so table rows can hold them inline.
RectangleC Rect(float cx, float cy, float hw, float hh) {
    RectangleC r;
    r.Set(cx, cy, hw, hh);
    return r;
}
Circle Circ(float x, float y, float radius) {
    Circle c;
    c.Set(x, y, radius);
    return c;
}
}  // namespace

TEST(Collision, RectanglesTouchingOverlapAndApartDoNot) {
    RectangleC a = Rect(0, 0, 1, 1);
    struct {
        RectangleC b;
        bool overlap;
        const char* what;
    } cases[] = {
        {Rect(2, 0, 1, 1), true, "share right edge"},
        {Rect(-2, 0, 1, 1), true, "share left edge"},
        {Rect(0, 2, 1, 1), true, "share top edge"},
        {Rect(2, 2, 1, 1), true, "share a corner"},
        {Rect(2.001f, 0, 1, 1), false, "0.001 m right"},
        {Rect(0, -2.001f, 1, 1), false, "0.001 m below"},
        {Rect(0, 0, 0.1f, 0.1f), true, "inside"},
        {Rect(0, 0, 5, 5), true, "around"},
    };
    // Each case is tried both ways round, so the result must not depend on argument order. Rect(2,
    // 0, 1, 1) shares the edge x = 1 with a and counts; at 2.001 a 1 mm gap remains and it does
    // not.
    for (const auto& c : cases) {
        EXPECT_EQ(c.overlap, g_Collision.RectsOverlap(a, c.b)) << c.what;
        EXPECT_EQ(c.overlap, g_Collision.RectsOverlap(c.b, a)) << c.what << " (swapped)";
    }
}

TEST(Collision, CircleTestIsStrict) {
    // r spans x −2..2 and y −1..1. A circle at (2.8, 1.8) is 1.131 m from the corner (2, 1), so a
    // radius of 1 misses. A circle at (2.5, 1.5) is 0.707 m from that corner and overlaps.
    // Touching at one point does not count, and radius 0 never overlaps, even inside.
    RectangleC r = Rect(0, 0, 2, 1);
    struct {
        Circle c;
        bool overlap;
        const char* what;
    } cases[] = {
        {Circ(3, 0, 1), false, "touches the right side at one point"},
        {Circ(0, 2, 1), false, "touches the top side at one point"},
        {Circ(2.99f, 0, 1), true, "just inside the right side"},
        {Circ(0, 0, 0), false, "radius 0 at the centre"},
        {Circ(1, 0.5f, 0), false, "radius 0 inside"},
        {Circ(0, 0, 0.01f), true, "tiny circle at the centre"},
        {Circ(2.8f, 1.8f, 1), false, "near the corner but outside the rounded corner"},
        {Circ(2.5f, 1.5f, 1), true, "across the corner"},
        {Circ(10, 0, 1), false, "far away"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.overlap, g_Collision.CircleOverlapsRect(c.c, r)) << c.what;
    }
}
