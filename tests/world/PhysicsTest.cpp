/*
 * Drives CMap::StepPhysics by hand from a hand-built round start. It checks the player's motion,
 * fuel use, braking, drift, heading, travel bookkeeping, the mission gauge, the opponent and the
 * drift checkpoint. Each test rebuilds the map with Prepare, which sets fixed engine, brake and
 * tyre powers, a 500 tank, gear 3 and a +y road from block (14, 20) to (14, 21), with barricades
 * hidden. Roll then gives the car a speed along its heading, and Run repeats 20 ms steps. The
 * expected numbers are worked from Prepare's powers and the drag at 10 m/s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Run always uses this step, so per-second rates below are multiplied by 0.02.
constexpr float kDt = 0.02f;
// Rolling resistance and drag at 10 m/s: 0.0015·s² + 0.07·s + 0.2.
constexpr float kDragAt10 = 1.05f;

class PhysicsTest : public ::testing::Test {
protected:
    // The car table is filled before any map is built. The wheel-angle checks below use car 0's
    // factor of 19.2 from it.
    static void SetUpTestSuite() { g_CarSpecs.Init(); }

    void SetUp() override {
        // Resets the shared profile, so settings from other suites do not carry over.
        g_Profile = PlayerProfile();
        Prepare(MissionType::Speed);
    }

    // The state of a round just started with car 0 in full condition, on the
    // start road heading +y; no layout and no traffic.
    void Prepare(int mission) {
        map = std::make_unique<CMap>();
        CMap& m = *map;
        m.g_iMissionType = mission;
        m.g_iGear = 3;
        m.g_fGasLeft = m.g_fGasInitial = 500.0f;
        m.g_fEnginePower = 3.2f;
        m.g_fBrakePower = 7.8f;
        m.g_fTirePower = 16.7f;
        m.g_fComfortConsume = 3.4f;
        m.g_fFuelConsume = 1.0f;
        m.g_iCurX = 14;
        m.g_iCurY = 20;
        m.g_iDstX = 14;
        m.g_iDstY = 21;
        m.currDir.Set(2);
        m.g_iNoBlockForMission = 5;
        for (GObject& b : m.barricades)
            b.bVisible = false;
        // Place takes the centre. The tests find m_y 0.8 m behind it on this heading, so m_cy =
        // m_y + 0.8.
        m.player.Place(0, 1964.8f, 2830.0f, 180.0f);
        m.poslist.Reset();
        // Fresh heading and skid histories, so the index checks start from zero.
        m.driftlist.Clear();
    }

    // Rolling straight ahead (or backwards in reverse) at the given speed.
    void Roll(float speed) {
        CMap& m = *map;
        // Converts degrees to radians. At heading 180, sin is 0 and cos is −1, giving v = (0,
        // speed) along +y. Gear 1 flips it to −y.
        const float a = m.player.m_CarAngle * 0.01745329f;
        const float sign = m.g_iGear == 1 ? -1.0f : 1.0f;
        m.player.v.Set(sign * speed * sinf(a), -sign * speed * cosf(a));
        // Both speeds are set, so the fuel factor, which goes by g_fSpeedLast, sees the same
        // value.
        m.g_fSpeed = m.g_fSpeedLast = speed;
    }

    void Run(int mode, bool accel, bool brake, float seconds, float steer = 0.0f) {
        // Rounded rather than truncated, because 2.0 / 0.02 may fall just short of 100 in float.
        const int steps = static_cast<int>(lroundf(seconds / kDt));
        for (int i = 0; i < steps; ++i)
            map->StepPhysics(mode, accel, brake, kDt, steer);
    }

    std::unique_ptr<CMap> map;
};

TEST_F(PhysicsTest, CarAtRestWithTheBrakeStaysPutWithBrakeLights) {
    for (int mode : {GameMode::Countdown, GameMode::Driving}) {
        Prepare(MissionType::Speed);
        const float x = map->player.m_x, y = map->player.m_y;
        // Both pedals and steer 0.5 for 2 s: the brake wins, and nothing moves.
        Run(mode, true, true, 2.0f, 0.5f);
        EXPECT_EQ(0.0f, map->player.v.x) << mode;
        EXPECT_EQ(0.0f, map->player.v.y) << mode;
        EXPECT_EQ(0.0f, map->g_fSpeed) << mode;
        EXPECT_EQ(x, map->player.m_x) << mode;
        EXPECT_EQ(y, map->player.m_y) << mode;
        EXPECT_TRUE(map->player.bBrake) << mode;
    }
}

TEST_F(PhysicsTest, IdleCreepFollowsTheGearUpToTwoMetresPerSecond) {
    struct {
        int gear;
        float direction;  // +1 forward (+y here), -1 backward, 0 standing
    } cases[] = {{3, 1.0f}, {1, -1.0f}, {2, 0.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        Prepare(MissionType::Speed);
        map->g_iGear = c.gear;
        const float y0 = map->player.m_y;
        float top = 0.0f;
        // 300 steps make 6 s. top keeps the highest speed reached, which must settle near 2 m/s.
        for (int i = 0; i < 300; ++i) {
            map->StepPhysics(GameMode::Driving, false, false, kDt, 0.0f);
            top = fmaxf(top, map->g_fSpeed);
        }
        const float moved = map->player.m_y - y0;
        SCOPED_TRACE(testing::Message() << "gear " << c.gear);
        if (c.direction == 0.0f) {
            EXPECT_EQ(0.0f, moved);
            EXPECT_EQ(0.0f, top);
        } else {
            // The car moves more than 5 m in the gear's direction. Gears 2 and 0 do not move at
            // all.
            EXPECT_GT(moved * c.direction, 5.0f);
            EXPECT_GT(top, 1.9f);
            EXPECT_LE(top, 2.05f);
            EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
        }
        // With no steering, the car stays at the same x.
        EXPECT_NEAR(1964.8f, map->player.m_cx, 1e-3f);
    }
}

TEST_F(PhysicsTest, FuelUseAtRestDependsOnPedals) {
    // FC = 1: creeping with no pedal costs 0.2 + 0.8, braking only the idle
    // 0.2, the accelerator 1.6 below 5 m/s.
    struct {
        bool accel, brake;
        float perSecond;
    } cases[] = {
        {false, false, 1.0f}, {false, true, 0.2f}, {true, false, 1.6f}, {true, true, 1.6f}};
    // At 20 ms each rate costs a fiftieth; with the accelerator that is 1.6 × 0.02 = 0.032.
    for (const auto& c : cases) {
        Prepare(MissionType::Speed);
        map->StepPhysics(GameMode::Driving, c.accel, c.brake, kDt, 0.0f);
        EXPECT_NEAR(500.0f - c.perSecond * kDt, map->g_fGasLeft, 1e-4f) << c.accel << c.brake;
    }
}

TEST_F(PhysicsTest, ThrottleFuelUseFallsInStepsWithTheEarlierSpeed) {
    struct {
        float speed, factor;
    } cases[] = {{0.0f, 1.6f},  {4.9f, 1.6f},  {5.0f, 1.5f},  {9.9f, 1.5f},
                 {10.0f, 1.4f}, {15.0f, 1.3f}, {20.0f, 1.2f}, {24.9f, 1.2f},
                 {25.0f, 1.1f}, {29.9f, 1.1f}, {30.0f, 1.0f}, {45.0f, 1.0f}};
    for (const auto& c : cases) {
        // A 0.1 s frame is charged 0.1 s of fuel, even though the move test shows motion capped at
        // 50 ms.
        for (float dt : {kDt, 0.1f}) {  // fuel is charged for the whole frame
            Prepare(MissionType::Speed);
            map->g_fFuelConsume = 2.0f;
            Roll(c.speed);
            map->StepPhysics(GameMode::Driving, true, false, dt, 0.0f);
            // At 12 m/s the factor would be 1.4, so with FC 2 the tank drops to 500 − 1.4 × 2 ×
            // 0.02 = 499.944.
            EXPECT_NEAR(500.0f - c.factor * 2.0f * dt, map->g_fGasLeft, 1e-4f)
                << c.speed << " dt " << dt;
        }
    }
    // The factor goes by the speed one step earlier, not the current one.
    Prepare(MissionType::Speed);
    Roll(12.0f);
    // Rolling at 12 m/s, but with a last speed of 3, so the 0–5 band's 1.6 applies.
    map->g_fSpeedLast = 3.0f;
    map->StepPhysics(GameMode::Driving, true, false, kDt, 0.0f);
    EXPECT_NEAR(500.0f - 1.6f * kDt, map->g_fGasLeft, 1e-4f);
}

TEST_F(PhysicsTest, AfterThreeMinutesTheBrakeIsForcedEvenWithABrokenBrake) {
    for (int mission : {MissionType::Speed, MissionType::BrokenBrake}) {
        Prepare(mission);
        // 180 s of travel time forces the brake even with the accelerator down.
        map->g_fTravelTime = 180.0f;
        Roll(10.0f);
        map->StepPhysics(GameMode::Driving, true, false, kDt, 0.0f);
        SCOPED_TRACE(testing::Message() << "mission " << mission);
        EXPECT_TRUE(map->player.bBrake);
        // 10 − (7.8 + 1.05) × 0.02 = 9.823.
        EXPECT_NEAR(10.0f - (7.8f + kDragAt10) * kDt, map->g_fSpeed, 1e-3f);
        EXPECT_NEAR(500.0f - 0.2f * kDt, map->g_fGasLeft, 1e-4f);  // idle use only
        EXPECT_NEAR(kDt, map->g_fBrakeTime, 1e-6f);
        // 2 more seconds of forced braking bring about 9.8 m/s to a standstill.
        Run(GameMode::Driving, true, false, 2.0f);
        EXPECT_EQ(0.0f, map->g_fSpeed);
    }
    // An empty tank is not charged any further.
    Prepare(MissionType::Speed);
    map->g_fTravelTime = 181.0f;
    // A tank already below zero stays exactly at −0.5.
    map->g_fGasLeft = -0.5f;
    map->StepPhysics(GameMode::Driving, true, false, kDt, 0.0f);
    EXPECT_EQ(-0.5f, map->g_fGasLeft);
}

TEST_F(PhysicsTest, EmptyTankRollsOutUntilTheCarStops) {
    map->g_fGasLeft = -1.0f;
    Roll(10.0f);
    // Without fuel the accelerator adds nothing: 10 − (2 + 1.05) × 0.02 = 9.939, and the brake
    // light stays off.
    map->StepPhysics(GameMode::Driving, true, false, kDt, 0.0f);
    // No engine: 2 m/s² plus drag.
    EXPECT_NEAR(10.0f - (2.0f + kDragAt10) * kDt, map->g_fSpeed, 1e-3f);
    EXPECT_EQ(-1.0f, map->g_fGasLeft);
    EXPECT_FALSE(map->player.bBrake);

    bool stopped = false;
    // Up to 500 steps give the car 10 s to roll below 0.1 m/s.
    for (int i = 0; i < 500 && !stopped; ++i) {
        map->StepPhysics(GameMode::Driving, true, false, kDt, 0.0f);
        stopped = map->g_fSpeed < 0.1f;
    }
    EXPECT_TRUE(stopped);

    // And an empty car at rest does not creep.
    Prepare(MissionType::Speed);
    map->g_fGasLeft = -1.0f;
    const float y = map->player.m_y;
    // Idle creep needs fuel too.
    Run(GameMode::Driving, false, false, 1.0f);
    EXPECT_EQ(y, map->player.m_y);
}

TEST_F(PhysicsTest, SlipBeyondTheTyresGripIsADriftThatLaysSkidMarks) {
    // Grip 10 m/s² over 20 ms: the tyres may correct 0.2 m/s per step.
    struct {
        float slip;
        bool drift;
    } cases[] = {{0.0f, false}, {0.19f, false}, {0.21f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        Prepare(MissionType::Speed);
        map->g_fTirePower = 10.0f;
        map->g_fSpeed = 10.0f;
        // Heading +y but running slower than the car's own speed along it.
        map->player.v.Set(0.0f, 10.0f - c.slip);
        map->StepPhysics(GameMode::Driving, false, false, kDt, 0.0f);
        SCOPED_TRACE(testing::Message() << "slip " << c.slip);
        EXPECT_EQ(c.drift, map->g_bDrift);
        EXPECT_EQ(c.drift ? 1 : 0, map->driftlist.index);
        // The tyres correct 10 × 0.02 = 0.2 m/s per step. Only slip beyond that counts as drift:
        // slip 1.0 adds 0.8 × 0.02 = 0.016 m.
        const float expectedDrift = c.drift ? (c.slip - 0.2f) * kDt : 0.0f;
        EXPECT_NEAR(expectedDrift, map->g_fDriftDistance, 1e-5f);
        if (c.drift) {
            // Clear leaves index 0, so the first mark goes to slot 1. It records the car's
            // position and 180 minus its heading.
            const DriftInfo& mark = map->driftlist.driftinfos[1];
            EXPECT_FLOAT_EQ(map->player.m_x, mark.fX);
            EXPECT_FLOAT_EQ(map->player.m_y, mark.fY);
            EXPECT_FLOAT_EQ(180.0f - map->player.m_CarAngle, mark.fAngle);
        }
    }
}

TEST_F(PhysicsTest, SharpTurnAtSpeedDriftsAndAGentleOneDoesNot) {
    Roll(20.0f);
    bool drifted = false;
    for (int i = 0; i < 25; ++i) {
        // Full steer at 20 m/s for 25 steps, that is 0.5 s.
        map->StepPhysics(GameMode::Driving, true, false, kDt, 1.0f);
        drifted = drifted || map->g_bDrift;
    }
    EXPECT_TRUE(drifted);
    EXPECT_GT(map->g_fDriftDistance, 0.0f);
    EXPECT_GT(map->driftlist.index, 0);

    Prepare(MissionType::Speed);
    Roll(10.0f);
    // Steer 0.02 at 10 m/s for 0.5 s turns the heading past 180 without exceeding grip.
    Run(GameMode::Driving, true, false, 0.5f, 0.02f);
    EXPECT_FALSE(map->g_bDrift);
    EXPECT_EQ(0.0f, map->g_fDriftDistance);
    EXPECT_EQ(0, map->driftlist.index);
    EXPECT_GT(map->player.m_CarAngle, 180.0f);  // it did turn right
}

TEST_F(PhysicsTest, AfterTheRaceTheCarRollsToAStopWithoutSteeringWhileTrafficDrives) {
    // In both result modes the brake is forced at 5 m/s², steering is ignored, and time and fuel
    // are frozen. The car and traffic keep moving.
    for (int mode : {GameMode::MissionSuccess, GameMode::OnlineResult}) {
        Prepare(MissionType::Speed);
        Direction east;
        east.Set(1);
        map->cars[0].Spawn(0, 5, 10, 10, east, 0, 4, 30, 0.0f, 40);
        const float carX = map->cars[0].rec.center.x;
        Roll(10.0f);
        const float y = map->player.m_y;
        map->StepPhysics(mode, true, false, kDt, 1.0f);
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        EXPECT_TRUE(map->player.bBrake);
        // 10 − (5 + 1.05) × 0.02 = 9.879.
        EXPECT_NEAR(10.0f - (5.0f + kDragAt10) * kDt, map->g_fSpeed, 1e-3f);
        EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
        EXPECT_EQ(0.0f, map->player.m_WheelAngle);
        EXPECT_GT(map->player.m_y, y);
        EXPECT_GT(map->cars[0].rec.center.x, carX);
        EXPECT_EQ(0.0f, map->g_fTravelTime);
        EXPECT_EQ(500.0f, map->g_fGasLeft);

        // After 10 s of full steer the car has stopped and the heading has never left 180.
        Run(mode, true, false, 10.0f, 1.0f);
        EXPECT_EQ(0.0f, map->g_fSpeed);
        EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
    }
}

TEST_F(PhysicsTest, CountdownRevsTheCarButHoldsItOnTheLine) {
    Direction east;
    east.Set(1);
    map->cars[0].Spawn(0, 5, 10, 10, east, 0, 4, 30, 0.0f, 40);
    const float carX = map->cars[0].rec.center.x;
    const float x = map->player.m_x, y = map->player.m_y;
    map->player.m_WheelAngle = 5.0f;
    // 50 steps: the speed rises without the accelerator, yet neither the player nor traffic moves.
    // The wheel angle is reset, and time and fuel are frozen.
    Run(GameMode::Countdown, false, false, 1.0f, 1.0f);  // engine on without the pedal
    EXPECT_GT(map->g_fSpeed, 1.0f);
    EXPECT_EQ(x, map->player.m_x);
    EXPECT_EQ(y, map->player.m_y);
    EXPECT_EQ(0.0f, map->player.m_WheelAngle);
    EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
    EXPECT_EQ(carX, map->cars[0].rec.center.x);
    EXPECT_EQ(0.0f, map->g_fTravelTime);
    EXPECT_EQ(500.0f, map->g_fGasLeft);

    // The race then starts already rolling.
    map->StepPhysics(GameMode::Driving, false, false, kDt, 0.0f);
    // The speed built up during the countdown carries into the first driving step.
    EXPECT_GT(map->player.m_y, y);
}

TEST_F(PhysicsTest, BrokenBrakeMissionIgnoresTheBrakePedal) {
    struct {
        int mission;
        bool braking;
    } cases[] = {{MissionType::Speed, true}, {MissionType::BrokenBrake, false}};
    for (const auto& c : cases) {
        Prepare(c.mission);
        Roll(10.0f);
        // Brake pedal only, at 10 m/s. Under BrokenBrake only drag slows the car, 10 − 1.05 × 0.02
        // = 9.979, and no brake time is counted.
        map->StepPhysics(GameMode::Driving, false, true, kDt, 0.0f);
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        EXPECT_EQ(c.braking, map->player.bBrake);
        const float deceleration = (c.braking ? 7.8f : 0.0f) + kDragAt10;
        EXPECT_NEAR(10.0f - deceleration * kDt, map->g_fSpeed, 1e-3f);
        EXPECT_NEAR(c.braking ? kDt : 0.0f, map->g_fBrakeTime, 1e-6f);
    }
}

TEST_F(PhysicsTest, BrakeTimeCountsOnlyAboveThreeMetresPerSecond) {
    struct {
        float speed, counted;
    } cases[] = {{2.9f, 0.0f}, {3.0f, 0.0f}, {3.5f, kDt}};
    // Brake time counts only above 3 m/s, so 3.0 itself is not counted.
    for (const auto& c : cases) {
        Prepare(MissionType::VipEscort);
        Roll(c.speed);
        map->StepPhysics(GameMode::Driving, false, true, kDt, 0.0f);
        EXPECT_NEAR(c.counted, map->g_fBrakeTime, 1e-6f) << c.speed;
    }
}

TEST_F(PhysicsTest, MissionGaugeByMissionType) {
    // The success mode keeps the time still, and a standing car brakes
    // without counting brake time, so only the gauge changes.
    const float T = 20.0f;
    struct {
        int mission;
        float gauge;
    } cases[] = {
        {MissionType::Speed, 130.0f},
        {MissionType::Highway, 130.0f},
        {MissionType::Drift, 130.0f},
        {MissionType::Lane, 130.0f},
        {MissionType::Fuel, 75.0f},                                      // 150 × 50 / 100
        {MissionType::VipEscort, 150.0f - 3.4f * (8.0f + 5.0f + 2.0f)},  // time, drift, braking
        {MissionType::Parking, 110.0f},
        {MissionType::BrokenBrake, 100.0f},
        {MissionType::Truck, 100.0f},
    };
    // For VipEscort, 3.4 × (8 + 5 + 2) = 51 comes off 150, giving 99. The 8 is 0.4 × T, the 5 is
    // the drift distance, and the 2 is half of the 4 s of brake time.
    for (const auto& c : cases) {
        Prepare(c.mission);
        map->g_fTravelTime = T;
        map->g_fGasLeft = 50.0f;
        map->g_fGasInitial = 100.0f;
        map->g_fDriftDistance = 5.0f;
        map->g_fBrakeTime = 4.0f;
        map->StepPhysics(GameMode::MissionSuccess, false, false, kDt, 0.0f);
        EXPECT_NEAR(c.gauge, map->g_fScore, 1e-3f) << "mission " << c.mission;
    }
}

TEST_F(PhysicsTest, VipEscortGaugeFallsFasterForAnUncomfortableCar) {
    float gauge[2];
    const float comfort[2] = {1.7f, 3.4f};
    for (int k = 0; k < 2; ++k) {
        Prepare(MissionType::VipEscort);
        map->g_fComfortConsume = comfort[k];
        Roll(12.0f);
        // Braking at 12 m/s for 0.5 s, so both elapsed time and brake time lower the gauge.
        Run(GameMode::Driving, false, true, 0.5f);
        gauge[k] = map->g_fScore;
    }
    EXPECT_GT(gauge[0], gauge[1]);
    // Time alone would cost 3.4 × 0.4 × 0.5 = 0.68; braking must take the gauge lower still.
    EXPECT_LT(gauge[1], 150.0f - 3.4f * 0.4f * 0.5f);  // braking counted on top of time
}

TEST_F(PhysicsTest, HeadingWrapsAcrossNorthAndTheChaseCameraFollowsTheShortWay) {
    struct {
        float heading;
        int gear;
        float steer;
        float expected;
    } cases[] = {
        {359.5f, 3, 0.5f, 1.42f},  // 0.5 × 19.2 × 10 m/s × 20 ms = 1.92°
        {0.5f, 3, -0.5f, 358.58f},
        {0.5f, 1, 0.5f, 358.58f},  // reversing turns the other way
        {90.0f, 2, 0.5f, 90.0f},   // no drive, no turn
    };
    // The turn per step is steer × 19.2 × speed × dt = 0.5 × 19.2 × 10 × 0.02 = 1.92°. So 359.5 +
    // 1.92 wraps to 1.42, and 0.5 − 1.92 wraps to 358.58. Gear 1 reverses the turn, and gear 2
    // does not turn.
    for (const auto& c : cases) {
        Prepare(MissionType::Speed);
        map->player.Place(0, 1964.8f, 2830.0f, c.heading);
        map->g_iGear = c.gear;
        Roll(10.0f);
        // Seeds the history with the old heading, so the step adds the new one after it.
        map->poslist.Add(kDt, c.heading);
        map->StepPhysics(GameMode::Driving, false, false, kDt, c.steer);
        SCOPED_TRACE(testing::Message() << "from " << c.heading << " gear " << c.gear);
        EXPECT_NEAR(c.expected, map->player.m_CarAngle, 1e-3f);
        EXPECT_GE(map->player.m_CarAngle, 0.0f);
        EXPECT_LT(map->player.m_CarAngle, 360.0f);
        // The step stores the new heading at the history's current index.
        EXPECT_FLOAT_EQ(map->player.m_CarAngle, map->poslist.fAngle[map->poslist.index]);
        // The wheel angle is steer × 19.2 whatever the gear.
        EXPECT_FLOAT_EQ(c.steer * 19.2f, map->player.m_WheelAngle);
    }
    // Half a step back lies between the two headings, through north.
    Prepare(MissionType::Speed);
    map->player.Place(0, 1964.8f, 2830.0f, 359.5f);
    Roll(10.0f);
    map->poslist.Add(kDt, 359.5f);
    map->StepPhysics(GameMode::Driving, false, false, kDt, 0.5f);
    // Half way between 359.5 and 361.42 is 360.46, which is reported as 0.46 rather than a value
    // near 180.
    EXPECT_NEAR(0.46f, map->poslist.GetPastAngle(0.01f), 1e-2f);
}

TEST_F(PhysicsTest, BarelyMovingCarDoesNotTurn) {
    // At 0.25 m/s, full steer sets the wheels to 19.2° but leaves the heading at 180.
    Roll(0.25f);
    map->StepPhysics(GameMode::Driving, false, false, kDt, 1.0f);
    EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
    EXPECT_FLOAT_EQ(19.2f, map->player.m_WheelAngle);
}

TEST_F(PhysicsTest, MoveUpdatesCentreCellsDistancesAndMissionDistance) {
    map->g_iNoBlockPassed = 2;
    Roll(10.0f);
    const float wheelSpin = map->player.fAngluarVelocity;
    // A 0.2 s frame advances the clock and the car by only 0.05 s.
    map->StepPhysics(GameMode::Driving, true, false, 0.2f, 0.0f);  // motion limited to 50 ms
    CMap& m = *map;
    const float speed = m.g_fSpeed;
    EXPECT_NEAR(0.05f, m.g_fTravelTime, 1e-6f);
    // Place put m_cy at 2830, so m_y starts at 2829.2 and gains speed × 0.05.
    EXPECT_NEAR(2830.0f - 0.8f + speed * 0.05f, m.player.m_y, 1e-3f);
    EXPECT_NEAR(m.player.m_y + 0.8f, m.player.m_cy, 1e-3f);
    EXPECT_NEAR(1964.8f, m.player.m_cx, 1e-3f);
    EXPECT_NEAR(m.player.m_cy, m.player.circleCur[0].center.y, 1e-3f);
    // Row 20 spans y 2800 to 2940 on the 140 m grid, and the car stays in it.
    EXPECT_EQ(14, m.player.g_iCX);
    EXPECT_EQ(20, m.player.g_iCY);
    EXPECT_NEAR(speed * 0.05f, m.g_fTravelDistance, 1e-4f);
    EXPECT_NEAR(speed * 0.05f * wheelSpin, m.player.fAngluarDistance, 1e-3f);
    // 2940 is the end of row 20 facing the destination row 21.
    EXPECT_NEAR(280.0f + 130.0f - (2940.0f - m.player.m_y), m.player.fMissionDistance, 1e-3f);
    EXPECT_NEAR(4.8f, m.g_cx, 1e-3f);
    EXPECT_NEAR(m.player.m_cy - 2800.0f, m.g_cy, 1e-3f);
    EXPECT_NEAR(4.8f, m.g_dx, 1e-3f);
    // g_cx and g_cy are the centre's offsets from the block corner (1960, 2800). g_dy is what
    // remains to 2940, while g_dx equals g_cx on this road.
    EXPECT_NEAR(2940.0f - m.player.m_cy, m.g_dy, 1e-3f);
    EXPECT_FLOAT_EQ(speed, m.g_fSpeedMax);

    // On a road along x the distance is measured on x.
    Prepare(MissionType::Speed);
    // Heading 90 on a road along x towards block 15, so the distance is measured to x = 2100.
    map->player.Place(0, 2000.0f, 2804.8f, 90.0f);
    map->currDir.Set(1);
    map->g_iDstX = 15;
    map->g_iDstY = 20;
    map->g_iCurX = 14;
    Roll(10.0f);
    map->StepPhysics(GameMode::Driving, false, false, kDt, 0.0f);
    EXPECT_NEAR(130.0f - (2100.0f - map->player.m_x), map->player.fMissionDistance, 1e-3f);
    EXPECT_EQ(14, map->player.g_iCX);
}

TEST_F(PhysicsTest, TopSpeedIsKept) {
    Roll(15.0f);
    // One braking step from 15 m/s records the top speed before it falls.
    map->StepPhysics(GameMode::Driving, false, true, kDt, 0.0f);
    const float top = map->g_fSpeedMax;
    EXPECT_GT(top, 14.0f);
    Run(GameMode::Driving, false, true, 0.5f);
    // Slowing down afterwards leaves the kept maximum unchanged.
    EXPECT_EQ(top, map->g_fSpeedMax);
}

TEST_F(PhysicsTest, OpponentIsDeadReckonedOnlyWhileRacingOnline) {
    struct {
        bool online;
        int mode;
        bool moves;
    } cases[] = {{true, GameMode::Driving, true},
                 {false, GameMode::Driving, false},
                 {true, GameMode::OnlineResult, false},
                 {true, GameMode::Countdown, false}};
    for (const auto& c : cases) {
        Prepare(MissionType::Speed);
        map->g_bOnlineMode = c.online;
        map->opponent.Place(3, 1955.2f, 2830.0f, 180.0f);
        // A velocity of (3, 4) gives a speed of 5.
        map->opponent.v.Set(3.0f, 4.0f);
        const float spin = map->opponent.fAngluarVelocity;
        map->StepPhysics(c.mode, false, false, kDt, 0.0f);
        SCOPED_TRACE(testing::Message() << "online " << c.online << " mode " << c.mode);
        EXPECT_NEAR(c.moves ? 1955.2f + 3.0f * kDt : 1955.2f, map->opponent.m_cx, 1e-4f);
        EXPECT_NEAR(c.moves ? 2830.0f + 4.0f * kDt : 2830.0f, map->opponent.m_cy, 1e-4f);
        // Only in the moving cases does the opponent advance by v × dt, and its wheel distance by
        // dt × 5 × spin.
        EXPECT_NEAR(c.moves ? kDt * 5.0f * spin : 0.0f, map->opponent.fAngluarDistance, 1e-3f);
    }
}

TEST_F(PhysicsTest, DriftCheckpointAppearsAfterFortyMetresOfDriftInTheFinalBlock) {
    struct {
        int mission, blocksPassed;
        float drift;
        bool shown;
    } cases[] = {
        {MissionType::Drift, 6, 40.5f, true},
        {MissionType::Drift, 6, 39.0f, false},
        {MissionType::Drift, 5, 40.5f, false},
        {MissionType::Speed, 6, 40.5f, false},
    };
    // The checkpoint appears only in the Drift mission, with 6 blocks passed and more than 40 m of
    // drift; Prepare sets g_iNoBlockForMission to 5. Either 39 m or 5 blocks is not enough.
    for (const auto& c : cases) {
        Prepare(c.mission);
        map->checkpoint.bVisible = false;
        map->g_iNoBlockPassed = c.blocksPassed;
        map->g_fDriftDistance = c.drift;
        map->StepPhysics(GameMode::Driving, false, false, kDt, 0.0f);
        EXPECT_EQ(c.shown, map->checkpoint.bVisible)
            << c.mission << " " << c.blocksPassed << " " << c.drift;
    }
}

}  // namespace
