/*
 * Tests for SCar covering several behaviours: its default state, and Place copying a model's entry
 * from g_CarSpecs while laying out the four collision circles and the danger circle around a given
 * centre. They also cover GridCell rounding, SetType swapping model data in place, Reset, and
 * IsOffRoad against road corridors and junction diamonds. The spec table is filled once per suite
 * before any test reads it, and each test works on a fresh car. Most expected values are computed
 * from the spec entries rather than written as literals, so only the pinned cells and coordinates
 * tie the tests to one layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/world/CarSpecs.h"
#include "engine/world/SCar.h"

namespace {

class SCarTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every g_CarSpecs[...] lookup below sees a
    // filled table.
    static void SetUpTestSuite() { g_CarSpecs.Init(); }

    // gtest builds a new fixture object for each test, so fields set by one test never reach the
    // next.
    SCar car;
};

// A rounded factor used to rebuild the expected forward vector, which is one reason positions are
// compared within 1e-3 rather than exactly.
constexpr float kDegToRad = 0.01745329f;

}  // namespace

TEST_F(SCarTest, FreshCarIsZeroWithDefaultEye) {
    EXPECT_FLOAT_EQ(1.1f, car.m_eye);
    EXPECT_FLOAT_EQ(1.2f, car.m_eyeheight);
    EXPECT_EQ(0, car.m_type);
    EXPECT_EQ(0.0f, car.v.x);
    EXPECT_EQ(0.0f, car.circleDanger.radius);
    EXPECT_EQ('\0', car.cName[0]);
}

// At heading 180 the forward vector (sin h, -cos h) is (0, 1). The pivot m_x/m_y is therefore
// unchanged in x and lies pitch below the centre in y, while m_cx/m_cy keep the given point.
TEST_F(SCarTest, PlaceCopiesTheModelAndPutsThePivotBehindTheCentre) {
    car.bBrake = true;
    car.fAngluarDistance = 77.0f;
    car.Place(0, 1964.8f, 2830.0f, 180.0f);

    const CarSpec& spec = g_CarSpecs[0];
    // The cell is the centre over 140, rounded: 1964.8 / 140 ≈ 14.03 gives 14, and 2830 / 140 ≈
    // 20.2 gives 20.
    EXPECT_EQ(14, car.g_iCX);
    EXPECT_EQ(20, car.g_iCY);
    EXPECT_FLOAT_EQ(1964.8f, car.m_cx);
    EXPECT_FLOAT_EQ(2830.0f, car.m_cy);
    EXPECT_FLOAT_EQ(180.0f, car.m_CarAngle);
    EXPECT_NEAR(1964.8f, car.m_x, 1e-3f);
    EXPECT_NEAR(2830.0f - spec.pitch, car.m_y, 1e-3f);
    EXPECT_FALSE(car.bBrake);
    EXPECT_EQ(0, car.m_type);
    EXPECT_EQ(spec.texture, car.m_iTex);
    EXPECT_FLOAT_EQ(spec.pitch, car.m_pitch);
    EXPECT_FLOAT_EQ(spec.wheelFactor, car.m_WheelFactor);
    EXPECT_FLOAT_EQ(spec.eye, car.m_eye);
    EXPECT_FLOAT_EQ(spec.eyeHeight, car.m_eyeheight);
    EXPECT_FLOAT_EQ(spec.halfWidth, car.m_fHalfWidth);
    EXPECT_FLOAT_EQ(spec.wheelHeight, car.fWheelHeight);
    EXPECT_FLOAT_EQ(spec.wheelFront, car.fWheelFront);
    EXPECT_FLOAT_EQ(spec.wheelBack, car.fWheelBack);
    EXPECT_FLOAT_EQ(spec.wheelWidthRatio, car.fWheelWidthRatio);
    EXPECT_FLOAT_EQ(0.0f, car.fAngluarDistance);
    // Placing resets wheel rotation distance to 0 and sets angular velocity to 50 over the model's
    // wheel height.
    EXPECT_FLOAT_EQ(50.0f / spec.wheelHeight, car.fAngluarVelocity);
    EXPECT_NEAR(1964.8f, car.circleCur[0].center.x, 1e-3f);
    EXPECT_NEAR(2830.0f, car.circleCur[0].center.y, 1e-3f);
}

TEST_F(SCarTest, CirclesSitOnTheCarAtEveryHeading) {
    // Circles 0, 1 and the danger circle on the centre; 2 at the nose end,
    // 3 at the tail end, each (half length - half width) from the centre.
    for (int model : {0, 22, kTruckCar}) {
        const CarSpec& spec = g_CarSpecs[model];
        const float hl = spec.halfLength;
        const float hw = spec.halfWidth;
        for (float heading : {0.0f, 45.0f, 90.0f, 180.0f, 270.0f, 333.0f}) {
            // An arbitrary centre, (983, 370), chosen clear of cell boundaries.
            const float cx = 140.0f * 7.0f + 3.0f;
            const float cy = 140.0f * 3.0f - 50.0f;
            car.Place(model, cx, cy, heading);
            const float fx = sinf(heading * kDegToRad);
            const float fy = -cosf(heading * kDegToRad);
            SCOPED_TRACE(testing::Message() << "model " << model << " heading " << heading);

            EXPECT_NEAR(cx - spec.pitch * fx, car.m_x, 1e-3f);
            EXPECT_NEAR(cy - spec.pitch * fy, car.m_y, 1e-3f);
            // Signed offset of each circle along the forward vector: circle 2 lies hl - hw ahead
            // and circle 3 the same distance behind.
            const float along[4] = {0.0f, 0.0f, hl - hw, hw - hl};
            // Circle 0 bounds the whole car with the half-diagonal sqrt(hl² + hw²), and the others
            // use the half width. For example, hl 2.3 and hw 0.9 give about 2.47 for circle 0 and
            // end circles at ±1.4 from the centre.
            const float radius[4] = {sqrtf(hl * hl + hw * hw), hw, hw, hw};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(cx + along[i] * fx, car.circleCur[i].center.x, 1e-3f) << i;
                EXPECT_NEAR(cy + along[i] * fy, car.circleCur[i].center.y, 1e-3f) << i;
                EXPECT_FLOAT_EQ(radius[i], car.circleCur[i].radius) << i;
            }
            EXPECT_NEAR(cx, car.circleDanger.center.x, 1e-3f);
            EXPECT_NEAR(cy, car.circleDanger.center.y, 1e-3f);
            // The danger circle keeps radius 2.5 whatever the model.
            EXPECT_FLOAT_EQ(2.5f, car.circleDanger.radius);
            // The nose circle's far edge is exactly the nose.
            const float noseReach = along[2] + radius[2];
            // (hl - hw) + hw = hl, so the nose circle touches the front of the car exactly, which
            // is why this check uses a tight tolerance.
            EXPECT_NEAR(hl, noseReach, 1e-5f);
        }
    }
}

// The coordinate is divided by the 140-unit cell and halves round away from zero. For example, 70
// → 1, -70 → -1, 69.9 → 0, 210 (1.5) → 2 and 2830 (≈20.2) → 20.
TEST_F(SCarTest, GridCellRoundsHalvesAwayFromZero) {
    struct {
        float coordinate;
        int cell;
    } cases[] = {{70.0f, 1},  {-70.0f, -1},  {69.9f, 0},    {-69.9f, 0},
                 {210.0f, 2}, {-210.0f, -2}, {2830.0f, 20}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, GridCell(c.coordinate)) << c.coordinate;

    // Place derives g_iCX/g_iCY with the same rounding, negative coordinates included.
    car.Place(0, -70.0f, 70.0f, 0.0f);
    EXPECT_EQ(-1, car.g_iCX);
    EXPECT_EQ(1, car.g_iCY);
}

// SetType replaces the model-dependent fields and zeroes the wheel rotation distance. It leaves
// position, heading, brake, half width and the collision circles exactly as Place set them.
TEST_F(SCarTest, SetTypeChangesTheModelOnly) {
    car.Place(0, 1964.8f, 2830.0f, 180.0f);
    car.bBrake = true;
    car.fAngluarDistance = 30.0f;
    // A copy taken by value, so fields can be compared after SetType.
    const SCar before = car;

    car.SetType(22);  // a longer, wider model
    const CarSpec& spec = g_CarSpecs[22];
    EXPECT_EQ(22, car.m_type);
    EXPECT_EQ(spec.texture, car.m_iTex);
    EXPECT_FLOAT_EQ(spec.pitch, car.m_pitch);
    EXPECT_FLOAT_EQ(spec.wheelFactor, car.m_WheelFactor);
    EXPECT_FLOAT_EQ(spec.eye, car.m_eye);
    EXPECT_FLOAT_EQ(spec.eyeHeight, car.m_eyeheight);
    EXPECT_FLOAT_EQ(spec.wheelHeight, car.fWheelHeight);
    EXPECT_FLOAT_EQ(50.0f / spec.wheelHeight, car.fAngluarVelocity);
    EXPECT_FLOAT_EQ(0.0f, car.fAngluarDistance);

    EXPECT_TRUE(car.bBrake);
    EXPECT_EQ(before.m_cx, car.m_cx);
    EXPECT_EQ(before.m_y, car.m_y);
    EXPECT_EQ(before.m_CarAngle, car.m_CarAngle);
    // The half width stays at model 0's value even though model 22 is wider, and the circle sizes
    // below stay those of the old model.
    EXPECT_EQ(before.m_fHalfWidth, car.m_fHalfWidth);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(before.circleOrg[i].radius, car.circleOrg[i].radius);
        EXPECT_EQ(before.circleCur[i].center.y, car.circleCur[i].center.y);
    }
}

// Reset zeroes heading, wheel angle and all four circles, but circleDanger keeps the centre and
// radius that Place gave it.
TEST_F(SCarTest, ResetClearsHeadingWheelAndCirclesButNotTheDangerCircle) {
    car.Place(3, 500.0f, 600.0f, 90.0f);
    car.m_WheelAngle = 12.0f;
    const Circle danger = car.circleDanger;
    car.Reset();
    EXPECT_EQ(0.0f, car.m_CarAngle);
    EXPECT_EQ(0.0f, car.m_WheelAngle);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0.0f, car.circleOrg[i].radius);
        EXPECT_EQ(0.0f, car.circleCur[i].center.x);
        EXPECT_EQ(0.0f, car.circleCur[i].center.y);
        EXPECT_EQ(0.0f, car.circleCur[i].radius);
    }
    EXPECT_EQ(danger.center.x, car.circleDanger.center.x);
    EXPECT_EQ(danger.radius, car.circleDanger.radius);
}

TEST_F(SCarTest, OffRoadAtCorridorEdgesAndInTheJunctionDiamond) {
    // Junction (14, 20) at (1960, 2800); the corridors are 1950..1970 in x and
    // 2790..2810 in y.
    struct Case {
        const char* what;
        Circle c0, c1, c2, c3;
        bool offRoad;
    };
    auto C = [](float x, float y, float r) {
        Circle c;
        c.Set(x, y, r);
        return c;
    };
    // A small circle far from any road, used as filler for circles that must not help keep the car
    // on the road.
    const Circle far = C(3000.0f, 3000.0f, 0.5f);
    const Case cases[] = {
        {"bounding circle inside the road along y", C(1965.0f, 2870.0f, 1.8f), far, far, far,
         false},
        {"bounding circle inside the road along x", C(1890.0f, 2805.0f, 1.8f), far, far, far,
         false},
        {"bounding circle over the edge, inner circles inside", C(1968.5f, 2870.0f, 1.8f),
         C(1968.5f, 2870.0f, 0.5f), C(1968.5f, 2871.0f, 0.5f), C(1968.5f, 2869.0f, 0.5f), false},
        {"a circle exactly on the edge is outside", C(1968.5f, 2870.0f, 1.8f),
         C(1968.5f, 2870.0f, 0.5f), C(1969.5f, 2871.0f, 0.5f), C(1968.5f, 2869.0f, 0.5f), true},
        {"the tail over the far edge", C(1951.0f, 2870.0f, 1.8f), C(1951.0f, 2870.0f, 0.5f),
         C(1951.0f, 2871.0f, 0.5f), C(1950.2f, 2869.0f, 0.5f), true},
        {"cutting the corner inside the diamond", C(1969.0f, 2809.0f, 1.8f),
         C(1969.6f, 2809.6f, 0.5f), C(1969.6f, 2809.6f, 0.5f), C(1969.0f, 2805.0f, 0.5f), false},
        {"just beyond the diamond", C(1969.0f, 2809.0f, 1.8f), C(1969.6f, 2809.6f, 0.5f),
         C(1969.8f, 2809.8f, 0.5f), C(1969.0f, 2805.0f, 0.5f), true},
    };
    for (const Case& c : cases) {
        // Set on every pass because Place is never called here to derive the cell.
        car.g_iCX = 14;
        car.g_iCY = 20;
        car.circleCur[0] = c.c0;
        car.circleCur[1] = c.c1;
        car.circleCur[2] = c.c2;
        car.circleCur[3] = c.c3;
        EXPECT_EQ(c.offRoad, car.IsOffRoad()) << c.what;
    }
}

// End to end: Place builds the circles and IsOffRoad judges them. With the same heading 180,
// moving the centre from x 1969.0 to 1969.6 tips the car from on the road to off it.
TEST_F(SCarTest, PlacedCarIsOnTheRoadInItsLaneAndOffItBeyond) {
    struct {
        float x, y, heading;
        bool offRoad;
    } cases[] = {
        {1964.8f, 2830.0f, 180.0f, false},  // middle lane
        {1969.0f, 2870.0f, 180.0f, false},  // outer edge, wheels still on
        {1969.6f, 2870.0f, 180.0f, true},   // over it
        {1950.5f, 2870.0f, 0.0f, true},     // over the other edge
        {2030.0f, 2804.0f, 90.0f, false},   // the cross road
        {1966.0f, 2806.0f, 135.0f, false},  // across the crossing
        {2030.0f, 2880.0f, 180.0f, true},   // inside a block
    };
    for (const auto& c : cases) {
        car.Place(0, c.x, c.y, c.heading);
        EXPECT_EQ(c.offRoad, car.IsOffRoad()) << c.x << ", " << c.y;
    }
}
