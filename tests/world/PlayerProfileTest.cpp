/*
 * Checks the defaults of a fresh PlayerProfile and which fields IsEmpty treats as signs of play. A
 * new profile is zero in every sampled field except bAccelDisabled, and IsEmpty holds for it.
 */
#include <gtest/gtest.h>

#include "engine/world/PlayerProfile.h"

TEST(PlayerProfile, StartsZeroExceptWheelSteering) {
    PlayerProfile p;
    EXPECT_TRUE(p.bAccelDisabled);
    EXPECT_FALSE(p.bRightDriver);
    EXPECT_FALSE(p.bHasCar[0]);
    EXPECT_EQ(0, p.iCoin);
    EXPECT_EQ(0, p.iUpgrade[31][5]);
    EXPECT_EQ(0, p.iMB);
    EXPECT_TRUE(p.IsEmpty());
}

// Each case changes one field of a fresh profile. Owning only car 0, records, damage, rating or a
// negative coin count still leave it empty. Any other owned car, gold, positive coins, distance,
// experience, level, perfect turns or lane missions make it non-empty.
TEST(PlayerProfile, EmptyUntilPlayed) {
    struct {
        // Captureless lambdas convert to this plain function pointer, which lets the case table be
        // an aggregate array.
        void (*change)(PlayerProfile&);
        bool empty;
        const char* what;
    } cases[] = {
        {[](PlayerProfile& p) { p.iRecord[3] = 500; }, true, "records"},
        {[](PlayerProfile& p) { p.iCarDamage[0] = 900; }, true, "damage"},
        {[](PlayerProfile& p) { p.iRating = 120; }, true, "rating"},
        {[](PlayerProfile& p) { p.bHasCar[0] = true; }, true, "car 0 only"},
        {[](PlayerProfile& p) { p.iCoin = -5; }, true, "negative coins"},
        {[](PlayerProfile& p) { p.bHasCar[1] = true; }, false, "car 1 owned"},
        {[](PlayerProfile& p) { p.bHasCar[31] = true; }, false, "car 31 owned"},
        {[](PlayerProfile& p) { p.iGold = 1; }, false, "gold"},
        {[](PlayerProfile& p) { p.iCoin = 1; }, false, "coins"},
        {[](PlayerProfile& p) { p.iTravelDistance = 1; }, false, "distance"},
        {[](PlayerProfile& p) { p.iDriverExp = 1; }, false, "experience"},
        {[](PlayerProfile& p) { p.iDriverLevel = 1; }, false, "level"},
        {[](PlayerProfile& p) { p.iPerfectTurn = 1; }, false, "perfect turns"},
        {[](PlayerProfile& p) { p.iSubMission = 1; }, false, "lane missions"},
    };
    for (const auto& c : cases) {
        PlayerProfile p;
        c.change(p);
        EXPECT_EQ(c.empty, p.IsEmpty()) << c.what;
    }
}
