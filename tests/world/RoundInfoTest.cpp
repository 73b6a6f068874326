/*
 * Tests RoundInfo::Generate and GenerateNext against the layout rules a round must keep, over
 * hundreds of runs per mission type. Generated builds a record with a chosen type and generates
 * it, and ExpectLanesAlternate checks the traffic waves. The randomised tests seed sys::SeedRandom
 * first so any failure repeats, and call UnseedRandom at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/system/Random.h"
#include "engine/world/RoundInfo.h"

namespace {

// GeneralTypesUseEveryTurnSomewhere relies on 400 runs being enough for each turn value to show up
// in the first five junctions.
constexpr int kRuns = 400;

RoundInfo Generated(int type) {
    RoundInfo info;
    info.iMissionType = type;
    info.Generate();
    return info;
}

// Each wave's lane must be 0, 1 or 2 and must differ from the wave before it. ASSERT stops the
// helper at the first bad wave.
void ExpectLanesAlternate(const RoundInfo& info) {
    for (int i = 0; i < kRoundTrafficWaves; ++i) {
        ASSERT_GE(info.aicar[i], 0);
        ASSERT_LE(info.aicar[i], 2);
        if (i > 0) {
            ASSERT_NE(info.aicar[i - 1], info.aicar[i]) << "wave " << i;
        }
    }
}

}  // namespace

TEST(RoundInfo, NewRecordIsAllZero) {
    RoundInfo info;
    EXPECT_EQ(MissionType::Speed, info.iMissionType);
    for (char d : info.directions)
        EXPECT_EQ(0, d);
    for (char lane : info.aicar)
        EXPECT_EQ(0, lane);
}

// Highway and Lane get no turns at all. For other types, each junction is 0 to 3 and differs from
// the one before it. There is at most one Back, never at the first junction. Parking only turns
// Right or Left, and VipEscort does the same from junction 5 on. Drift and Parking never turn
// Back.
TEST(RoundInfo, EveryTypeKeepsTheLayoutRules) {
    sys::SeedRandom(1234);
    for (int type = 0; type < MissionType::Count; ++type) {
        for (int run = 0; run < kRuns; ++run) {
            RoundInfo info = Generated(type);
            SCOPED_TRACE(testing::Message() << "type " << type << " run " << run);
            ExpectLanesAlternate(info);
            if (type == MissionType::Highway || type == MissionType::Lane) {
                for (char d : info.directions)
                    ASSERT_EQ(0, d);
                continue;
            }
            int backs = 0;
            for (int i = 0; i < kRoundDirections; ++i) {
                const int d = info.directions[i];
                ASSERT_GE(d, 0);
                ASSERT_LE(d, 3);
                // For i == 0 the comparison value is 0, so the first junction may never be 0.
                ASSERT_NE(i == 0 ? 0 : info.directions[i - 1], d) << "junction " << i;
                if (d == Turn::Back)
                    ++backs;
                if (type == MissionType::Parking) {
                    ASSERT_TRUE(d == Turn::Right || d == Turn::Left);
                }
                if (type == MissionType::VipEscort && i >= 5) {
                    ASSERT_TRUE(d == Turn::Right || d == Turn::Left) << "junction " << i;
                }
            }
            ASSERT_LE(backs, 1);
            ASSERT_NE(Turn::Back, info.directions[0]);
            if (type == MissionType::Drift || type == MissionType::Parking) {
                ASSERT_EQ(0, backs);
            }
        }
    }
    sys::UnseedRandom();
}

TEST(RoundInfo, GeneralTypesUseEveryTurnSomewhere) {
    // Guards against a generator that satisfies the rules by never turning
    // back or never going straight.
    sys::SeedRandom(99);
    for (int type : {MissionType::Speed, MissionType::Fuel, MissionType::BrokenBrake,
                     MissionType::Truck, MissionType::VipEscort}) {
        int seen[4] = {};
        for (int run = 0; run < kRuns; ++run) {
            RoundInfo info = Generated(type);
            // Only the first five junctions are tallied. seen is indexed by the raw direction
            // value, which the layout test bounds to 0..3.
            for (int i = 0; i < 5; ++i)
                ++seen[static_cast<int>(info.directions[i])];
        }
        for (int d = 0; d < 4; ++d)
            EXPECT_GT(seen[d], 0) << "type " << type << " turn " << d;
    }
    sys::UnseedRandom();
}

TEST(RoundInfo, SameSeedSameLayout) {
    sys::SeedRandom(5);
    RoundInfo a = Generated(MissionType::Speed);
    sys::SeedRandom(5);
    RoundInfo b = Generated(MissionType::Speed);
    // memcmp compares the two records byte for byte, so the same seed must reproduce every byte of
    // the layout.
    EXPECT_EQ(0, memcmp(&a, &b, sizeof a));
    sys::UnseedRandom();
}

// The expected types form the cycle Lane, Speed, Highway, Drift, Parking, BrokenBrake, Truck, and
// back to Lane. Fuel and VipEscort are outside the cycle, and both are followed by Parking.
TEST(RoundInfo, GenerateNextCyclesOnlineTypes) {
    struct {
        int previous, next;
    } cases[] = {{MissionType::Lane, MissionType::Speed},
                 {MissionType::Speed, MissionType::Highway},
                 {MissionType::Highway, MissionType::Drift},
                 {MissionType::Drift, MissionType::Parking},
                 {MissionType::Fuel, MissionType::Parking},
                 {MissionType::VipEscort, MissionType::Parking},
                 {MissionType::Parking, MissionType::BrokenBrake},
                 {MissionType::BrokenBrake, MissionType::Truck},
                 {MissionType::Truck, MissionType::Lane}};
    sys::SeedRandom(3);
    for (const auto& c : cases) {
        RoundInfo info;
        info.GenerateNext(c.previous);
        EXPECT_EQ(c.next, info.iMissionType) << "after " << c.previous;
        // A Parking round made by GenerateNext must open with a Right or Left turn.
        if (c.next == MissionType::Parking) {
            EXPECT_TRUE(info.directions[0] == Turn::Right || info.directions[0] == Turn::Left);
        }
    }
    sys::UnseedRandom();
}
