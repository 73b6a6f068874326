/*
 * Exercises CMap's block-by-block route logic on a grid whose junctions sit every 140 units.
 * EnterNextBlock reads the next turn, swaps and places the two sets of four barricades, and shows
 * a parking bay or checkpoint at the right time. UpdateBlockProgress is called once per simulated
 * frame after MoveCar; it prepares traffic, starts and ends the turning state, counts passed
 * blocks and flips the barricades behind. The tidying helpers are tested on their own. Each test
 * starts from a fresh CMap with a right-hand driver and a fixed random seed, so the traffic counts
 * it checks repeat from run to run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/WorldSetup.h"

namespace {

// Column 14 gives x = 1960 and row 21 gives y = 2940; the start junction is one row back, at y =
// 2800.
constexpr float kX = 140.0f * 14;  // x of the start column
constexpr float kY = 140.0f * 21;  // y of the first junction ahead

// The map is rebuilt inside tests that loop over cases, so no state carries from one case to the
// next.
struct BlockProgress : ::testing::Test {
    std::unique_ptr<CMap> map = std::make_unique<CMap>();
    void SetUp() override {
        g_Profile.bRightDriver = true;
        // A fixed seed makes the exact traffic counts checked below, such as 13 cars and AI index
        // 3, reproducible.
        sys::SeedRandom(7);
    }
    ScopedWorldState restoreWorld;

    // The round start's placement of the set around the start junction.
    void PlaceStartBarricades() {
        // The start junction's set is written into whichever slot block is currently marked
        // "next", so the swap in EnterNextBlock moves it to "last". Barricade k sits on the road
        // that leaves the junction in heading k: 0 is -y, 1 is +x, 2 is +y, 3 is -x.
        const int n = map->g_iNextBarricadeIndex;
        const float y = 140.0f * 20;
        map->barricades[n + 0].rec.center.Set(kX, y - 32.0f);
        map->barricades[n + 1].rec.center.Set(kX + 32.0f, y);
        map->barricades[n + 2].rec.center.Set(kX, y + 32.0f);
        map->barricades[n + 3].rec.center.Set(kX - 32.0f, y);
    }
    Car& AddCar(int slot, float x, float y, int dirIndex, int lane = 1) {
        Direction d;
        d.Set(dirIndex);
        Car& car = map->cars[slot];
        // The spawn position is overwritten right after spawning, so only the slot, heading and
        // lane given here matter to the tests.
        car.Spawn(slot, 3, 0, 0, d, lane, 0, 0, 0.0f, 40);
        car.rec.center.Set(x, y);
        return car;
    }
    // A barricade counts as open when it is hidden.
    bool Open(int index) const { return !map->barricades[index].bVisible; }
};

TEST_F(BlockProgress, EnteringTheFirstBlockReadsTheTurnAndClosesTheOtherRoads) {
    struct {
        int turn;
        int nextIndex;  // heading index after the junction ahead
        int nxtX, nxtY;
        bool straightTraffic;
    } cases[] = {
        {Turn::Straight, 2, 14, 23, true},
        {Turn::Right, 3, 13, 22, false},
        {Turn::Left, 1, 15, 22, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        // A fresh map for each case, so flags and barricade state from the previous turn cannot
        // leak in.
        map = std::make_unique<CMap>();
        PrepareRoute(*map, MissionType::Speed);
        PlaceStartBarricades();
        map->g_iDstY = 21;
        map->g_iNxtY = 22;
        map->infoCur.directions[0] = static_cast<char>(c.turn);
        // Both flags are set true beforehand to prove that entering a block resets them.
        map->g_bPreparedForNext = true;
        map->g_bFlippedLastBarricades = true;
        map->EnterNextBlock();

        EXPECT_EQ(c.turn, map->g_iRelDirNext);
        EXPECT_EQ(c.nextIndex, map->nextDir.GetAngleIndex());
        // nexRDir must be the exact reverse of nextDir.
        EXPECT_EQ(-map->nextDir.x, map->nexRDir.x);
        EXPECT_EQ(-map->nextDir.y, map->nexRDir.y);
        EXPECT_FALSE(map->g_bPreparedForNext);
        EXPECT_FALSE(map->g_bFlippedLastBarricades);

        // The sets swapped: the start junction's set is now behind the car.
        ASSERT_EQ(4, map->g_iLastBarricadeIndex);
        ASSERT_EQ(0, map->g_iNextBarricadeIndex);
        for (int k = 0; k < 4; ++k) {
            // Behind the car, only road 2 (+y) stays open: the road it drove out on towards the
            // junction ahead.
            EXPECT_EQ(k == 2, Open(4 + k)) << "behind " << k;
            // Ahead, the arrival road 0 (-y) and the exit road for the chosen turn are open; the
            // other roads are closed.
            const bool routeOpen = k == c.nextIndex || k == 0;
            EXPECT_EQ(routeOpen, Open(k)) << "ahead " << k;
        }
        // The new set is placed around the junction at row 21 with the same 32-unit offsets as the
        // start set.
        EXPECT_FLOAT_EQ(kX, map->barricades[0].rec.center.x);
        EXPECT_FLOAT_EQ(kY - 32.0f, map->barricades[0].rec.center.y);
        EXPECT_FLOAT_EQ(kX + 32.0f, map->barricades[1].rec.center.x);
        EXPECT_FLOAT_EQ(kY + 32.0f, map->barricades[2].rec.center.y);
        EXPECT_FLOAT_EQ(kX - 32.0f, map->barricades[3].rec.center.x);
        EXPECT_FLOAT_EQ(kY, map->barricades[3].rec.center.y);

        // Straight-on junctions get their traffic now, turning ones later.
        EXPECT_EQ(c.straightTraffic, VisibleTraffic(*map) > 0);
        EXPECT_EQ(c.straightTraffic ? 3 : 0, map->g_iCurAICar);
        EXPECT_FALSE(map->checkpoint.bVisible);
    }
}

TEST_F(BlockProgress, DrivingThroughARightTurnPreparesTurnsCountsAndTidies) {
    PrepareRoute(*map, MissionType::Speed);
    PlaceStartBarricades();
    map->infoCur.directions[0] = Turn::Right;
    map->infoCur.directions[1] = Turn::Straight;
    map->EnterNextBlock();
    // 4.8 units to +x of the centre line, in the lane for driving towards +y with a right-hand
    // driver.
    const float x = kX + 4.8f;

    map->g_fTravelTime = 3.0f;
    MoveCar(*map, x, kY - 31.0f, 180.0f);
    // At 31 units before the junction nothing is prepared yet; at 29 it is, so the trigger lies
    // between the two.
    EXPECT_FALSE(map->UpdateBlockProgress());
    EXPECT_FALSE(map->g_bPreparedForNext);
    EXPECT_EQ(0, VisibleTraffic(*map));

    MoveCar(*map, x, kY - 29.0f, 180.0f);
    EXPECT_FALSE(map->UpdateBlockProgress());
    EXPECT_TRUE(map->g_bPreparedForNext);
    EXPECT_EQ(13, VisibleTraffic(*map));
    EXPECT_EQ(2, map->g_iCurAICar);
    EXPECT_FALSE(map->g_bNowTurning);

    map->g_fTravelTime = 4.0f;
    MoveCar(*map, x, kY - 19.0f, 180.0f);
    EXPECT_FALSE(map->UpdateBlockProgress());
    // Turning starts somewhere between 29 and 19 units before the junction and stamps the current
    // travel time.
    EXPECT_TRUE(map->g_bNowTurning);
    EXPECT_FLOAT_EQ(4.0f, map->g_fTurnStartTime);
    // Preparing happens once per block.
    EXPECT_EQ(2, map->g_iCurAICar);

    // The approach re-arms the zone every frame: the last frame's time wins.
    map->g_fTravelTime = 4.5f;
    MoveCar(*map, x, kY - 12.0f, 180.0f);
    EXPECT_FALSE(map->UpdateBlockProgress());
    EXPECT_FLOAT_EQ(4.5f, map->g_fTurnStartTime);

    map->g_fTravelTime = 5.0f;
    MoveCar(*map, kX + 2.0f, kY - 8.0f, 225.0f);
    // Crossing into the new block returns true. Heading 3 (-x) follows the right turn, the
    // destination moves to column 13, and the turn history shifts from next to current to last.
    EXPECT_TRUE(map->UpdateBlockProgress());
    EXPECT_EQ(1, map->g_iNoBlockPassed);
    EXPECT_EQ(3, map->currDir.GetAngleIndex());
    EXPECT_EQ(14, map->g_iCurX);
    EXPECT_EQ(21, map->g_iCurY);
    EXPECT_EQ(13, map->g_iDstX);
    EXPECT_EQ(21, map->g_iDstY);
    EXPECT_EQ(Turn::Right, map->g_iRelDirCur);
    EXPECT_EQ(Turn::Straight, map->g_iRelDirLast);
    EXPECT_TRUE(map->g_bNowTurning);
    // The centre splits now sit half a cell (70 units) around the junction just passed.
    EXPECT_FLOAT_EQ(kY - 70.0f, map->centersplit[0].rec.center.y);
    EXPECT_FLOAT_EQ(kX + 70.0f, map->centersplit[3].rec.center.x);

    map->EnterNextBlock();
    EXPECT_EQ(Turn::Straight, map->g_iRelDirNext);
    EXPECT_EQ(12, map->g_iNxtX);
    // Behind the car only its exit road (towards -x) is open.
    for (int k = 0; k < 4; ++k) {
        // Only road 3 (-x), the exit road the car took, is open in the set behind.
        EXPECT_EQ(k == 3, Open(map->g_iLastBarricadeIndex + k)) << k;
    }

    // 17 m past the junction the car is still turning; 19 m past it is not.
    MoveCar(*map, kX - 17.0f, kY + 4.8f, 270.0f);
    map->UpdateBlockProgress();
    EXPECT_TRUE(map->g_bNowTurning);
    MoveCar(*map, kX - 19.0f, kY + 4.8f, 270.0f);
    map->UpdateBlockProgress();
    EXPECT_FALSE(map->g_bNowTurning);

    // 50 m past, the junction behind is flipped: the exit road closes behind
    // the car and the other roads open.
    MoveCar(*map, kX - 50.0f, kY + 4.8f, 270.0f);
    map->UpdateBlockProgress();
    // The flip happens only once the car is more than 50 units past the junction, and 51 is
    // enough.
    EXPECT_FALSE(map->g_bFlippedLastBarricades);
    MoveCar(*map, kX - 51.0f, kY + 4.8f, 270.0f);
    map->UpdateBlockProgress();
    EXPECT_TRUE(map->g_bFlippedLastBarricades);
    for (int k = 0; k < 4; ++k) {
        // After the flip the set inverts: the exit road closes behind the car and the other three
        // roads open.
        EXPECT_EQ(k != 3, Open(map->g_iLastBarricadeIndex + k)) << k;
    }
}

TEST_F(BlockProgress, ATurnBackIsPreparedLateAndClearsOncomingTrafficFirst) {
    PrepareRoute(*map, MissionType::Speed);
    map->infoCur.directions[0] = Turn::Back;
    map->EnterNextBlock();
    AddCar(60, kX + 4.8f, kY - 60.0f, 2);  // same way as the player
    AddCar(61, kX - 4.8f, kY - 60.0f, 0);  // oncoming
    AddCar(62, kX + 60.0f, kY + 4.8f, 1);  // on the crossing road

    // For a turn back, 14 units before the junction is still too early to prepare; 12 is late
    // enough. The right turn prepared near 30 units.
    MoveCar(*map, kX + 4.8f, kY - 14.0f, 180.0f);
    map->UpdateBlockProgress();
    EXPECT_FALSE(map->g_bPreparedForNext);
    EXPECT_TRUE(map->cars[61].bVisible);

    MoveCar(*map, kX + 4.8f, kY - 12.0f, 180.0f);
    map->UpdateBlockProgress();
    EXPECT_TRUE(map->g_bPreparedForNext);
    EXPECT_TRUE(map->cars[60].bVisible);
    // Preparing for a turn back hides oncoming and crossing cars, keeps same-direction traffic,
    // and adds new traffic.
    EXPECT_FALSE(map->cars[61].bVisible);
    EXPECT_FALSE(map->cars[62].bVisible);
    EXPECT_GT(VisibleTraffic(*map), 1);
}

// The bay sits 8 units and the professor 5 units off the road centre. This puts them midway along
// the final block, at y = 2870 between rows 20 and 21, or x = 1890 between columns 13 and 14. The
// driver's side is mirrored for a left-hand driver, and half-width and half-height swap with the
// road's axis.
TEST_F(BlockProgress, ParkingBayLiesInTheOuterLaneOnTheDriversSide) {
    struct {
        bool rightDriver;
        int curX, curY, dstX, dstY;
        int dirIndex;
        float bayX, bayY, profX, profY, halfW, halfH;
    } cases[] = {
        {true, 14, 20, 14, 21, 2, kX + 8.0f, 2870.0f, kX + 5.0f, 2870.0f, 10.0f, 2.0f},
        {true, 14, 21, 14, 20, 0, kX - 8.0f, 2870.0f, kX - 5.0f, 2870.0f, 10.0f, 2.0f},
        {true, 13, 20, 14, 20, 1, 1890.0f, 2800.0f - 8.0f, 1890.0f, 2800.0f - 5.0f, 2.0f, 10.0f},
        {true, 14, 20, 13, 20, 3, 1890.0f, 2800.0f + 8.0f, 1890.0f, 2800.0f + 5.0f, 2.0f, 10.0f},
        {false, 14, 20, 14, 21, 2, kX - 8.0f, 2870.0f, kX - 5.0f, 2870.0f, 10.0f, 2.0f},
        {false, 13, 20, 14, 20, 1, 1890.0f, 2800.0f + 8.0f, 1890.0f, 2800.0f + 5.0f, 2.0f, 10.0f},
    };
    for (int mission : {MissionType::VipEscort, MissionType::Parking}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << mission << " " << c.rightDriver << " " << c.dirIndex);
            g_Profile.bRightDriver = c.rightDriver;
            map = std::make_unique<CMap>();
            PrepareRoute(*map, mission, 2);
            // With these counts the block entered is the final one, so the bay appears instead of
            // a checkpoint.
            map->g_iNoBlockPassed = 3;
            map->g_iCurX = c.curX;
            map->g_iCurY = c.curY;
            map->g_iDstX = c.dstX;
            map->g_iDstY = c.dstY;
            map->currDir.Set(c.dirIndex);
            map->nextDir.Set(c.dirIndex);
            map->infoCur.directions[3] = Turn::Right;
            map->EnterNextBlock();

            EXPECT_TRUE(map->parking.bVisible);
            EXPECT_FALSE(map->checkpoint.bVisible);
            EXPECT_FLOAT_EQ(c.bayX, map->parking.rec.center.x);
            EXPECT_FLOAT_EQ(c.bayY, map->parking.rec.center.y);
            EXPECT_FLOAT_EQ(c.profX, map->professor.rec.center.x);
            EXPECT_FLOAT_EQ(c.profY, map->professor.rec.center.y);
            EXPECT_FLOAT_EQ(c.halfW, map->parking.rec.halfwidth);
            EXPECT_FLOAT_EQ(c.halfH, map->parking.rec.halfheight);
            EXPECT_FLOAT_EQ(c.halfW, map->professor.rec.halfwidth);
            // The junction at the end of the final block is closed all round.
            for (int k = 0; k < 4; ++k) {
                EXPECT_FALSE(Open(map->g_iNextBarricadeIndex + k)) << k;
            }
        }
    }
}

// Speed and Truck show the checkpoint from 6 blocks passed, not at 5. Lane also needs 12
// sub-missions, and Drift needs a drift distance of at least 40. The checkpoint then sits
// mid-block at (1890, 2800), thin along the road's axis.
TEST_F(BlockProgress, CheckpointAppearsAfterTheLastCountedJunction) {
    struct {
        int mission;
        int blocksPassed;
        int subMissions;
        float drift;
        bool shown;
    } cases[] = {
        {MissionType::Speed, 5, 0, 0.0f, false},  {MissionType::Speed, 6, 0, 0.0f, true},
        {MissionType::Lane, 6, 11, 0.0f, false},  {MissionType::Lane, 6, 12, 0.0f, true},
        {MissionType::Drift, 6, 0, 39.9f, false}, {MissionType::Drift, 6, 0, 40.0f, true},
        {MissionType::Truck, 6, 0, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mission << " " << c.blocksPassed << " "
                                        << c.subMissions << " " << c.drift);
        map = std::make_unique<CMap>();
        PrepareRoute(*map, c.mission, 5);
        map->g_iNoBlockPassed = c.blocksPassed;
        map->g_iSubMissionCount = c.subMissions;
        map->g_fDriftDistance = c.drift;
        map->g_iCurX = 13;
        map->g_iCurY = 20;
        map->g_iDstX = 14;
        map->g_iDstY = 20;
        map->currDir.Set(1);
        map->nextDir.Set(1);
        map->EnterNextBlock();
        EXPECT_EQ(c.shown, map->checkpoint.bVisible);
        if (c.shown) {
            EXPECT_FLOAT_EQ(1890.0f, map->checkpoint.rec.center.x);
            EXPECT_FLOAT_EQ(2800.0f, map->checkpoint.rec.center.y);
            EXPECT_FLOAT_EQ(2.0f, map->checkpoint.rec.halfwidth);
            EXPECT_FLOAT_EQ(10.0f, map->checkpoint.rec.halfheight);
        }
        EXPECT_FALSE(map->parking.bVisible);
    }
}

TEST_F(BlockProgress, BarricadesRemoveTrafficStandingOnThem) {
    PrepareRoute(*map, MissionType::Speed);
    map->infoCur.directions[0] = Turn::Right;
    // On the crossing road's barricade to +x of the junction ahead, and on
    // the route (left open).
    AddCar(40, kX + 32.0f, kY + 4.8f, 3);
    AddCar(41, kX - 32.0f, kY + 4.8f, 3);
    PlaceStartBarricades();
    MoveCar(*map, kX + 4.8f, kY - 80.0f, 180.0f);
    map->EnterNextBlock();
    EXPECT_FALSE(map->cars[40].bVisible);
    EXPECT_TRUE(map->cars[41].bVisible);

    // Flipping closes the exit road of the junction behind over a car there.
    AddCar(42, 140.0f * 14 + 4.8f, 140.0f * 20 + 32.0f, 2);
    map->FlipLastBarricades();
    EXPECT_FALSE(map->cars[42].bVisible);
}

TEST_F(BlockProgress, TidyingDropsCrossingAndFarTraffic) {
    PrepareRoute(*map, MissionType::Speed);
    MoveCar(*map, kX + 4.8f, kY - 100.0f, 180.0f);
    const float px = map->player.m_cx;
    const float py = map->player.m_cy;
    AddCar(0, px + 2.0f, py + 20.0f, 2);    // along the player's road
    AddCar(1, px + 2.0f, py - 20.0f, 0);    // oncoming, same road
    AddCar(2, px + 30.0f, py + 80.0f, 1);   // crossing
    AddCar(3, px + 100.0f, py + 41.0f, 2);  // 141 m away
    AddCar(4, px - 100.0f, py + 39.0f, 0);  // 139 m away
    map->RemoveCrossingCars();
    EXPECT_TRUE(map->cars[0].bVisible);
    EXPECT_TRUE(map->cars[1].bVisible);
    // Only car 2 is removed, since it drives across the player's road, which runs along y.
    EXPECT_FALSE(map->cars[2].bVisible);
    map->DropFarCars();
    EXPECT_TRUE(map->cars[0].bVisible);
    // The distances in the comments above are |dx| + |dy|: 100 + 41 = 141 is dropped and 100 + 39
    // = 139 stays.
    EXPECT_FALSE(map->cars[3].bVisible);
    EXPECT_TRUE(map->cars[4].bVisible);

    // On a road along x the cars driving along y are the crossing ones.
    map->currDir.Set(1);
    // With the current heading changed to +x, cars 0 and 4, which drive along y, become the
    // crossing ones.
    map->RemoveCrossingCars();
    EXPECT_FALSE(map->cars[0].bVisible);
    EXPECT_FALSE(map->cars[4].bVisible);
}

TEST_F(BlockProgress, CenterSplitsFollowTheJunctionNearestThePlayer) {
    PrepareRoute(*map, MissionType::Speed);
    // The player is 60 units past row 5 in column 3, so (3, 5) is the nearest junction.
    MoveCar(*map, 140.0f * 3 + 4.8f, 140.0f * 5 + 60.0f, 180.0f);
    map->PlaceCenterSplits();
    const float x = 140.0f * 3, y = 140.0f * 5;
    // The expected order is -y, +y, -x, +x, each half a cell (70 units) from the junction.
    const float expected[4][2] = {{x, y - 70}, {x, y + 70}, {x - 70, y}, {x + 70, y}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i][0], map->centersplit[i].rec.center.x) << i;
        EXPECT_FLOAT_EQ(expected[i][1], map->centersplit[i].rec.center.y) << i;
    }
}

TEST_F(BlockProgress, ClearLaneAheadSnapsTheCarAndEmptiesItsLane) {
    PrepareRoute(*map, MissionType::Speed);
    map->g_iDstY = 19;
    map->currDir.Set(0);
    // Driving towards -y in lane 1, slightly askew.
    MoveCar(*map, kX - 4.8f, 140.0f * 19 + 60.0f, 3.5f);
    // The small sideways velocity must be removed by the snap, while the speed along the lane must
    // be kept.
    map->player.v.Set(0.8f, -10.0f);
    const float aheadY = map->player.m_cy - 4.0f;
    AddCar(0, kX - 4.8f, aheadY - 10.0f, 0, 1);  // in the lane, ahead
    AddCar(1, kX - 8.0f, aheadY - 10.0f, 0, 2);  // next lane
    AddCar(2, kX - 4.8f, aheadY - 20.0f, 0, 1);  // too far ahead
    map->ClearLaneAhead();
    // The car is snapped to the exact angle of its road.
    EXPECT_EQ(0.0f, map->player.m_CarAngle);
    EXPECT_EQ(0.0f, map->player.v.x);
    EXPECT_FLOAT_EQ(-10.0f, map->player.v.y);
    EXPECT_FALSE(map->cars[0].bVisible);
    EXPECT_TRUE(map->cars[1].bVisible);
    // Only a car in the player's own lane that is close ahead goes. Car 0, 10 units ahead, is
    // removed; car 2, 20 units ahead, and the car in lane 2 stay.
    EXPECT_TRUE(map->cars[2].bVisible);
    for (const GObject& b : map->barricades) {
        // Every barricade is hidden as well, not just the ones near the player.
        EXPECT_FALSE(b.bVisible);
    }

    // Parking missions keep their world as it is.
    map->g_iMissionType = MissionType::Parking;
    map->player.m_CarAngle = 3.5f;
    map->barricades[0].bVisible = true;
    map->ClearLaneAhead();
    EXPECT_EQ(3.5f, map->player.m_CarAngle);
    EXPECT_TRUE(map->barricades[0].bVisible);
}

}  // namespace
