/*
 * Drives whole rounds through CMap with a ScriptedDriver. It checks that every mission can be
 * finished on either side of the road, and that hitting a barricade or traffic ends the round in a
 * crash. StartRound seeds the random source and sets the driving side on the global profile. It
 * then calls ResetForCarSelect before StartRound on a fresh map. The driver then runs the map and
 * returns a Report with the outcome, elapsed seconds and collision flags.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/ScriptedDriver.h"
#include "tests/support/WorldSetup.h"

namespace {

using Outcome = ScriptedDriver::Outcome;
using Plan = ScriptedDriver::Plan;

// Indexed by mission type in trace messages, so the order must follow the MissionType values.
const char* kNames[MissionType::Count] = {"SPEED",   "HIGHWAY",      "DRIFT", "FUEL", "VIP ESCORT",
                                          "PARKING", "BROKEN BRAKE", "TRUCK", "LANE"};

struct RoundPlaythrough : ::testing::Test {
    // As a member it is constructed before SetUp and destroyed after each test body.
    ScopedWorldState restoreWorld;
    void SetUp() override { g_CarSpecs.Init(); }

    // Mission select, then Race: the world is reset for the car view first.
    std::unique_ptr<CMap> StartRound(int mission, bool rightDriver, uint64_t seed) {
        sys::SeedRandom(seed);
        g_Profile.bRightDriver = rightDriver;
        auto map = std::make_unique<CMap>();
        map->g_iCarMode = 0;
        map->g_iMissionType = mission;
        map->ResetForCarSelect();
        map->StartRound();
        return map;
    }
};

TEST_F(RoundPlaythrough, EveryMissionIsDrivenToItsGoalOnBothSidesOfTheRoad) {
    for (int mission = 0; mission < MissionType::Count; ++mission) {
        for (bool rightDriver : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << kNames[mission] << (rightDriver ? " right" : " left") << "-hand drive");
            // Each of the 18 mission and side pairs gets its own seed, 1000 + 2 × mission + side;
            // for example, mission 2 with right-hand drive uses 1005.
            auto map = StartRound(mission, rightDriver, 1000 + mission * 2 + rightDriver);
            ScriptedDriver driver(*map);
            const ScriptedDriver::Report r = driver.Drive(200.0f);
            // On failure the message dumps position, heading, speed, collision flags and the
            // mission counters at the moment the drive stopped, to show where the driver got stuck
            // or lost.
            EXPECT_EQ(Outcome::Completed, r.outcome)
                << "after " << r.seconds << " s, " << map->g_iNoBlockPassed << " blocks, at ("
                << map->player.m_cx << ", " << map->player.m_cy << ") heading "
                << map->player.m_CarAngle << ", speed " << map->g_fSpeed << ", offroad "
                << r.offRoad << " barricade " << r.hitBarricadeOrSplit << " traffic "
                << r.hitTraffic << ", drift " << map->g_fDriftDistance << ", lanes "
                << map->g_iSubMissionCount << ", fuel " << map->g_fGasLeft;
            // Completion must mean passing more blocks than the mission asks for.
            EXPECT_GT(map->g_iNoBlockPassed, map->g_iNoBlockForMission);
            // VIP escort and parking end stopped in gear 0 in the parking lot with the professor
            // shown. Every other mission ends with its checkpoint visible.
            if (mission == MissionType::VipEscort || mission == MissionType::Parking) {
                EXPECT_EQ(0, map->g_iGear);
                EXPECT_TRUE(map->g_bInParkingLot);
                EXPECT_TRUE(map->professor.bVisible);
            } else {
                EXPECT_TRUE(map->checkpoint.bVisible);
            }
            if (mission == MissionType::Lane) {
                EXPECT_GT(map->g_iSubMissionCount, 11);
            }
            if (mission == MissionType::Drift) {
                EXPECT_GT(map->g_fDriftDistance, 40.0f);
            }
            // Drive is allowed 200, but a finished round must show less than 180 of travel time.
            EXPECT_LT(map->g_fTravelTime, 180.0f);
        }
    }
}

}  // namespace

// IgnoreTurns drives straight on where the route turns and must hit a barricade or centre split.
// RamTraffic must hit a traffic car. Each is tried on both driving sides with seed 77. Neither may
// leave the road or count as mission complete.
TEST_F(RoundPlaythrough, DrivingIntoABarricadeOrTrafficEndsInACrash) {
    struct {
        const char* name;
        Plan plan;
        int mission;
        bool rightDriver;
        bool barricade, traffic;
    } cases[] = {
        {"straight on at a turn", Plan::IgnoreTurns, MissionType::Speed, false, true, false},
        {"straight on at a turn, right-hand drive", Plan::IgnoreTurns, MissionType::Truck, true,
         true, false},
        {"into the car ahead", Plan::RamTraffic, MissionType::Highway, false, false, true},
        {"into the car ahead, right-hand drive", Plan::RamTraffic, MissionType::Lane, true, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = StartRound(c.mission, c.rightDriver, 77);
        ScriptedDriver driver(*map, c.plan);
        const ScriptedDriver::Report r = driver.Drive(120.0f);
        ASSERT_EQ(Outcome::Crashed, r.outcome) << r.seconds << " s";
        EXPECT_FALSE(r.offRoad);
        EXPECT_EQ(c.barricade, r.hitBarricadeOrSplit);
        EXPECT_EQ(c.traffic, r.hitTraffic);
        // The driver got out and stands beside the car.
        EXPECT_TRUE(map->driver.bVisible);
        EXPECT_FALSE(map->CheckMissionComplete());
    }
}
