/*
 * Tests how CMap sets up a round and the car select screen. It covers per-mission constants, start
 * position, car powers derived from abilities and wear, clearing of the previous round, route and
 * barricades, the online layout copy, ResetForCarSelect and ChangeCar. State flows through the
 * globals g_Profile and g_CarSpecs as well as the map's fields. For that reason, SetUp resets the
 * profile, seeds the random source and builds a fresh CMap for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

class RoundStartTest : public ::testing::Test {
protected:
    // The car table is built once for the suite; the tests only read it.
    static void SetUpTestSuite() { g_CarSpecs.Init(); }

    // Each test starts from an empty profile owning only car 0, with seed 7, so generated layouts
    // repeat.
    void SetUp() override {
        g_Profile = PlayerProfile();
        g_Profile.bHasCar[0] = true;
        sys::SeedRandom(7);
        map = std::make_unique<CMap>();
    }
    void TearDown() override { sys::UnseedRandom(); }

    // StartRound reads g_iMissionType and g_iCarMode, so both are set before it runs.
    void Start(int mission, int car = 0) {
        map->g_iMissionType = mission;
        map->g_iCarMode = car;
        map->StartRound();
    }

    std::unique_ptr<CMap> map;
};

// Only Fuel starts with 100 fuel. BrokenBrake and Truck start the gauge at 120. Highway and Lane
// start at y 2900. Truck replaces the chosen car 4 and the opponent's preset type 3 with
// kTruckCar, while other missions keep both.
TEST_F(RoundStartTest, PerMissionConstants) {
    struct {
        int mission, blocks;
        float fuel, gauge, startY;
        int car;
    } cases[] = {
        {MissionType::Speed, 6, 500.0f, 150.0f, 2830.0f, 4},
        {MissionType::Highway, 9, 500.0f, 150.0f, 2900.0f, 4},
        {MissionType::Drift, 5, 500.0f, 150.0f, 2830.0f, 4},
        {MissionType::Fuel, 5, 100.0f, 150.0f, 2830.0f, 4},
        {MissionType::VipEscort, 5, 500.0f, 150.0f, 2830.0f, 4},
        {MissionType::Parking, 2, 500.0f, 150.0f, 2830.0f, 4},
        {MissionType::BrokenBrake, 6, 500.0f, 120.0f, 2830.0f, 4},
        {MissionType::Truck, 5, 500.0f, 120.0f, 2830.0f, kTruckCar},
        {MissionType::Lane, 8, 500.0f, 150.0f, 2900.0f, 4},
    };
    for (const auto& c : cases) {
        // Called by hand so each case gets a fresh profile, seed and map.
        SetUp();
        map->opponent.m_type = 3;
        Start(c.mission, 4);
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        EXPECT_EQ(c.blocks, map->g_iNoBlockForMission);
        EXPECT_EQ(c.fuel, map->g_fGasLeft);
        EXPECT_EQ(c.fuel, map->g_fGasInitial);
        EXPECT_EQ(c.gauge, map->g_fScore);
        EXPECT_EQ(c.car, map->g_iCarMode);
        EXPECT_EQ(c.car, map->player.m_type);
        EXPECT_EQ(c.mission == MissionType::Truck ? kTruckCar : 3, map->opponent.m_type);
        EXPECT_FLOAT_EQ(c.startY, map->player.m_cy);
        EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
        EXPECT_EQ(c.mission, map->infoCur.iMissionType);
    }
}

// The right-hand start x of 1964.8 and the left-hand 1955.2 lie 4.8 either side of 1960, which is
// 14 × 140 and matches grid column 14. Likewise 2800 is 20 × 140, matching row 20.
TEST_F(RoundStartTest, StartsInTheMiddleLaneOfTheDriversSide) {
    struct {
        bool rightDriver;
        float x;
    } cases[] = {{true, 1964.8f}, {false, 1955.2f}};
    for (const auto& c : cases) {
        g_Profile.bRightDriver = c.rightDriver;
        Start(MissionType::Speed);
        EXPECT_FLOAT_EQ(c.x, map->player.m_cx) << c.rightDriver;
        EXPECT_EQ(14, map->player.g_iCX);
        EXPECT_EQ(20, map->player.g_iCY);
        // m_y is the start y less car 0's pitch from the spec table.
        EXPECT_NEAR(2830.0f - g_CarSpecs[0].pitch, map->player.m_y, 1e-3f);
        EXPECT_FALSE(map->player.IsOffRoad());
        // The opponent's ghost starts on the same spot.
        EXPECT_EQ(map->player.m_cx, map->opponent.m_cx);
        EXPECT_EQ(map->player.m_cy, map->opponent.m_cy);
        EXPECT_EQ(180.0f, map->opponent.m_CarAngle);
    }
}

// Condition k is 1.0 up to 1000 damage, then 1 − (damage − 1000) / 10000, floored at 0.2. So 1001
// gives 0.9999, 5000 gives 0.6, and both 9000 and 20000 give 0.2.
TEST_F(RoundStartTest, PowersFromAbilitiesUpgradesAndCondition) {
    // Car 0: Engine 10, Brake 10, Tire 10, Fuel 40, Comfort 10.
    struct {
        int damage;
        int engineUpgrade;
        float condition;
    } cases[] = {
        {0, 0, 1.0f},    {1000, 0, 1.0f},  {1001, 0, 0.9999f}, {5000, 0, 0.6f},
        {9000, 0, 0.2f}, {20000, 0, 0.2f}, {0, 5, 1.0f},       {5000, 5, 0.6f},
    };
    for (const auto& c : cases) {
        g_Profile.iCarDamage[0] = c.damage;
        g_Profile.iUpgrade[0][kAbilityEngine] = c.engineUpgrade;
        Start(MissionType::Speed);
        const float k = c.condition;
        SCOPED_TRACE(testing::Message() << "damage " << c.damage << " upgrade " << c.engineUpgrade);
        // With upgrade 5 and k 0.6, engine power is 2.9 + 0.03 × 0.6 × 15 = 3.17. Brake and tire
        // powers use the unupgraded 10.
        EXPECT_NEAR(2.9f + 0.03f * k * (10 + c.engineUpgrade), map->g_fEnginePower, 1e-4f);
        EXPECT_NEAR(7.0f + 0.08f * k * 10, map->g_fBrakePower, 1e-4f);
        EXPECT_NEAR(15.5f + 0.12f * k * 10, map->g_fTirePower, 1e-4f);
        // Comfort use is 170 / (40 + k × comfort) and fuel use is 60 / (20 + k × fuel), so better
        // condition lowers both.
        EXPECT_NEAR(170.0f / (40.0f + k * 10), map->g_fComfortConsume, 1e-4f);
        EXPECT_NEAR(60.0f / (20.0f + k * 40), map->g_fFuelConsume, 1e-4f);
    }
    // The worked figures for a sound car 0.
    g_Profile.iCarDamage[0] = 0;
    g_Profile.iUpgrade[0][kAbilityEngine] = 0;
    Start(MissionType::Speed);
    // 2.9 + 0.03 × 10 = 3.2, 60 / (20 + 40) = 1.0 and 170 / (40 + 10) = 3.4.
    EXPECT_FLOAT_EQ(3.2f, map->g_fEnginePower);
    EXPECT_FLOAT_EQ(1.0f, map->g_fFuelConsume);
    EXPECT_FLOAT_EQ(3.4f, map->g_fComfortConsume);
}

TEST_F(RoundStartTest, UpgradesOfEveryAbilityCountAndTheTruckIgnoresWear) {
    g_Profile.bHasCar[3] = true;
    for (int a = 0; a < kAbilityCount; ++a)
        g_Profile.iUpgrade[3][a] = 4;
    Start(MissionType::Speed, 3);  // 40, 40, 40, 10, 20
    // Four upgrades lift engine, brake and tire to 44, comfort to 24 (170 / 64) and fuel to 14 (60
    // / 34).
    EXPECT_NEAR(2.9f + 0.03f * 44, map->g_fEnginePower, 1e-4f);
    EXPECT_NEAR(7.0f + 0.08f * 44, map->g_fBrakePower, 1e-4f);
    EXPECT_NEAR(15.5f + 0.12f * 44, map->g_fTirePower, 1e-4f);
    EXPECT_NEAR(170.0f / 64.0f, map->g_fComfortConsume, 1e-4f);
    EXPECT_NEAR(60.0f / 34.0f, map->g_fFuelConsume, 1e-4f);

    // Both cars carry 9000 damage, yet the Truck mission swaps in kTruckCar at full condition and
    // without car 3's upgrades; fuel use is 60 / (20 + 10).
    g_Profile.iCarDamage[kTruckCar] = 9000;
    g_Profile.iCarDamage[3] = 9000;
    Start(MissionType::Truck, 3);  // the truck: 10, 10, 30, 10, 10 at full condition
    EXPECT_NEAR(2.9f + 0.03f * 10, map->g_fEnginePower, 1e-4f);
    EXPECT_NEAR(15.5f + 0.12f * 30, map->g_fTirePower, 1e-4f);
    EXPECT_NEAR(60.0f / 30.0f, map->g_fFuelConsume, 1e-4f);
}

// Every field is dirtied first, so each expectation after Start shows that StartRound resets it
// rather than relying on a fresh map.
TEST_F(RoundStartTest, ClearsTheLastRoundAndSetsUpTheRoute) {
    g_Profile.iRecord[MissionType::Parking] = 8765;
    CMap& m = *map;
    m.g_bNowTurning = m.g_bEmergency = true;
    m.g_iBlinker = 1;
    m.g_fSpeed = m.g_fSpeedLast = m.g_fSpeedMax = 20.0f;
    m.g_fBrakeTime = m.g_fTravelDistance = m.g_fDriftDistance = 55.0f;
    m.g_fTravelDistanceWhenSubMissionFinished = m.g_fTurnStartTime = m.g_fTravelTime = 66.0f;
    m.g_iPerfectTurn = m.g_iSubMissionCount = m.g_iAcquiredCoinForThisStage = 4;
    m.g_iGear = 0;
    m.g_iSubMissionLane = 2;
    m.g_iCurAICar = 17;
    m.player.v.Set(3.0f, 4.0f);
    m.player.a.Set(1.0f, 1.0f);
    m.player.fMissionDistance = m.opponent.fMissionDistance = 900.0f;
    m.opponent.v.Set(5.0f, 5.0f);
    m.driftlist.Add(1.0f, 2.0f, 3.0f);
    m.poslist.Add(0.02f, 77.0f);
    for (Car& car : m.cars)
        car.bVisible = true;

    Start(MissionType::Parking);
    EXPECT_FALSE(m.g_bNowTurning);
    EXPECT_FALSE(m.g_bEmergency);
    EXPECT_EQ(0, m.g_iBlinker);
    EXPECT_EQ(0.0f, m.g_fSpeed);
    EXPECT_EQ(0.0f, m.g_fSpeedLast);
    EXPECT_EQ(0.0f, m.g_fSpeedMax);
    EXPECT_EQ(0.0f, m.g_fBrakeTime);
    EXPECT_EQ(0.0f, m.g_fTravelDistance);
    EXPECT_EQ(0.0f, m.g_fDriftDistance);
    EXPECT_EQ(0.0f, m.g_fTravelDistanceWhenSubMissionFinished);
    EXPECT_EQ(0.0f, m.g_fTurnStartTime);
    EXPECT_EQ(0.0f, m.g_fTravelTime);
    EXPECT_EQ(0, m.g_iPerfectTurn);
    EXPECT_EQ(0, m.g_iSubMissionCount);
    EXPECT_EQ(0, m.g_iAcquiredCoinForThisStage);
    // The reset sets gear 3 and the sub mission lane to -1, not to zero.
    EXPECT_EQ(3, m.g_iGear);
    EXPECT_EQ(-1, m.g_iSubMissionLane);
    EXPECT_EQ(0, m.g_iNoBlockPassed);
    // The stored Parking record divided by 100: 8765 gives 87.65.
    EXPECT_FLOAT_EQ(87.65f, m.g_fScoreLast);
    EXPECT_FALSE(m.checkpoint.bVisible);
    EXPECT_EQ(0.0f, m.player.v.x);
    EXPECT_EQ(0.0f, m.player.a.y);
    EXPECT_EQ(0.0f, m.player.fMissionDistance);
    EXPECT_EQ(0.0f, m.opponent.fMissionDistance);
    EXPECT_EQ(0.0f, m.opponent.v.x);
    EXPECT_FALSE(m.player.bBrake);

    // Rings ready for the first frame.
    EXPECT_EQ(0, m.driftlist.index);
    EXPECT_EQ(0.0f, m.driftlist.driftinfos[1].fX);
    // The ring held 77 for a past sample; after the reset, a lookup into the past returns the
    // start heading, 180.
    EXPECT_FLOAT_EQ(180.0f, m.poslist.GetPastAngle(0.09f));

    // Route: from junction (14, 20) towards (14, 21), first turn read.
    EXPECT_EQ(14, m.g_iCurX);
    EXPECT_EQ(20, m.g_iCurY);
    EXPECT_EQ(14, m.g_iDstX);
    EXPECT_EQ(21, m.g_iDstY);
    EXPECT_EQ(0, m.currDir.x);
    EXPECT_EQ(1, m.currDir.y);
    EXPECT_EQ(2, m.g_iRelDirLast);
    EXPECT_EQ(0, m.g_iRelDirCur);
    // The first layout direction becomes the next turn. nextDir is currDir turned by it, and the
    // following junction lies one step past the destination along nextDir.
    EXPECT_EQ(m.infoCur.directions[0], m.g_iRelDirNext);
    EXPECT_EQ(2, m.currDir.GetAngleIndex());
    EXPECT_EQ(m.currDir.GetTurnedIndex(m.g_iRelDirNext), m.nextDir.GetAngleIndex());
    EXPECT_EQ(m.g_iDstX + m.nextDir.x, m.g_iNxtX);
    EXPECT_EQ(m.g_iDstY + m.nextDir.y, m.g_iNxtY);

    // The start junction's barricades ring it 32 m out; the centre splits
    // lie around it too.
    const GObject* start = m.barricades + m.g_iLastBarricadeIndex;
    // The junction centre is (1960, 2800). Barricades 0 and 2 sit at y 2800 ∓ 32, barricades 1 and
    // 3 at x 1960 ± 32, and centre split 1 lies 70 below it at y 2870.
    EXPECT_FLOAT_EQ(2768.0f, start[0].rec.center.y);
    EXPECT_FLOAT_EQ(1992.0f, start[1].rec.center.x);
    EXPECT_FLOAT_EQ(2832.0f, start[2].rec.center.y);
    EXPECT_FLOAT_EQ(1928.0f, start[3].rec.center.x);
    EXPECT_FLOAT_EQ(1960.0f, start[0].rec.center.x);
    EXPECT_FLOAT_EQ(2800.0f, start[1].rec.center.y);
    EXPECT_FLOAT_EQ(2870.0f, m.centersplit[1].rec.center.y);
    EXPECT_FLOAT_EQ(1960.0f, m.centersplit[1].rec.center.x);
}

// Offline, StartRound generates the layout for the mission. Online, it copies the directions and
// traffic waves from infoOnline but leaves infoCur's mission type at 99. Block count still follows
// g_iMissionType, which here is Highway's 9.
TEST_F(RoundStartTest, OfflineGeneratesTheLayoutOnlineCopiesTheAgreedOne) {
    Start(MissionType::Drift);
    EXPECT_EQ(MissionType::Drift, map->infoCur.iMissionType);
    EXPECT_NE(0, map->infoCur.directions[0]);  // a generated route never starts straight on
    for (char d : map->infoCur.directions)
        EXPECT_NE(2, d);  // nor turns back in DRIFT

    RoundInfo agreed;
    agreed.iMissionType = MissionType::Speed;
    for (int i = 0; i < kRoundDirections; ++i)
        agreed.directions[i] = static_cast<char>(i % 2 == 0 ? 1 : 3);
    for (int i = 0; i < kRoundTrafficWaves; ++i)
        agreed.aicar[i] = static_cast<char>(i % 3);
    map->infoOnline = agreed;
    map->g_bOnlineMode = true;
    map->infoCur.iMissionType = 99;
    Start(MissionType::Highway);
    EXPECT_EQ(0, memcmp(agreed.directions, map->infoCur.directions, sizeof agreed.directions));
    EXPECT_EQ(0, memcmp(agreed.aicar, map->infoCur.aicar, sizeof agreed.aicar));
    EXPECT_EQ(99, map->infoCur.iMissionType);
    // The agreed first direction, 1, becomes the next turn.
    EXPECT_EQ(1, map->g_iRelDirNext);
    EXPECT_EQ(9, map->g_iNoBlockForMission);
}

// For both driving sides, the reset hides every object, traffic car and barricade. It also clears
// inertia, faces currDir index 0, and parks the car at y 1904 in the start lane with the brake
// lights on.
TEST_F(RoundStartTest, CarSelectShowsTheCarWithBrakeLightsAndAnEmptyWorld) {
    for (bool right : {true, false}) {
        g_Profile.bRightDriver = right;
        Start(MissionType::Speed);
        map->checkpoint.bVisible = map->driver.bVisible = true;
        map->parking.bVisible = map->professor.bVisible = true;
        map->cars[5].bVisible = true;
        map->vecInertia.Set(1.0f, 2.0f);
        map->g_iCarMode = 0;

        map->ResetForCarSelect();
        SCOPED_TRACE(testing::Message() << "right " << right);
        EXPECT_FALSE(map->checkpoint.bVisible);
        EXPECT_FALSE(map->driver.bVisible);
        EXPECT_FALSE(map->parking.bVisible);
        EXPECT_FALSE(map->professor.bVisible);
        for (const Car& car : map->cars)
            EXPECT_FALSE(car.bVisible);
        for (const GObject& b : map->barricades)
            EXPECT_FALSE(b.bVisible);
        EXPECT_EQ(0.0f, map->vecInertia.x);
        EXPECT_EQ(0.0f, map->vecInertia.y);
        EXPECT_EQ(0, map->currDir.GetAngleIndex());
        EXPECT_FLOAT_EQ(right ? 1964.8f : 1955.2f, map->player.m_cx);
        EXPECT_FLOAT_EQ(1904.0f, map->player.m_cy);
        EXPECT_FLOAT_EQ(180.0f, map->player.m_CarAngle);
        EXPECT_TRUE(map->player.bBrake);
    }
}

// Cars are offered when owned or rented with distance left. 17 is skipped because its rent is 0,
// and 20 is offered on rent alone. Stepping wraps, so 20 goes forward to 0 and 0 goes back to 20.
// Starting from car 5, which is not offered, stepping forward still reaches 15.
TEST_F(RoundStartTest, ChangeCarStepsToTheNextCarThePlayerMayDrive) {
    g_Profile.bHasCar[3] = true;
    g_Profile.bHasCar[15] = true;
    g_Profile.bHasCar[17] = true;  // a rental whose distance is used up
    g_Profile.iCarRent[17] = 0;
    g_Profile.iCarRent[20] = 1200;
    g_Profile.bHasCar[28] = g_Profile.bHasCar[29] = true;  // never offered
    struct {
        int from, step, to;
    } cases[] = {
        {0, 1, 3},  {3, 1, 15}, {15, 1, 20},  {20, 1, 0},  {0, -1, 20}, {20, -1, 15},
        {3, -1, 0}, {29, 1, 0}, {28, -1, 20}, {29, -1, 0}, {5, 1, 15},
    };
    for (const auto& c : cases) {
        map->g_bOnlineMode = false;
        map->g_iCarMode = c.from;
        map->player.bBrake = false;
        map->ChangeCar(c.step);
        EXPECT_EQ(c.to, map->g_iCarMode) << c.from << " step " << c.step;
        // A real change also retypes the car, moves it to y 1904 and turns the brake lights on.
        if (c.to != c.from) {
            EXPECT_EQ(c.to, map->player.m_type);
            EXPECT_FLOAT_EQ(1904.0f, map->player.m_cy);
            EXPECT_TRUE(map->player.bBrake);
        }
    }
}

// With car 0 the only one on offer, both directions come back to it.
TEST_F(RoundStartTest, ChangeCarWithNothingElseToDriveKeepsTheSelection) {
    map->g_iCarMode = 0;
    map->ResetForCarSelect();
    map->ChangeCar(1);
    EXPECT_EQ(0, map->g_iCarMode);
    map->ChangeCar(-1);
    EXPECT_EQ(0, map->g_iCarMode);

    // Not even car 0 owned: the selection stays where it was.
    g_Profile.bHasCar[0] = false;
    map->g_iCarMode = 29;
    map->ChangeCar(1);
    EXPECT_EQ(29, map->g_iCarMode);
}

// Online, ChangeCar switches type and texture to the next owned car, 2, but leaves the position
// and heading set by Place.
TEST_F(RoundStartTest, OnlineChangeCarKeepsTheCarWhereItStands) {
    g_Profile.bHasCar[2] = true;
    Start(MissionType::Speed);
    map->g_bOnlineMode = true;
    map->player.Place(0, 2200.0f, 3000.0f, 90.0f);
    map->ChangeCar(1);
    EXPECT_EQ(2, map->g_iCarMode);
    EXPECT_EQ(2, map->player.m_type);
    EXPECT_EQ(g_CarSpecs[2].texture, map->player.m_iTex);
    EXPECT_FLOAT_EQ(2200.0f, map->player.m_cx);
    EXPECT_FLOAT_EQ(3000.0f, map->player.m_cy);
    EXPECT_FLOAT_EQ(90.0f, map->player.m_CarAngle);
}

}  // namespace
