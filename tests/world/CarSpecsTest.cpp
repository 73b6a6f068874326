/*
 * Checks the car table that g_CarSpecs.Init fills once for the suite: abilities, repair rate,
 * texture, price, name, a few geometry values and RepairCost's rounding. Models 0 to 27 follow a
 * pattern of four classes that grows with each group of four. Models 28 and 29 carry fixed
 * abilities and no repair charge.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/world/CarSpecs.h"

namespace {
struct CarSpecsTest : ::testing::Test {
    static void SetUpTestSuite() { g_CarSpecs.Init(); }
};
}  // namespace

TEST_F(CarSpecsTest, AbilitiesAndRepairFollowTheClassRule) {
    const int shape[4][7] = {
        {10, 10, 10, 40, 10, 20, 100},
        {30, 20, 30, 20, 40, 30, 200},
        {20, 30, 20, 30, 30, 40, 160},
        {40, 40, 40, 10, 20, 10, 240},
    };
    for (int model = 0; model < 28; ++model) {
        // c is the class row and k the group of four. Model 5 is class 1 in group 1, so its first
        // ability is 30 + 5 = 35 and its repair rate is 200 + 60 = 260.
        const int c = model % 4, k = model / 4;
        const CarSpec& s = g_CarSpecs[model];
        for (int a = 0; a < kAbilityCount; ++a) {
            EXPECT_EQ(shape[c][a] + 5 * k, s.abilities[a]) << "model " << model << " ability " << a;
        }
        EXPECT_EQ(shape[c][6] + 60 * k, s.repair) << "model " << model;
        EXPECT_EQ(model, s.texture);
    }
    for (int model : {28, 29}) {
        const int expected[6] = {10, 10, 30, 10, 10, 10};
        for (int a = 0; a < kAbilityCount; ++a)
            EXPECT_EQ(expected[a], g_CarSpecs[model].abilities[a]);
        EXPECT_EQ(0, g_CarSpecs[model].repair);
        EXPECT_EQ(model, g_CarSpecs[model].texture);
    }
}

TEST_F(CarSpecsTest, PricesRiseInPairs) {
    const int prices[kCarModelCount] = {
        0,   -2000, -2000, -5000, -5000, -9000, -9000, 100, 100, 200, 200, 300, 300, 400, 400,
        500, 10,    20,    20,    30,    30,    40,    40,  50,  50,  60,  60,  80,  0,   0};
    for (int model = 0; model < kCarModelCount; ++model) {
        EXPECT_EQ(prices[model], g_CarSpecs[model].price) << "model " << model;
    }
}

TEST_F(CarSpecsTest, NamesAreShortDistinctCapitals) {
    std::set<std::string> names;
    for (int model = 0; model < kCarModelCount; ++model) {
        const char* name = g_CarSpecs[model].name;
        // strnlen is bounded by the field size, so the check stays inside the array even when a
        // name fills it without a terminator.
        size_t len = strnlen(name, sizeof g_CarSpecs[model].name);
        EXPECT_GE(len, 2u) << model;
        EXPECT_LE(len, 6u) << model;
        for (size_t i = 0; i < len; ++i)
            EXPECT_TRUE(name[i] >= 'A' && name[i] <= 'Z') << name;
        names.insert(name);
    }
    // The set drops duplicates, so its size equals the model count only when every name differs.
    EXPECT_EQ(static_cast<size_t>(kCarModelCount), names.size());
}

TEST_F(CarSpecsTest, GeometrySpotChecksAreTheNearestFloats) {
    // EXPECT_EQ on floats is exact: the stored value must be the very float the literal rounds to.
    EXPECT_EQ(1.62f, g_CarSpecs[0].halfLength);
    EXPECT_EQ(0.248f, g_CarSpecs[0].wheelHeight);
    EXPECT_EQ(19.2f, g_CarSpecs[0].wheelFactor);
    EXPECT_EQ(2.181f, g_CarSpecs[22].wheelFront);
    EXPECT_EQ(4.1f, g_CarSpecs[29].halfLength);
    EXPECT_EQ(2.954f, g_CarSpecs[29].wheelBack);
    EXPECT_EQ(1.63f, g_CarSpecs[29].wheelWidthRatio);
}

TEST_F(CarSpecsTest, RepairCostClampsDamageAndTruncates) {
    struct {
        int model, damage, cost;
    } cases[] = {
        {0, 0, 0},      {0, 1, 2},      {0, 999, 2},  {0, 1000, 2},  {0, 9000, 22}, {0, 20000, 22},
        {27, 4000, 60}, {27, 4001, 60}, {5, 1234, 8}, {28, 9000, 0}, {29, 5000, 0},
    };
    // The rows fix both ends of the damage range. On model 0, damage of 1, 999 and 1000 all cost
    // 2, and 9000 and 20000 both cost 22. On model 27, 4000 and 4001 both cost 60, so the extra
    // unit is truncated away.
    for (const auto& c : cases) {
        EXPECT_EQ(c.cost, g_CarSpecs[c.model].RepairCost(c.damage))
            << "model " << c.model << " damage " << c.damage;
    }
}
