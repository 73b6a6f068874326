/*
 * Exercises CMap's per-frame rule checks against a car placed by hand on a prepared Speed route:
 * crash detection, where the driver gets out, lane numbering, the lane-coin sub-mission, and
 * parking and checkpoint completion. The fixture seeds the random source so lane picks repeat. It
 * parks every barricade and centre split at -9000, so only objects a case places can reach the
 * car. Table tests call SetUp again to get back to a known start. Many tests write CMap's
 * block-relative fields (g_cx, g_dx and the like) directly instead of driving there, so each check
 * runs in isolation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CollisionTester.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/WorldSetup.h"

namespace {

// These are the coordinates of block column 14, row 20 on a 140 m grid. Positions below are
// offsets from it, in the same frame as the block-relative g_cx and g_cy.
constexpr float kX = 140.0f * 14;
constexpr float kY = 140.0f * 20;

struct Checks : ::testing::Test {
    std::unique_ptr<CMap> map = std::make_unique<CMap>();

    // Each crash case also calls this, so every step must give the same state however often it
    // runs. Re-seeding makes ChooseSubMissionLane's picks repeat.
    void SetUp() override {
        g_Profile.bRightDriver = true;
        sys::SeedRandom(5);
        PrepareRoute(*map, MissionType::Speed);
        HideAllObjects();
        // On the start road, 60 m past the start junction, in lane 1.
        MoveCar(*map, kX + 4.8f, kY + 60.0f, 180.0f);
    }
    ScopedWorldState restoreWorld;

    // Centre splits are only moved and keep their bVisible flag. The crash table shows that a
    // hidden split still counts, so only distance keeps these out of the way.
    void HideAllObjects() {
        for (GObject& b : map->barricades) {
            b.bVisible = false;
            b.rec.center.Set(-9000.0f, -9000.0f);
        }
        for (GObject& s : map->centersplit) {
            s.rec.center.Set(-9000.0f, -9000.0f);
        }
    }
};

TEST_F(Checks, CrashNeedsTheBoundingCircleAndAnInnerCircle) {
    // This is a reference into map's player, not a copy, so the lambdas read the car's position as
    // it stands after each case's SetUp.
    const SCar& p = map->player;
    const float hw = p.m_fHalfWidth;
    struct Case {
        const char* name;
        std::function<void(CMap&)> setUp;
        bool crashed;
    } cases[] = {
        {"clear road", [](CMap&) {}, false},
        {"barricade grazing the bounding circle only",
         [&](CMap& m) {
             m.barricades[0].bVisible = true;
             // The barricade's near edge lands 5 cm beyond the car's side. That is inside the
             // bounding circle but clear of the inner circles, so there is no crash.
             m.barricades[0].rec.Set(p.m_cx + hw + 0.05f + 1.0f, p.m_cy, 1.0f, 0.5f);
         },
         false},
        {"barricade touching the side",
         [&](CMap& m) {
             m.barricades[0].bVisible = true;
             // Here the near edge is 5 cm inside the car's side, so an inner circle overlaps it.
             m.barricades[0].rec.Set(p.m_cx + hw - 0.05f + 1.0f, p.m_cy, 1.0f, 0.5f);
         },
         true},
        {"hidden barricade over the car",
         [&](CMap& m) { m.barricades[3].rec.Set(p.m_cx, p.m_cy, 2.2f, 9.5f); }, false},
        {"visible barricade over the car",
         [&](CMap& m) {
             // This is the same rectangle as the hidden case before it, with only the flag
             // changed. A hidden barricade is skipped.
             m.barricades[3].bVisible = true;
             m.barricades[3].rec.Set(p.m_cx, p.m_cy, 2.2f, 9.5f);
         },
         true},
        {"hidden centre split under the car",
         [&](CMap& m) {
             // Unlike a barricade, a centre split still causes a crash with bVisible false.
             m.centersplit[1].bVisible = false;
             m.centersplit[1].rec.center.Set(p.m_cx, p.m_cy);
         },
         true},
        {"traffic car ahead",
         [&](CMap& m) {
             Direction d;
             d.Set(2);
             m.cars[5].Spawn(5, 3, 0, 0, d, 0, 0, 0, 0.0f, 30);
             // The traffic car is placed 3.5 m ahead of the player's centre; direction index 2
             // faces +y, like the player.
             m.cars[5].rec.center.Set(p.m_cx, p.m_cy + 3.5f);
         },
         true},
        {"hidden traffic car ahead",
         [&](CMap& m) {
             Direction d;
             d.Set(2);
             m.cars[5].Spawn(5, 3, 0, 0, d, 0, 0, 0, 0.0f, 30);
             m.cars[5].rec.center.Set(p.m_cx, p.m_cy + 3.5f);
             // Clearing the flag after Spawn takes the car out of the crash test.
             m.cars[5].bVisible = false;
         },
         false},
        {"off the road", [&](CMap& m) { MoveCar(m, kX + 11.0f, kY + 60.0f, 180.0f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest already ran SetUp once. Running it again removes whatever the previous case
        // placed.
        SetUp();
        c.setUp(*map);
        EXPECT_EQ(c.crashed, map->IsCrashed());
        EXPECT_EQ(c.crashed, map->CheckCrash());
        // All three results must agree: a crash also makes the driver appear.
        EXPECT_EQ(c.crashed, map->driver.bVisible);
    }
}

TEST_F(Checks, DriverStepsOutOnTheLeftWhenThereIsRoom) {
    map->PlaceDriver();
    EXPECT_TRUE(map->driver.bVisible);
    // Heading 180 faces +y: the car's left is +x.
    EXPECT_NEAR(map->player.m_cx + 3.0f, map->driver.rec.center.x, 1e-3f);
    EXPECT_NEAR(map->player.m_cy, map->driver.rec.center.y, 1e-3f);
    EXPECT_FLOAT_EQ(0.9f, map->driver.rec.halfwidth);

    // Near the road's edge the left is off the road: the search goes on
    // round the back.
    MoveCar(*map, kX + 8.5f, kY + 60.0f, 180.0f);
    // From kX + 8.5, the left spot would be at kX + 11.5, past the road edge. The search goes on
    // and ends behind the car, at a lower y.
    map->PlaceDriver();
    const RectangleC& d = map->driver.rec;
    EXPECT_LT(d.center.x + d.halfwidth, kX + 10.0f);
    EXPECT_LT(d.center.y, map->player.m_cy);
    // Whatever spot is chosen must pass the same free-spot test.
    EXPECT_TRUE(map->IsDriverSpotFree());
}

TEST_F(Checks, HemmedInDriverStandsAtTheLastSpotTried) {
    map->barricades[2].bVisible = true;
    // A 12 m square centred on the car blocks every spot, so PlaceDriver keeps the last one it
    // tried.
    map->barricades[2].rec.Set(map->player.m_cx, map->player.m_cy, 6.0f, 6.0f);
    map->PlaceDriver();
    EXPECT_TRUE(map->driver.bVisible);
    // 72 degrees left of the front: forward (0, 1) turned by -72.
    const float a = -72.0f * 0.01745329f;
    // With a = -72°, x = cx + 3·sin 72° ≈ cx + 2.853 and y = cy + 3·cos 72° ≈ cy + 0.927.
    EXPECT_NEAR(map->player.m_cx - 3.0f * sinf(a), map->driver.rec.center.x, 1e-3f);
    EXPECT_NEAR(map->player.m_cy + 3.0f * cosf(a), map->driver.rec.center.y, 1e-3f);
}

TEST_F(Checks, LaneIndexFromTheLateralOffset) {
    struct {
        int dirIndex;
        float dx, dy;
        int lane;
    } cases[] = {
        {2, 1.6f, 50.0f, 0}, {2, 3.2f, 50.0f, 1}, {2, 6.3f, 50.0f, 1}, {2, 9.7f, 50.0f, 2},
        {0, 0.0f, 3.0f, 0},  {1, 50.0f, 4.8f, 1}, {3, 1.0f, 8.0f, 2},
    };
    // On direction 2 the lateral offset is g_dx and lanes are 3.2 m wide: 1.6 gives lane 0, 3.2
    // and 6.3 give lane 1, and 9.7 gives lane 2. Directions 1 and 3 read g_dy instead; in the last
    // row a dx of 1.0 alone would give lane 0, not 2.
    for (const auto& c : cases) {
        map->currDir.Set(c.dirIndex);
        map->g_dx = c.dx;
        map->g_dy = c.dy;
        EXPECT_EQ(c.lane, map->GetLaneIndex()) << c.dirIndex << " " << c.dx << " " << c.dy;
    }
}

TEST_F(Checks, SubMissionLaneIsMarkedOnlyWhenItsTimeHasCome) {
    struct {
        const char* name;
        float travel, finishedAt, cx, cy, dx, dy;
        bool parkingShown;
        int alreadyMarked;
        bool marked;
    } cases[] = {
        {"mid-block", 100.0f, 50.0f, 4.8f, 60.0f, 4.8f, 80.0f, false, -1, true},
        {"too soon after the last", 69.0f, 50.0f, 4.8f, 60.0f, 4.8f, 80.0f, false, -1, false},
        {"exactly 20 m after", 70.0f, 50.0f, 4.8f, 60.0f, 4.8f, 80.0f, false, -1, true},
        {"just past a junction", 100.0f, 50.0f, 4.8f, 11.0f, 4.8f, 129.0f, false, -1, false},
        {"close to the next", 100.0f, 50.0f, 4.8f, 121.0f, 4.8f, 19.0f, false, -1, false},
        {"parking bay shown", 100.0f, 50.0f, 4.8f, 60.0f, 4.8f, 80.0f, true, -1, false},
        {"lane already marked", 100.0f, 50.0f, 4.8f, 60.0f, 4.8f, 80.0f, false, 2, false},
    };
    // Each row changes one condition from "mid-block". At least 20 m must lie since the last
    // sub-mission: 69 − 50 = 19 fails and 70 − 50 = 20 passes. There must be room past the
    // junction (g_cy 11 fails) and before the next one (g_dy 19 fails). No parking bay may be
    // shown, and no lane may already be marked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->g_fTravelDistance = c.travel;
        map->g_fTravelDistanceWhenSubMissionFinished = c.finishedAt;
        map->g_cx = c.cx;
        map->g_cy = c.cy;
        map->g_dx = c.dx;
        map->g_dy = c.dy;
        map->parking.bVisible = c.parkingShown;
        map->g_iSubMissionLane = c.alreadyMarked;
        map->ChooseSubMissionLane();
        if (c.marked) {
            EXPECT_GE(map->g_iSubMissionLane, 0);
            EXPECT_LE(map->g_iSubMissionLane, 2);
        } else {
            // When no lane is chosen, the field keeps its earlier value: -1 or the lane already
            // set.
            EXPECT_EQ(c.alreadyMarked, map->g_iSubMissionLane);
        }
    }

    // Never the car's own lane, and both others come up.
    map->parking.bVisible = false;
    // The other conditions still hold from the table's last row (travel 100, finished at 50, g_cy
    // 60, g_dy 80). Only the marked lane is reset before each try.
    map->g_cx = 4.8f;
    for (int own = 0; own < 3; ++own) {
        // Lane centres at 1.6, 4.8 and 8.0 m put the car in lane own.
        map->g_dx = 1.6f + 3.2f * own;
        int seen[3] = {};
        for (int i = 0; i < 60; ++i) {
            map->g_iSubMissionLane = -1;
            map->ChooseSubMissionLane();
            // The chosen lane is used directly as an index into seen, so this relies on it being 0
            // to 2, as the table above checks.
            ++seen[map->g_iSubMissionLane];
        }
        EXPECT_EQ(0, seen[own]);
        EXPECT_GT(seen[(own + 1) % 3], 0);
        EXPECT_GT(seen[(own + 2) % 3], 0);
    }
}

TEST_F(Checks, LaneCoinNeedsTheCarInsideTheLaneAndAlongTheRoad) {
    // Lane 1 is centred 4.8 m across. The car counts as inside while its centre is within 1.5 − hw
    // of that. The "inner limit" row is 1 cm inside this bound, and "straddling" is 5 cm outside
    // it.
    const float hw = map->player.m_fHalfWidth;
    struct {
        const char* name;
        int lane;
        float lateral, heading, dy;
        bool parkingShown;
        bool collected;
    } cases[] = {
        {"centred in the lane", 1, 4.8f, 180.0f, 60.0f, false, true},
        {"at the lane's inner limit", 1, 4.8f - (1.5f - hw) + 0.01f, 180.0f, 60.0f, false, true},
        {"straddling the lane line", 1, 4.8f - (1.5f - hw) - 0.05f, 180.0f, 60.0f, false, false},
        {"in another lane", 2, 4.8f, 180.0f, 60.0f, false, false},
        {"4 degrees askew", 1, 4.8f, 184.0f, 60.0f, false, true},
        {"6 degrees askew", 1, 4.8f, 186.0f, 60.0f, false, false},
        {"6 degrees the other way", 1, 4.8f, 174.0f, 60.0f, false, false},
        {"inside a junction", 1, 4.8f, 180.0f, 10.0f, false, false},
        {"parking bay shown", 1, 4.8f, 180.0f, 60.0f, true, false},
        {"no lane marked", -1, 4.8f, 180.0f, 60.0f, false, false},
    };
    // The heading must stay close to the road: 4° off passes, and 6° off fails on either side. A
    // dy of 10 counts as inside a junction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->g_iSubMissionLane = c.lane;
        map->g_iSubMissionCount = 3;
        map->g_iAcquiredCoinForThisStage = 7;
        map->g_fTravelDistance = 321.0f;
        map->g_fTravelDistanceWhenSubMissionFinished = 100.0f;
        map->currDir.Set(2);
        map->g_dx = c.lateral;
        map->g_dy = c.dy;
        map->g_cx = c.lateral;
        // Keeps g_cy + g_dy = 140, so both offsets describe one position in the 140 m block.
        map->g_cy = 140.0f - c.dy;
        map->player.m_CarAngle = c.heading;
        map->parking.bVisible = c.parkingShown;
        EXPECT_EQ(c.collected, map->CheckLaneCoin());
        if (c.collected) {
            // A collected coin clears the marked lane and adds one to both the sub-mission and
            // coin counts. It also records the travel distance as the new start of the 20 m gap.
            EXPECT_EQ(-1, map->g_iSubMissionLane);
            EXPECT_EQ(4, map->g_iSubMissionCount);
            EXPECT_EQ(8, map->g_iAcquiredCoinForThisStage);
            EXPECT_EQ(321.0f, map->g_fTravelDistanceWhenSubMissionFinished);
        } else {
            EXPECT_EQ(c.lane, map->g_iSubMissionLane);
            EXPECT_EQ(3, map->g_iSubMissionCount);
            EXPECT_EQ(7, map->g_iAcquiredCoinForThisStage);
        }
    }
}

TEST_F(Checks, ParkingCompletesOnlyInTheBayAlongTheRoadInGearP) {
    struct {
        const char* name;
        int dirIndex;
        float offX, offY, heading;
        int gear;
        bool inLot, complete;
    } cases[] = {
        {"parked in P", 2, 0.5f, -0.7f, 180.0f, 0, true, true},
        {"facing the other way", 2, 0.0f, 0.0f, 2.0f, 0, true, true},
        {"parked in D", 2, 0.0f, 0.0f, 180.0f, 3, true, false},
        {"0.9 m off on x", 2, 0.9f, 0.0f, 180.0f, 0, false, false},
        {"0.9 m off on y", 2, 0.0f, -0.9f, 180.0f, 0, false, false},
        {"7 degrees askew", 2, 0.0f, 0.0f, 187.0f, 0, true, true},
        {"9 degrees askew", 2, 0.0f, 0.0f, 189.0f, 0, false, false},
        {"across the road", 2, 0.0f, 0.0f, 90.0f, 0, false, false},
        {"across a road along x", 1, 0.0f, 0.0f, 0.0f, 0, false, false},
        {"along a road along x", 1, 0.0f, 0.0f, 272.0f, 0, true, true},
    };
    // Both missions share the bay rules. The bay is 10 by 2 in half sizes, yet 0.9 m off on x
    // fails while 0.5 passes. Closeness to the bay centre decides, not merely lying inside it.
    for (int mission : {MissionType::VipEscort, MissionType::Parking}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << mission << " " << c.name);
            map->g_iMissionType = mission;
            map->parking.bVisible = true;
            map->professor.bVisible = false;
            map->parking.rec.Set(kX + 8.0f, kY + 70.0f, 10.0f, 2.0f);
            map->currDir.Set(c.dirIndex);
            map->player.m_cx = kX + 8.0f + c.offX;
            map->player.m_cy = kY + 70.0f + c.offY;
            // The heading is accepted within 8° of the road axis in either sense. On a +y road,
            // 180 and 2 pass, 7° off passes and 9° off fails. On an x road, 272 passes and 0 is
            // across.
            map->player.m_CarAngle = c.heading;
            map->g_iGear = c.gear;
            // Set true beforehand: a wrong position or angle clears it, but a wrong gear leaves it
            // set.
            map->g_bInParkingLot = true;
            EXPECT_EQ(c.complete, map->CheckMissionComplete());
            EXPECT_EQ(c.inLot, map->g_bInParkingLot);
            // Completion also shows the professor, who is hidden before each case.
            EXPECT_EQ(c.complete, map->professor.bVisible);
        }
    }
    // Before the bay is shown nothing is checked.
    map->parking.bVisible = false;
    map->g_bInParkingLot = true;
    // With the bay hidden, the check returns false and leaves g_bInParkingLot untouched.
    EXPECT_FALSE(map->CheckMissionComplete());
    EXPECT_TRUE(map->g_bInParkingLot);
}

TEST_F(Checks, CheckpointIsReachedWhenTheBoundingCircleTouchesIt) {
    // This is the radius of the car's bounding circle, the first entry of circleCur.
    const float reach = map->player.circleCur[0].radius;
    struct {
        bool shown;
        float gap;
        bool complete;
    } cases[] = {{true, -0.1f, true}, {false, -0.1f, false}, {true, 0.1f, false}};
    for (const auto& c : cases) {
        map->checkpoint.bVisible = c.shown;
        // The checkpoint is 2 m half-high, so its near edge sits reach + gap ahead of the car's
        // centre. A gap of −0.1 overlaps the bounding circle by 10 cm; +0.1 leaves a gap.
        map->checkpoint.rec.Set(map->player.m_cx, map->player.m_cy + reach + 2.0f + c.gap, 10.0f,
                                2.0f);
        EXPECT_EQ(c.complete, map->CheckMissionComplete()) << c.shown << " " << c.gap;
    }
}

}  // namespace
