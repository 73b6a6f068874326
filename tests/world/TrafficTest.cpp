/*
 * Tests for traffic in CMap, starting with Car::Spawn placement by lane and driving side and
 * AddTrafficCar's slot and model choice. They also cover per-step acceleration and braking against
 * the player's car, parked cars and barricades, and the junction, straight and parking spawn
 * routines. A replay checks the exact order in which those routines draw random numbers. Each test
 * gets a fresh map, right-hand driving and a fixed seed, and a ScopedWorldState member lives for
 * the whole test. Positions are measured from junction points 140 units apart with Along, so
 * expected distances read as metres along a road.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/WorldSetup.h"

namespace {

struct Traffic : ::testing::Test {
    // Held through a pointer so tests that loop over cases can swap in a whole new map.
    std::unique_ptr<CMap> map = std::make_unique<CMap>();
    // Every barricade is hidden, so none can block a path during StepAll.
    GObject noBarricades[kBarricadeCount];

    void SetUp() override {
        // Specs, driving side and seed are globals that an earlier test may have changed, so they
        // are reset before each test.
        g_CarSpecs.Init();
        g_Profile.bRightDriver = true;
        for (GObject& b : noBarricades) {
            b.bVisible = false;
        }
        sys::SeedRandom(3);
    }
    // As a member it is constructed with the fixture, before SetUp runs, and destroyed after the
    // test, even though it is declared below SetUp.
    ScopedWorldState restoreWorld;

    // Puts the player's car far away from every traffic car.
    void ParkPlayerFarAway() { map->player.Place(0, -5000.0f, -5000.0f, 0.0f); }
    // Moves cars in array order, so each car sees others that were already stepped this frame.
    void StepAll(float dt) {
        for (Car& car : map->cars) {
            car.Step(dt, map->player, noBarricades, map->cars);
        }
    }
};

// Position of a car relative to a junction: along its direction and across.
float Along(const Car& car, int cellX, int cellY) {
    // Dot product of the offset from point (140·cellX, 140·cellY) with the car's unit direction.
    // For example, a car at x 2000 facing +x, measured from cell 14 (x 1960), gives 40.
    return (car.rec.center.x - 140.0f * cellX) * car.dir.x +
           (car.rec.center.y - 140.0f * cellY) * car.dir.y;
}

// Lane offsets across the road have magnitudes 1.6, 4.8 and 8.0 for lanes 0 to 2, that is 1.6 +
// 3.2 × lane. Opposite directions get opposite signs, and clearing bRightDriver mirrors the
// offset.
TEST_F(Traffic, SpawnPutsTheCarInItsLaneOnTheDriversSide) {
    struct {
        bool rightDriver;
        int dirIndex;
        int lane;
        float offsetX, offsetY;  // from 140 × cell + dir × distance
    } cases[] = {
        {true, 2, 1, 4.8f, 0.0f},  {false, 2, 1, -4.8f, 0.0f}, {true, 0, 0, -1.6f, 0.0f},
        {true, 1, 2, 0.0f, -8.0f}, {false, 1, 2, 0.0f, 8.0f},  {false, 3, 0, 0.0f, -1.6f},
    };
    const CarSpec& spec = g_CarSpecs[7];
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rightDriver << " " << c.dirIndex << " " << c.lane);
        g_Profile.bRightDriver = c.rightDriver;
        Direction d;
        d.Set(c.dirIndex);
        Car car;
        // Cell (2, 3) gives base point (280, 420), and 40 is the distance along d. The speeds are
        // divided by 3.6: 36 gives acceleration 10, 18 gives initial speed 5 and 72 gives vMax 20.
        car.Spawn(9, 7, 2, 3, d, c.lane, 36, 18, 40.0f, 72);
        EXPECT_TRUE(car.bVisible);
        EXPECT_FALSE(car.bBrake);
        EXPECT_EQ(9, car.index);
        EXPECT_EQ(7, car.iType);
        // The heading is 90 degrees per direction index.
        EXPECT_EQ(90 * c.dirIndex, car.angle);
        EXPECT_FLOAT_EQ(20.0f, car.vMax);
        EXPECT_FLOAT_EQ(280.0f + 40.0f * d.x + c.offsetX, car.rec.center.x);
        EXPECT_FLOAT_EQ(420.0f + 40.0f * d.y + c.offsetY, car.rec.center.y);
        EXPECT_FLOAT_EQ(10.0f * d.x, car.a.x);
        EXPECT_FLOAT_EQ(10.0f * d.y, car.a.y);
        EXPECT_FLOAT_EQ(5.0f * d.x, car.v.x);
        EXPECT_FLOAT_EQ(5.0f * d.y, car.v.y);
        const bool alongY = d.x == 0;
        // The box is axis-aligned, so its half extents swap when the car runs along y instead of
        // x.
        EXPECT_FLOAT_EQ(alongY ? spec.halfWidth : spec.halfLength, car.rec.halfwidth);
        EXPECT_FLOAT_EQ(alongY ? spec.halfLength : spec.halfWidth, car.rec.halfheight);
        // future is the car's box grown by 3 only on the axis of travel.
        EXPECT_FLOAT_EQ(car.rec.halfwidth + (alongY ? 0.0f : 3.0f), car.future.halfwidth);
        EXPECT_FLOAT_EQ(car.rec.halfheight + (alongY ? 3.0f : 0.0f), car.future.halfheight);
        EXPECT_FLOAT_EQ(50.0f / spec.wheelHeight, car.fAngluarVelocity);
    }
}

// AddTrafficCar never hands out the player's model. Draws below g_iCarMode are used as they are,
// and the others move up by one: with mode 5, 4 stays 4 and 5 becomes 6, while with mode 29, 28
// stays 28.
TEST_F(Traffic, AddTrafficCarSkipsThePlayersModelAndUsesTheLowestFreeSlot) {
    struct {
        int carMode, drawn, used;
    } cases[] = {{5, 4, 4}, {5, 5, 6}, {5, 28, 29}, {29, 28, 28}, {0, 0, 1}};
    Direction d;
    d.Set(2);
    for (const auto& c : cases) {
        map->g_iCarMode = c.carMode;
        // Freeing slot 0 makes it the lowest free slot, so every case writes into cars[0].
        map->cars[0].bVisible = false;
        map->AddTrafficCar(c.drawn, 0, 0, d, 0, 0, 0, 0.0f, 30);
        EXPECT_EQ(c.used, map->cars[0].iType) << c.carMode << " " << c.drawn;
    }

    for (Car& car : map->cars) {
        car.bVisible = true;
    }
    // With only slots 17 and 40 free, the car goes into 17 and takes 17 as its index.
    map->cars[17].bVisible = false;
    map->cars[40].bVisible = false;
    map->AddTrafficCar(3, 0, 0, d, 1, 0, 0, 0.0f, 30);
    EXPECT_TRUE(map->cars[17].bVisible);
    EXPECT_EQ(17, map->cars[17].index);
    EXPECT_FALSE(map->cars[40].bVisible);

    // A full array drops the spawn and leaves every slot as it was.
    map->AddTrafficCar(3, 0, 0, d, 1, 0, 0, 0.0f, 30);
    // The previous call filled slot 40, so at this point no slot is free.
    ASSERT_EQ(kTrafficSlots, VisibleTraffic(*map));
    float before[kTrafficSlots];
    for (int i = 0; i < kTrafficSlots; ++i) {
        before[i] = map->cars[i].rec.center.x;
    }
    // Centres are compared exactly, so a write to any slot would show.
    map->AddTrafficCar(9, 5, 5, d, 2, 0, 0, 0.0f, 30);
    for (int i = 0; i < kTrafficSlots; ++i) {
        EXPECT_EQ(before[i], map->cars[i].rec.center.x) << i;
    }
}

// The car runs in direction 1 with acceleration and top speed both 36 / 3.6 = 10. After 100 steps
// of 0.05 s it sits exactly at its cap.
TEST_F(Traffic, CarsAccelerateToTopSpeedAndBrakeForThePlayer) {
    ParkPlayerFarAway();
    Direction d;
    d.Set(1);
    Car& car = map->cars[0];
    car.Spawn(0, 2, 0, 0, d, 0, 36, 0, 0.0f, 36);
    for (int i = 0; i < 100; ++i) {
        StepAll(0.05f);
    }
    EXPECT_FLOAT_EQ(10.0f, car.v.x);
    EXPECT_EQ(0.0f, car.v.y);
    EXPECT_FALSE(car.bBrake);

    // The player's car stands in the lane a few metres ahead.
    const float ahead = car.rec.center.x + car.rec.halfwidth + 9.0f;
    map->player.Place(0, ahead, car.rec.center.y, 90.0f);
    StepAll(0.05f);
    EXPECT_TRUE(car.bBrake);
    // One braking step removes 0.35, which at dt 0.05 is a deceleration of 7.
    EXPECT_NEAR(10.0f - 0.35f, car.v.x, 1e-4f);
    float x = car.rec.center.x;
    // While braking the car never moves backwards, and its speed stays at least 1 until a step
    // drops it straight to 0.
    for (int i = 0; i < 200 && car.v.x > 0.0f; ++i) {
        EXPECT_GE(car.v.x, 1.0f);
        StepAll(0.05f);
        EXPECT_GT(car.rec.center.x, x - 1e-3f);
        x = car.rec.center.x;
    }
    EXPECT_EQ(0.0f, car.v.x);
    EXPECT_TRUE(car.bBrake);
    StepAll(0.05f);
    EXPECT_EQ(0.0f, car.v.x);

    // Once the way is clear it sets off again at its own acceleration.
    ParkPlayerFarAway();
    StepAll(0.05f);
    EXPECT_FALSE(car.bBrake);
    // Starting from 0, one step at acceleration 10 gives 10 × 0.05 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, car.v.x);
}

// The parked car has zero acceleration, initial speed and top speed, so it neither moves nor
// brakes. The mover is spawned at distance 30, behind it at 60 in the same lane, with initial
// speed 20 / 3.6.
TEST_F(Traffic, ParkedCarsNeverMoveButOthersStopBehindThem) {
    ParkPlayerFarAway();
    Direction d;
    d.Set(2);
    Car& parked = map->cars[0];
    Car& mover = map->cars[1];
    parked.Spawn(0, 4, 0, 0, d, 2, 0, 0, 60.0f, 0);
    mover.Spawn(1, 6, 0, 0, d, 2, 4, 20, 30.0f, 30);
    const Vector2 parkedAt = parked.rec.center;
    for (int i = 0; i < 400; ++i) {
        StepAll(0.05f);
        ASSERT_FALSE(parked.bBrake);
        // Checked on every step: the mover's front edge stays strictly behind the parked car's
        // rear edge, so they never overlap.
        ASSERT_LT(mover.rec.center.y + mover.rec.halfheight,
                  parked.rec.center.y - parked.rec.halfheight);
    }
    EXPECT_EQ(parkedAt.x, parked.rec.center.x);
    EXPECT_EQ(parkedAt.y, parked.rec.center.y);
    EXPECT_EQ(0.0f, mover.v.y);
    EXPECT_TRUE(mover.bBrake);
}

// Every barricade shares one box. The path is clear while all are hidden and blocked once index 5
// alone is shown, so only visible barricades count.
TEST_F(Traffic, VisibleBarricadesBlockAndHiddenOnesDoNot) {
    ParkPlayerFarAway();
    Direction d;
    d.Set(0);
    Car& car = map->cars[0];
    car.Spawn(0, 2, 0, 0, d, 0, 4, 30, 0.0f, 30);
    GObject barricades[kBarricadeCount];
    for (GObject& b : barricades) {
        b.bVisible = false;
        b.rec.Set(0.0f, -8.0f, 9.5f, 2.2f);
    }
    EXPECT_TRUE(car.IsPathClear(map->player, barricades, map->cars));
    barricades[5].bVisible = true;
    EXPECT_FALSE(car.IsPathClear(map->player, barricades, map->cars));
}

TEST_F(Traffic, JunctionWavesLeaveTheLayoutLaneFreeAndStayNearTheJunction) {
    PrepareRoute(*map, MissionType::Speed);
    // With mode 29 traffic models are drawn from 0 to 28 without shifting, which the type check
    // below relies on.
    map->g_iCarMode = 29;
    map->infoCur.directions[0] = Turn::Right;
    map->EnterNextBlock();
    map->infoCur.aicar[0] = 2;
    map->infoCur.aicar[1] = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        sys::SeedRandom(seed);
        for (Car& car : map->cars) {
            car.bVisible = false;
        }
        map->g_iCurAICar = 0;
        map->SpawnJunctionTraffic();
        // Five cars on the exit road plus four oncoming pairs.
        ASSERT_EQ(13, VisibleTraffic(*map));
        // Left at 2 after two exit waves, one per aicar entry used.
        EXPECT_EQ(2, map->g_iCurAICar);
        // Exit road: waves in lanes 0, 1 then 1, 2, then the third car in lane 0.
        const int lanes[5] = {0, 1, 1, 2, 0};
        for (int i = 0; i < 5; ++i) {
            const Car& car = map->cars[i];
            EXPECT_EQ(lanes[i], car.iLane) << i;
            EXPECT_EQ(map->nextDir.x, static_cast<int>(car.dir.x));
            EXPECT_EQ(map->nextDir.y, static_cast<int>(car.dir.y));
        }
        // Oncoming pairs alternate around lane 1; c starts from the last wave.
        int c = 0;
        for (int j = 0; j < 4; ++j) {
            const Car& a = map->cars[5 + 2 * j];
            const Car& b = map->cars[6 + 2 * j];
            EXPECT_EQ(map->nexRDir.x, static_cast<int>(a.dir.x));
            // The lanes 0+1+2 sum to 3, so subtracting the pair's lanes leaves the lane the pair
            // keeps free.
            const int free = 3 - a.iLane - b.iLane;
            // After a pair that left lane 1 free, the next free lane is 0 or 2 at random;
            // otherwise it is always 1.
            if (c == 1) {
                EXPECT_TRUE(free == 0 || free == 2) << j;
            } else {
                EXPECT_EQ(1, free) << j;
            }
            // The first car of each pair takes (free + 1) % 3.
            EXPECT_EQ((free + 1) % 3, a.iLane);
            c = free;
        }
        // Every car within its 9 m slot of the wave's base distance.
        const float bases[13] = {38, 38, 59, 59, 80, 7, 7, 28, 28, 49, 49, 70, 70};
        for (int i = 0; i < 13; ++i) {
            const Car& car = map->cars[i];
            const int cx = i < 5 ? map->g_iDstX : map->g_iNxtX;
            const int cy = i < 5 ? map->g_iDstY : map->g_iNxtY;
            // The tolerance 2 × (4.5 - 1.5) matches Replay's largest shift, 0.4 × 5 × (4.5 -
            // halfLength), for a halfLength of 1.5.
            EXPECT_NEAR(bases[i], Along(car, cx, cy), 2.0f * (4.5f - 1.5f)) << i;
            EXPECT_LT(car.iType, 29) << i;
            if (i > 0) {
                // Each draw moves the model on by 1 to 28 modulo 29, so neighbouring cars never
                // share a model.
                EXPECT_NE(map->cars[i - 1].iType, car.iType) << i;
            }
        }
    }
}

// Replays the agreed order of draws: one draw to start the model (and for a
// straight-on junction one more that is thrown away), then per car one draw
// for the model and one for the offset, and before an oncoming pair a draw
// only when c is 1. Two players given the same layout meet the same lanes,
// and with the same draws the same cars.
struct Expected {
    int model;
    int lane;
    float along;
};

// Rebuilds the expected cars from the same generator. t advances by 1 + draw % 28 modulo 29, so it
// never repeats: t 3 with draw 30 gives (3 + 1 + 2) % 29 = 6. The along position is the base plus
// a step in -5..5 scaled by 0.4 × (4.5 - halfLength).
struct Replay {
    std::vector<Expected> cars;
    // The current model, carried from car to car.
    int t = 0;
    // The lane the last wave left free, which decides whether the next oncoming pair needs a draw.
    int c = 0;
    void Car(float base, int lane) {
        t = static_cast<int>((t + 1 + sys::arc4random() % 28) % 29);
        const int step = static_cast<int>(sys::arc4random() % 11) - 5;
        // Shorter models shift further: a halfLength of 2.0 with step 5 moves the car 0.4 × 5 ×
        // 2.5 = 5 ahead of its base.
        cars.push_back({t, lane, base + 0.4f * step * (4.5f - g_CarSpecs[t].halfLength)});
    }
    void Oncoming() {
        for (int j = 0; j < 4; ++j) {
            // A bit is drawn only when c is 1, which keeps this replay's draw count in step with
            // the spawn routine.
            c = c == 1 ? ((sys::arc4random() & 1) ? 2 : 0) : 1;
            Car(7.0f + 21.0f * j, (c + 1) % 3);
            Car(7.0f + 21.0f * j, (c + 2) % 3);
        }
    }
};

TEST_F(Traffic, BothSpawnRoutinesDrawInTheAgreedOrder) {
    for (int turn : {Turn::Left, Turn::Straight}) {
        SCOPED_TRACE(turn);
        // A fresh map per turn, so no cars from the previous pass remain.
        map = std::make_unique<CMap>();
        PrepareRoute(*map, MissionType::Speed);
        map->g_iCarMode = 29;
        map->infoCur.directions[0] = static_cast<char>(turn);
        sys::SeedRandom(99);
        map->EnterNextBlock();
        // For a straight junction EnterNextBlock has already spawned the traffic counted below, so
        // only the turning case calls SpawnJunctionTraffic.
        if (turn != Turn::Straight) {
            map->SpawnJunctionTraffic();
        }
        // The first draw after spawning, compared at the end so that an extra or missing draw in
        // the spawn would show.
        const uint32_t afterSpawn = sys::arc4random();

        sys::SeedRandom(99);
        Replay replay;
        const uint32_t first = sys::arc4random();
        // The very first draw starts the model counter at draw % 29.
        replay.t = static_cast<int>(first % 29);
        int exitCars = 0;
        if (turn == Turn::Straight) {
            // The extra straight-on draw, consumed and discarded.
            sys::arc4random();
            for (int j = 0; j < 3; ++j) {
                replay.c = map->infoCur.aicar[j];
                replay.Car(-10.0f + 21.0f * j, (replay.c + 1) % 3);
                replay.Car(-10.0f + 21.0f * j, (replay.c + 2) % 3);
            }
            exitCars = 6;
        } else {
            for (int k = 0; k < 2; ++k) {
                replay.c = map->infoCur.aicar[k];
                replay.Car(k == 0 ? 38.0f : 59.0f, (replay.c + 1) % 3);
                replay.Car(k == 0 ? 38.0f : 59.0f, (replay.c + 2) % 3);
            }
            replay.Car(80.0f, replay.c);
            exitCars = 5;
        }
        replay.Oncoming();

        const int n = static_cast<int>(replay.cars.size());
        ASSERT_EQ(n, VisibleTraffic(*map));
        for (int i = 0; i < n; ++i) {
            const Car& car = map->cars[i];
            EXPECT_EQ(replay.cars[i].model, car.iType) << i;
            EXPECT_EQ(replay.cars[i].lane, car.iLane) << i;
            const int cx = i < exitCars ? map->g_iDstX : map->g_iNxtX;
            const int cy = i < exitCars ? map->g_iDstY : map->g_iNxtY;
            EXPECT_NEAR(replay.cars[i].along, Along(car, cx, cy), 1e-3f) << i;
        }
        // Nothing else was drawn.
        EXPECT_EQ(afterSpawn, sys::arc4random());
    }
}

TEST_F(Traffic, ParkingGoalRoadGetsARowOfParkedCarsWithAGapForTheBay) {
    for (int mission : {MissionType::VipEscort, MissionType::Parking}) {
        map = std::make_unique<CMap>();
        PrepareRoute(*map, mission, 2);
        map->g_iNoBlockPassed = 2;
        map->g_iRelDirNext = Turn::Right;
        map->nextDir.Set(3);
        map->nexRDir.Set(1);
        // The next junction is (13, 21), but the parked row is measured from cell (14, 21).
        map->g_iNxtX = 13;
        map->g_iNxtY = 21;
        map->SpawnJunctionTraffic();
        EXPECT_EQ(0, map->g_iCurAICar);
        // Eight parked cars on the goal road plus eight oncoming cars. The bases run 6.25 apart
        // from 45 to 95 with 70 left out, and the 12.5 gap between 63.75 and 76.25 is the bay.
        ASSERT_EQ(16, VisibleTraffic(*map));
        const float bases[8] = {45, 51.25f, 57.5f, 63.75f, 76.25f, 82.5f, 88.75f, 95};
        for (int i = 0; i < 8; ++i) {
            const Car& car = map->cars[i];
            EXPECT_EQ(2, car.iLane);
            EXPECT_EQ(0.0f, car.vMax);
            EXPECT_EQ(0.0f, car.v.x);
            // Exactly in place: a shifted car would stand in the bay.
            EXPECT_FLOAT_EQ(bases[i], Along(car, 14, 21)) << i;
        }
        // Parked cars never move.
        const Vector2 at = map->cars[3].rec.center;
        ParkPlayerFarAway();
        StepAll(0.05f);
        EXPECT_EQ(at.x, map->cars[3].rec.center.x);
        // The oncoming road is filled as usual.
        for (int i = 8; i < 16; ++i) {
            // Every oncoming car faces +x.
            EXPECT_EQ(1.0f, map->cars[i].dir.x) << i;
        }
    }
}

// SpawnStraightTraffic first hides route-direction cars just beyond the junction, then adds the
// waves. Speed gets 3 waves starting near -10 at 18 / 3.6, while Highway and Lane get 4 starting
// near 28 at 12 / 3.6. Each also gets 8 oncoming cars.
TEST_F(Traffic, StraightJunctionsClearTheRoadBeyondAndRefillIt) {
    struct {
        int mission;
        int waves;
        float firstBase;
        float speed;
    } cases[] = {
        {MissionType::Speed, 3, -10.0f, 18.0f / 3.6f},
        {MissionType::Highway, 4, 28.0f, 12.0f / 3.6f},
        {MissionType::Lane, 4, 28.0f, 12.0f / 3.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        map = std::make_unique<CMap>();
        PrepareRoute(*map, c.mission);
        map->g_iCarMode = 29;
        // An old car on the road beyond the junction, one oncoming there, and
        // one on the route far beyond.
        Direction d;
        d.Set(2);
        map->cars[60].Spawn(60, 1, 14, 21, d, 1, 0, 0, 100.0f, 30);
        map->cars[61].Spawn(61, 1, 14, 22, d, 1, 0, 0, 80.0f, 30);
        Direction back;
        back.Set(0);
        map->cars[62].Spawn(62, 1, 14, 22, back, 1, 0, 0, 35.0f, 30);
        map->SpawnStraightTraffic();
        // Only the same-direction car near the road ahead is cleared; the farther route car and
        // the oncoming one stay visible.
        EXPECT_FALSE(map->cars[60].bVisible);
        EXPECT_TRUE(map->cars[61].bVisible);
        EXPECT_TRUE(map->cars[62].bVisible);
        EXPECT_EQ(c.waves, map->g_iCurAICar);
        // 2 × waves route cars, 8 oncoming cars, and the two old cars that were kept.
        EXPECT_EQ(2 * c.waves + 8 + 2, VisibleTraffic(*map));
        EXPECT_NEAR(c.firstBase, Along(map->cars[0], 14, 21), 6.0f);
        EXPECT_FLOAT_EQ(c.speed, map->cars[0].v.y);
        EXPECT_FLOAT_EQ(38.0f / 3.6f, map->cars[0].vMax);
        // Oncoming cars follow the route cars in the array, facing -y with top speed 30 / 3.6.
        const Car& oncoming = map->cars[2 * c.waves];
        EXPECT_EQ(-1.0f, oncoming.dir.y);
        EXPECT_FLOAT_EQ(30.0f / 3.6f, oncoming.vMax);
        for (int i = 0; i < 2 * c.waves; ++i) {
            // Route cars avoid the lane their wave's aicar entry leaves free.
            EXPECT_NE(map->infoCur.aicar[i / 2], map->cars[i].iLane) << i;
        }
    }
}

// East-facing cars near the road beyond cell (0, 0) are hidden: at x 105, 174, and 105 with y
// 69.5. Those at x 176 or at (70, 36), and a west-facing car at x 105, are kept.
TEST_F(Traffic, ClearTrafficBeyondHidesOnlyThatDirectionNearTheRoadAhead) {
    Direction east;
    east.Set(1);
    Direction west;
    west.Set(3);
    struct {
        const Direction* d;
        float x, y;
        bool kept;
    } cases[] = {
        {&east, 105.0f, 0.0f, false},  {&east, 105.0f + 69.0f, 0.0f, false},
        {&east, 105.0f, 69.5f, false}, {&east, 105.0f + 71.0f, 0.0f, true},
        {&west, 105.0f, 0.0f, true},   {&east, 105.0f - 35.0f, 36.0f, true},
    };
    for (int i = 0; i < 6; ++i) {
        // Spawn sets the direction and visibility, and the centre is then overwritten with the
        // case's position.
        map->cars[i].Spawn(i, 1, 0, 0, *cases[i].d, 0, 0, 0, 0.0f, 30);
        map->cars[i].rec.center.Set(cases[i].x, cases[i].y);
    }
    map->ClearTrafficBeyond(0, 0, east);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cases[i].kept, map->cars[i].bVisible) << i;
    }
}

}  // namespace
