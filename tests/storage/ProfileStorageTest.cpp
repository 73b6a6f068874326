/*
 * Exercises PlayerProfile::Save and Load against the stores that ScopedProfileStores sets up: the
 * order and count of keys written, round trips of distinct profiles, first-start defaults, how
 * each loaded value is kept, clamped or reset, and how a missing defaults store makes both calls
 * do nothing. The later tests cover the cloud side: which keys Save mirrors, that an unplayed
 * profile is not mirrored, and when AdoptCloudProfile takes a cloud copy into g_Profile. Each
 * test, and each case in a loop, builds its own ScopedProfileStores before touching g_Profile.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/world/PlayerProfile.h"
#include "storage/ProfileStorage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProfileStoreSetup.h"

namespace {

// Key order Save must write: 17 scalar keys, then the four keys of each of 32 cars interleaved per
// car (bHasCar0, iCarDamage0, iCarRent0, iUpgrade0, bHasCar1, ...), a record and a clear count for
// each of 9 missions, six totals, 32 achievements and four match keys, 17 + 128 + 18 + 6 + 32 + 4
// = 205 keys in all.
std::vector<std::string> ExpectedSaveOrder() {
    std::vector<std::string> keys = {"musicDisabled",  "soundDisabled", "bLeftWheel",
                                     "bAccelDisabled", "bRightDriver",  "bShowYard",
                                     "bRateRewarded",  "bFBRewarded",   "bParkingRewarded",
                                     "iDriverLevel",   "iDriverExp",    "iWheelSensitivity",
                                     "iCoin",          "iGold",         "iBoughtGold",
                                     "iPerfectTurn",   "iSubMission"};
    for (int c = 0; c < 32; ++c) {
        for (const char* f : {"bHasCar", "iCarDamage", "iCarRent", "iUpgrade"}) {
            keys.push_back(f + std::to_string(c));
        }
    }
    for (int m = 0; m < 9; ++m) {
        keys.push_back("iRecord" + std::to_string(m));
        keys.push_back("iMissionClear" + std::to_string(m));
    }
    for (const char* k : {"iTravelDistance", "iDriftDistance", "iAccidentNo", "iMissionsClearCount",
                          "iTravelSecond", "iMaxSpeed"}) {
        keys.push_back(k);
    }
    for (int n = 0; n < 32; ++n) {
        keys.push_back("bAchievement" + std::to_string(n));
    }
    for (const char* k : {"iWin", "iLose", "iRating", "iMB"}) {
        keys.push_back(k);
    }
    return keys;
}

}  // namespace

TEST(ProfileStorage, SaveWritesEveryKeyOnceInOrder) {
    ScopedProfileStores stores;
    g_Profile = DistinctProfile(3);
    PlayerProfile::Save();
    const std::vector<std::string> expected = ExpectedSaveOrder();
    // The count is asserted first, so a changed key count stops the test before the order is
    // compared.
    ASSERT_EQ(static_cast<size_t>(kProfileKeyCount), expected.size());
    // WriteLog holds every write in turn, so equality rules out both duplicates and misordering;
    // the dictionary size then shows no extra key was left in the store.
    EXPECT_EQ(expected, stores.defaults.WriteLog());
    EXPECT_EQ(static_cast<size_t>(kProfileKeyCount),
              stores.defaults.dictionaryRepresentation().size());
}

TEST(ProfileStorage, EveryKeyRoundTrips) {
    // Resetting g_Profile between Save and Load means every matching field came from the store; an
    // empty string from FirstProfileDifference means no field differs.
    for (int seed = 0; seed < 4; ++seed) {
        ScopedProfileStores stores;
        const PlayerProfile original = DistinctProfile(seed);
        g_Profile = original;
        PlayerProfile::Save();
        g_Profile = PlayerProfile();
        PlayerProfile::Load();
        EXPECT_EQ("", FirstProfileDifference(original, g_Profile)) << "seed " << seed;
    }
}

TEST(ProfileStorage, FirstStartGivesTheNewPlayerProfile) {
    ScopedProfileStores stores;
    g_Profile.iCoin = 77;  // loading replaces whatever was in memory
    PlayerProfile::Load();
    // An empty store loads as a default-constructed profile except that car 0 is owned, and
    // bAccelDisabled comes out true.
    PlayerProfile fresh;
    fresh.bHasCar[0] = true;
    EXPECT_EQ("", FirstProfileDifference(fresh, g_Profile));
    EXPECT_TRUE(g_Profile.bAccelDisabled);
}

// Stored value of one key and what loading makes of the field.
struct LoadCase {
    const char* key;
    StoredValue stored;
    int32_t expected;
    // Returns the loaded field widened to int32_t, so bool and integer fields compare the same
    // way.
    int32_t (*read)();
};

// A capture-less lambda converts to the plain function pointer LoadCase::read takes; it reads
// g_Profile only after Load has run.
#define FIELD(expr) [] { return static_cast<int32_t>(g_Profile.expr); }

TEST(ProfileStorage, LoadKeepsInRangeValuesAndClampsTheRest) {
    // Rules these cases pin down: sensitivity clamps to -4..4, level to 0..9 and damage to
    // 0..9000; a rent above 30000 or below 0 resets to 0 rather than clamping; coins, gold, time
    // and records clamp at 0 from below while the rating keeps any signed value; car 20 loads
    // unowned even if stored owned, and car 0 loads owned even if stored not. A driver level of (1
    // << 32) + 3 gives 9, not the 3 a wrap would leave.
    const LoadCase cases[] = {
        {"iWheelSensitivity", int64_t{7}, 4, FIELD(iWheelSensitivity)},
        {"iWheelSensitivity", int64_t{-9}, -4, FIELD(iWheelSensitivity)},
        {"iWheelSensitivity", int64_t{-3}, -3, FIELD(iWheelSensitivity)},
        {"iCarRent5", int64_t{30000}, 30000, FIELD(iCarRent[5])},
        {"iCarRent5", int64_t{1}, 1, FIELD(iCarRent[5])},
        {"iCarRent5", int64_t{30001}, 0, FIELD(iCarRent[5])},
        {"iCarRent5", int64_t{-5}, 0, FIELD(iCarRent[5])},
        {"bHasCar20", int64_t{1}, 0, FIELD(bHasCar[20])},
        {"bHasCar15", int64_t{1}, 1, FIELD(bHasCar[15])},
        {"bHasCar0", int64_t{0}, 1, FIELD(bHasCar[0])},
        {"iUpgrade3", int64_t{5380611}, 10, FIELD(iUpgrade[3][2])},
        {"iUpgrade3", int64_t{5380611}, 5, FIELD(iUpgrade[3][5])},
        {"iUpgrade3", int64_t{0xF}, 10, FIELD(iUpgrade[3][0])},
        {"iUpgrade3", int64_t{0xFFFFFFF9}, 9, FIELD(iUpgrade[3][0])},
        {"iDriverLevel", int64_t{9}, 9, FIELD(iDriverLevel)},
        {"iDriverLevel", int64_t{12}, 9, FIELD(iDriverLevel)},
        {"iDriverLevel", int64_t{-1}, 0, FIELD(iDriverLevel)},
        {"iCarDamage7", int64_t{9000}, 9000, FIELD(iCarDamage[7])},
        {"iCarDamage7", int64_t{9001}, 9000, FIELD(iCarDamage[7])},
        {"iCarDamage7", int64_t{-40}, 0, FIELD(iCarDamage[7])},
        {"iCoin", int64_t{123456789}, 123456789, FIELD(iCoin)},
        {"iCoin", int64_t{-5}, 0, FIELD(iCoin)},
        // Play saturates at the top of the int range; loading keeps that.
        {"iCoin", int64_t{INT_MAX}, INT_MAX, FIELD(iCoin)},
        {"iTravelDistance", int64_t{1500000000}, 1500000000, FIELD(iTravelDistance)},
        {"iDriverExp", int64_t{INT_MAX}, INT_MAX, FIELD(iDriverExp)},
        {"iGold", int64_t{-1}, 0, FIELD(iGold)},
        {"iTravelSecond", int64_t{-100}, 0, FIELD(iTravelSecond)},
        {"iRecord4", int64_t{-2}, 0, FIELD(iRecord[4])},
        {"iMissionClear8", int64_t{12}, 12, FIELD(iMissionClear[8])},
        {"iRating", int64_t{-250}, -250, FIELD(iRating)},
        {"iRating", int64_t{INT_MIN}, INT_MIN, FIELD(iRating)},
        {"iRating", int64_t{2500000}, 2500000, FIELD(iRating)},
        // Values beyond the int range clamp instead of wrapping.
        {"iCoin", int64_t{3000000000}, INT_MAX, FIELD(iCoin)},
        {"iCoin", int64_t{(int64_t{1} << 32) + 5}, INT_MAX, FIELD(iCoin)},
        {"iCoin", std::string("3000000000"), INT_MAX, FIELD(iCoin)},
        {"iGold", int64_t{-3000000000}, 0, FIELD(iGold)},
        {"iRating", int64_t{-3000000000}, INT_MIN, FIELD(iRating)},
        {"iRating", int64_t{3000000000}, INT_MAX, FIELD(iRating)},
        {"iCarRent5", int64_t{(int64_t{1} << 32) + 5}, 0, FIELD(iCarRent[5])},
        {"iDriverLevel", int64_t{(int64_t{1} << 32) + 3}, 9, FIELD(iDriverLevel)},
        // Text reads as its number.
        {"iCoin", std::string("500"), 500, FIELD(iCoin)},
        {"iCoin", std::string("lots"), 0, FIELD(iCoin)},
    };
    // Each case gets fresh stores holding only its one key. iUpgrade packs one level per four
    // bits: 5380611 is 0x521A03, so level 2 reads 0xA = 10 and level 5 reads 5. A nibble of 0xF
    // loads as 10, and the low nibble of 0xFFFFFFF9 loads as 9.
    for (const LoadCase& c : cases) {
        ScopedProfileStores stores;
        stores.defaults.setObject(c.stored, c.key);
        PlayerProfile::Load();
        EXPECT_EQ(c.expected, c.read()) << c.key;
    }
}

// A stored value beyond the int range is saved back clamped, never as what
// it wrapped to.
TEST(ProfileStorage, AValueBeyondTheIntRangeIsSavedBackClamped) {
    ScopedProfileStores stores;
    // Load narrows these to INT_MAX and INT_MIN; reading back with int64ForKey would show a
    // wrapped 32-bit value as a different number.
    stores.defaults.setInteger(3000000000, "iCoin");
    stores.defaults.setInteger(-3000000000, "iRating");
    PlayerProfile::Load();
    ASSERT_TRUE(PlayerProfile::Save());
    EXPECT_EQ(INT_MAX, stores.defaults.int64ForKey("iCoin"));
    EXPECT_EQ(INT_MIN, stores.defaults.int64ForKey("iRating"));
}

TEST(ProfileStorage, TiltStaysOffUntilThePlayerHasDriven) {
    // A stored bAccelDisabled of false is overridden to true while iTravelDistance is below 1, so
    // distance 0 loads true and distance 1 keeps false.
    for (int distance : {0, 1}) {
        ScopedProfileStores stores;
        stores.defaults.setBool(false, "bAccelDisabled");
        stores.defaults.setInteger(distance, "iTravelDistance");
        PlayerProfile::Load();
        EXPECT_EQ(distance < 1, g_Profile.bAccelDisabled) << distance;
    }
}

TEST(ProfileStorage, SaveClampsSensitivityForcesCarZeroAndPacksLevels) {
    ScopedProfileStores stores;
    // Save writes its corrections into g_Profile as well as into the store, so both are checked.
    g_Profile.iWheelSensitivity = 6;
    g_Profile.bHasCar[0] = false;
    const int32_t levels[6] = {3, 0, 10, 1, 2, 5};
    for (int k = 0; k < 6; ++k) {
        g_Profile.iUpgrade[2][k] = levels[k];
    }
    g_Profile.iUpgrade[4][0] = 17;
    PlayerProfile::Save();
    EXPECT_EQ(4, stores.defaults.integerForKey("iWheelSensitivity"));
    EXPECT_EQ(4, g_Profile.iWheelSensitivity);
    EXPECT_TRUE(stores.defaults.boolForKey("bHasCar0"));
    EXPECT_TRUE(g_Profile.bHasCar[0]);
    // Levels {3, 0, 10, 1, 2, 5} pack low nibble first into 0x521A03, which is 5380611.
    EXPECT_EQ(5380611, stores.defaults.integerForKey("iUpgrade2"));
    EXPECT_EQ(0x521A03, stores.defaults.integerForKey("iUpgrade2"));
    // Level 17 is stored as 1, the low four bits of 17.
    EXPECT_EQ(1, stores.defaults.integerForKey("iUpgrade4"));
}

TEST(ProfileStorage, WithoutDefaultsLoadAndSaveDoNothing) {
    ScopedProfileStores stores;
    // With no standard defaults store installed, Load leaves g_Profile untouched and Save writes
    // nothing to the store the guard made.
    SetStandardUserDefaults(nullptr);
    g_Profile = DistinctProfile(1);
    const PlayerProfile before = g_Profile;
    PlayerProfile::Load();
    PlayerProfile::Save();
    EXPECT_EQ("", FirstProfileDifference(before, g_Profile));
    EXPECT_TRUE(stores.defaults.WriteLog().empty());
}

TEST(ProfileStorage, MirrorCopiesEveryVisibleKeyButTheSkippedPrefixes) {
    ScopedProfileStores stores(/*withCloud=*/true);
    // Four of these seven keys are skipped when mirroring, so the cloud ends with every profile
    // key plus three. Com.mine and webLower are copied while com.example.flag and Web.cache are
    // not, so the prefix match is case-sensitive.
    for (const char* key : {"com.example.flag", "Web.cache", "google.id", "/google/x", "Com.mine",
                            "webLower", "someOtherKey"}) {
        stores.defaults.setInteger(1, key);
    }
    g_Profile = DistinctProfile(2);
    PlayerProfile::Save();
    const auto& cloud = stores.cloud.values;
    EXPECT_EQ(static_cast<size_t>(kProfileKeyCount + 3), cloud.size());
    for (const char* key : {"Com.mine", "webLower", "someOtherKey", "iCoin", "bAchievement31"}) {
        EXPECT_TRUE(cloud.count(key)) << key;
    }
    for (const char* key : {"com.example.flag", "Web.cache", "google.id", "/google/x"}) {
        EXPECT_FALSE(cloud.count(key)) << key;
    }
    EXPECT_EQ(db::DbValue::Integer(g_Profile.iCoin), cloud.at("iCoin"));
    // Save fills the cloud store without calling its synchronize.
    EXPECT_EQ(0, stores.cloud.synchronizeCount);
}

TEST(ProfileStorage, AnUnplayedProfileIsNotMirrored) {
    ScopedProfileStores stores(/*withCloud=*/true);
    // This planted value is still the only cloud entry after Save, so nothing was mirrored, yet
    // the defaults store was written.
    stores.cloud.values["iCoin"] = db::DbValue::Integer(900);
    g_Profile.iRating = 40;  // ratings, records and damage alone leave it unplayed
    g_Profile.iCarDamage[0] = 300;
    PlayerProfile::Save();
    EXPECT_EQ(1u, stores.cloud.values.size());
    EXPECT_EQ(db::DbValue::Integer(900), stores.cloud.values["iCoin"]);
    EXPECT_EQ(40, stores.defaults.integerForKey("iRating"));
}

namespace {

// Builds the change notice AdoptCloudProfile receives: whether it has a reason, the reason code,
// and the changed keys.
CloudStoreChange Change(bool hasReason, int64_t reason, std::vector<std::string> keys) {
    CloudStoreChange change;
    change.bHasReason = hasReason;
    change.reason = reason;
    change.changedKeys = std::move(keys);
    return change;
}

}  // namespace

TEST(ProfileStorage, CloudCopyIsAdoptedOnlyIntoAnEmptyProfileForSyncReasons) {
    struct Case {
        bool played;
        bool hasReason;
        int64_t reason;
        bool adopted;
    };
    // A server change or the initial sync on an unplayed profile takes the copy. A quota
    // violation, an account change, a notice without a reason, or owning car 5 each refuse it.
    const Case cases[] = {
        {false, true, CloudKeyValueStore::ServerChange, true},
        {false, true, CloudKeyValueStore::InitialSync, true},
        {false, true, CloudKeyValueStore::QuotaViolation, false},
        {false, true, CloudKeyValueStore::AccountChange, false},
        {false, false, 0, false},
        {true, true, CloudKeyValueStore::ServerChange, false},
    };
    for (const Case& c : cases) {
        ScopedProfileStores stores(/*withCloud=*/true);
        stores.cloud.values["iCoin"] = db::DbValue::Integer(4200);
        stores.cloud.values["bHasCar3"] = db::DbValue::Integer(1);
        stores.cloud.values["iTravelDistance"] = db::DbValue::String("5000");
        // Records, damage and rating alone do not count as played.
        g_Profile.iRecord[2] = 900;
        g_Profile.iCarDamage[1] = 50;
        g_Profile.iRating = 300;
        if (c.played) {
            g_Profile.bHasCar[5] = true;
        }
        const bool adopted = AdoptCloudProfile(
            Change(c.hasReason, c.reason, {"iCoin", "bHasCar3", "iTravelDistance"}));
        // An adopted copy lands in both g_Profile and the defaults store, so iCoin is checked in
        // each. A refused one leaves both at 0.
        EXPECT_EQ(c.adopted, adopted) << c.played << " " << c.reason;
        EXPECT_EQ(c.adopted ? 4200 : 0, g_Profile.iCoin);
        EXPECT_EQ(c.adopted, g_Profile.bHasCar[3]);
        EXPECT_EQ(c.adopted ? 4200 : 0, stores.defaults.integerForKey("iCoin"));
    }
}
