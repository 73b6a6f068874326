/*
 * Covers how CMap moves between mission types. ChangeMission steps through the types and wraps at
 * both ends, and PickNextMission draws a different type at random. A newly built CMap starts with
 * fixed sizes, flags and barricade sets.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"

TEST(MissionChoice, ChangeMissionWrapsBothWays) {
    auto map = std::make_unique<CMap>();
    struct {
        int from, step, to;
    } cases[] = {{MissionType::Speed, -1, MissionType::Lane},
                 {MissionType::Lane, 1, MissionType::Speed},
                 {MissionType::Drift, 1, MissionType::Fuel},
                 {MissionType::Drift, -1, MissionType::Highway}};
    // Speed minus one wraps to Lane, and Lane plus one wraps back to Speed, so those two are the
    // ends of the order.
    for (const auto& c : cases) {
        map->g_iMissionType = c.from;
        map->ChangeMission(c.step);
        EXPECT_EQ(c.to, map->g_iMissionType) << c.from << " " << c.step;
    }
}

TEST(MissionChoice, PickNextMissionAlwaysChangesAndReachesEveryOther) {
    auto map = std::make_unique<CMap>();
    // A fixed seed makes the 400 draws for each starting type repeat. UnseedRandom at the end
    // pairs with it.
    sys::SeedRandom(11);
    for (int from = 0; from < MissionType::Count; ++from) {
        int seen[MissionType::Count] = {};
        for (int i = 0; i < 400; ++i) {
            map->g_iMissionType = from;
            map->PickNextMission();
            // ASSERT stops at the first failure, because the value is used right away as an index
            // into seen.
            ASSERT_NE(from, map->g_iMissionType);
            ASSERT_GE(map->g_iMissionType, 0);
            ASSERT_LT(map->g_iMissionType, MissionType::Count);
            ++seen[map->g_iMissionType];
        }
        for (int t = 0; t < MissionType::Count; ++t) {
            if (t != from) {
                // Each other type must come up more than 20 times out of 400, so every one is
                // reachable and none is rare.
                EXPECT_GT(seen[t], 20) << "from " << from << " to " << t;
            }
        }
    }
    sys::UnseedRandom();
}

TEST(CMapConstruction, StartsWithFixedSizesAndBarricadeSets) {
    auto map = std::make_unique<CMap>();
    EXPECT_FALSE(map->g_bOnlineMode);
    EXPECT_EQ(0, map->g_iLastBarricadeIndex);
    EXPECT_EQ(4, map->g_iNextBarricadeIndex);
    // Barricades alternate in orientation: even ones are 9.5 wide by 2.2 high, odd ones the
    // reverse, and all start visible.
    for (int i = 0; i < kBarricadeCount; ++i) {
        EXPECT_TRUE(map->barricades[i].bVisible);
        EXPECT_FLOAT_EQ(i % 2 == 0 ? 9.5f : 2.2f, map->barricades[i].rec.halfwidth);
        EXPECT_FLOAT_EQ(i % 2 == 0 ? 2.2f : 9.5f, map->barricades[i].rec.halfheight);
    }
    EXPECT_FLOAT_EQ(60.0f, map->centersplit[0].rec.halfheight);
    EXPECT_FLOAT_EQ(60.0f, map->centersplit[3].rec.halfwidth);
    EXPECT_FLOAT_EQ(0.9f, map->driver.rec.halfwidth);
    EXPECT_EQ(1, map->currDir.x);
    EXPECT_EQ(-1, map->cars[63].index);
    EXPECT_FALSE(map->cars[0].bVisible);
    EXPECT_FLOAT_EQ(12.0f, map->cars[0].vMax);
    EXPECT_FLOAT_EQ(1.1f, map->player.m_eye);
    EXPECT_FLOAT_EQ(1.2f, map->opponent.m_eyeheight);
    EXPECT_EQ(0, map->poslist.index);
    EXPECT_EQ(0, map->driftlist.index);
    EXPECT_EQ(0, map->infoOnline.directions[19]);
}
