// Loading and saving the player profile in the platform's defaults, its
// mirror into the cloud store and the adoption of a cloud copy.
#include "storage/ProfileStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "storage/KeyValueStore.h"

namespace {

// snprintf truncates a key longer than 31 characters rather than overflowing the buffer.
std::string IndexedKey(const char* format, int index) {
    char key[32];
    snprintf(key, sizeof key, format, index);
    return key;
}

// A stored integer forced into [low, high], read whole so that a value beyond
// the int range clamps instead of wrapping; in-range values come back as they are.
int32_t LoadClamped(const KeyValueStore& store, const std::string& key, int32_t low, int32_t high) {
    // A stored 5000000000 loads as high instead of wrapping through integerForKey, and a stored -5
    // loads as low.
    return static_cast<int32_t>(
        std::clamp<int64_t>(store.int64ForKey(key), int64_t{low}, int64_t{high}));
}

int32_t LoadCounter(const KeyValueStore& store, const std::string& key) {
    return LoadClamped(store, key, 0, kMaxProfileCounter);
}

db::DbValue ToCloudValue(const StoredValue& value) {
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        return db::DbValue::Integer(*number);
    }
    return db::DbValue::String(std::get<std::string>(value));
}

// Prefix match: any key starting with a skipped prefix stays local.
bool IsMirrored(const std::string& key) {
    for (const char* prefix : kCloudSkippedPrefixes) {
        if (key.compare(0, strlen(prefix), prefix) == 0) {
            return false;
        }
    }
    return true;
}

// Copies the whole stored dictionary, not only the keys of the latest save, so keys written by
// other code are mirrored too unless their prefix is skipped.
void MirrorToCloud(const KeyValueStore& defaults) {
    CloudKeyValueStore* cloud = DefaultCloudStore();
    if (cloud == nullptr) {
        return;
    }
    // An unplayed profile would overwrite the copy another device saved.
    if (g_Profile.IsEmpty()) {
        return;
    }
    for (const auto& [key, value] : defaults.dictionaryRepresentation()) {
        if (IsMirrored(key)) {
            cloud->SetObject(key, ToCloudValue(value));
        }
    }
}

}  // namespace

// Each level takes four bits at 4*k, keeping only its low four bits: levels 3 and 1 in the first
// two slots pack to 3 + (1 << 4) = 19.
int32_t PackUpgradeLevels(const int32_t levels[6]) {
    uint32_t packed = 0;
    for (int k = 0; k < kAbilityCount; ++k) {
        packed |= (static_cast<uint32_t>(levels[k]) & 15u) << (4 * k);
    }
    return static_cast<int32_t>(packed);
}

// The reverse of PackUpgradeLevels: 19 unpacks to 3, then 1, then zeros; each result lies in
// 0..15.
void UnpackUpgradeLevels(int32_t packed, int32_t levels[6]) {
    for (int k = 0; k < kAbilityCount; ++k) {
        levels[k] = static_cast<int32_t>((static_cast<uint32_t>(packed) >> (4 * k)) & 15u);
    }
}

// Refills g_Profile from the standard defaults; missing keys read as 0 or false, and a null store
// leaves g_Profile untouched.
void PlayerProfile::Load() {
    const KeyValueStore* store = StandardUserDefaults();
    if (store == nullptr) {
        return;
    }
    PlayerProfile& p = g_Profile;
    p.musicDisabled = store->boolForKey("musicDisabled");
    p.soundDisabled = store->boolForKey("soundDisabled");
    p.bLeftWheel = store->boolForKey("bLeftWheel");
    p.bRightDriver = store->boolForKey("bRightDriver");
    p.bShowYard = store->boolForKey("bShowYard");
    p.bRateRewarded = store->boolForKey("bRateRewarded");
    p.bFBRewarded = store->boolForKey("bFBRewarded");

    p.iDriverLevel = LoadClamped(*store, "iDriverLevel", 0, kMaxDriverLevel);
    p.iDriverExp = LoadCounter(*store, "iDriverExp");
    p.iWheelSensitivity =
        LoadClamped(*store, "iWheelSensitivity", kMinWheelSensitivity, kMaxWheelSensitivity);
    p.iCoin = LoadCounter(*store, "iCoin");
    p.iGold = LoadCounter(*store, "iGold");
    p.iBoughtGold = LoadCounter(*store, "iBoughtGold");
    p.iPerfectTurn = LoadCounter(*store, "iPerfectTurn");
    p.iSubMission = LoadCounter(*store, "iSubMission");

    for (int c = 0; c < kProfileCarSlots; ++c) {
        p.bHasCar[c] = store->boolForKey(IndexedKey("bHasCar%d", c));
        p.iCarDamage[c] = LoadClamped(*store, IndexedKey("iCarDamage%d", c), 0, kMaxCarDamage);
        // A text value goes through integerForKey's leading-number rule before unpacking; nibbles
        // are never negative, so only the upper bound needs clamping.
        UnpackUpgradeLevels(store->integerForKey(IndexedKey("iUpgrade%d", c)), p.iUpgrade[c]);
        for (int32_t& level : p.iUpgrade[c]) {
            level = std::min(level, kMaxUpgradeLevel);
        }
        // Only the cars for sale can be owned; rentals are tracked by rent.
        if (c >= kFirstRentalCar) {
            p.bHasCar[c] = false;
        }
    }
    // The first car is owned whatever the store says.
    p.bHasCar[0] = true;

    for (int m = 0; m < MissionType::Count; ++m) {
        p.iRecord[m] = LoadCounter(*store, IndexedKey("iRecord%d", m));
        p.iMissionClear[m] = LoadCounter(*store, IndexedKey("iMissionClear%d", m));
    }

    p.iTravelDistance = LoadCounter(*store, "iTravelDistance");
    p.iDriftDistance = LoadCounter(*store, "iDriftDistance");
    p.iAccidentNo = LoadCounter(*store, "iAccidentNo");
    p.iMissionsClearCount = LoadCounter(*store, "iMissionsClearCount");
    p.iTravelSecond = LoadCounter(*store, "iTravelSecond");
    p.iMaxSpeed = LoadCounter(*store, "iMaxSpeed");

    for (int n = 0; n < kProfileAchievementSlots; ++n) {
        p.bAchievement[n] = store->boolForKey(IndexedKey("bAchievement%d", n));
    }

    p.bAccelDisabled = store->boolForKey("bAccelDisabled");
    p.iWin = LoadCounter(*store, "iWin");
    p.iLose = LoadCounter(*store, "iLose");
    // The full int32 range: a negative rating is kept and only a stored value beyond int32 clamps.
    p.iRating = LoadClamped(*store, "iRating", INT32_MIN, INT32_MAX);

    for (int c = 0; c < kProfileCarSlots; ++c) {
        const int64_t rent = store->int64ForKey(IndexedKey("iCarRent%d", c));
        // A rent outside 1..kRentDistance, including a missing key, reads as 0.
        p.iCarRent[c] = (rent >= 1 && rent <= kRentDistance) ? static_cast<int32_t>(rent) : 0;
    }

    p.iMB = LoadCounter(*store, "iMB");
    p.bParkingRewarded = store->boolForKey("bParkingRewarded");

    // A player who has not driven yet starts on the on-screen wheel.
    if (p.iTravelDistance < 1) {
        // Overrides the stored bAccelDisabled for a profile with no distance driven.
        p.bAccelDisabled = true;
    }
}

// True when there is nothing to save (no store or a read-only one), so false means only that the
// batch failed to commit. All keys go in one batch, so a failure leaves the stored profile as it
// was.
bool PlayerProfile::Save() {
    KeyValueStore* store = StandardUserDefaults();
    if (store == nullptr || !store->IsWritable()) {
        return true;
    }
    PlayerProfile& p = g_Profile;
    store->BeginWrites();
    store->setBool(p.musicDisabled, "musicDisabled");
    store->setBool(p.soundDisabled, "soundDisabled");
    store->setBool(p.bLeftWheel, "bLeftWheel");
    store->setBool(p.bAccelDisabled, "bAccelDisabled");
    store->setBool(p.bRightDriver, "bRightDriver");
    store->setBool(p.bShowYard, "bShowYard");
    store->setBool(p.bRateRewarded, "bRateRewarded");
    store->setBool(p.bFBRewarded, "bFBRewarded");
    store->setBool(p.bParkingRewarded, "bParkingRewarded");

    store->setInteger(p.iDriverLevel, "iDriverLevel");
    store->setInteger(p.iDriverExp, "iDriverExp");
    // Clamped in g_Profile itself as well as in what is stored.
    p.iWheelSensitivity =
        std::clamp(p.iWheelSensitivity, kMinWheelSensitivity, kMaxWheelSensitivity);
    store->setInteger(p.iWheelSensitivity, "iWheelSensitivity");
    store->setInteger(p.iCoin, "iCoin");
    store->setInteger(p.iGold, "iGold");
    store->setInteger(p.iBoughtGold, "iBoughtGold");
    store->setInteger(p.iPerfectTurn, "iPerfectTurn");
    store->setInteger(p.iSubMission, "iSubMission");

    // Forced in memory too, matching what Load gives the first car.
    p.bHasCar[0] = true;
    for (int c = 0; c < kProfileCarSlots; ++c) {
        store->setBool(p.bHasCar[c], IndexedKey("bHasCar%d", c));
        store->setInteger(p.iCarDamage[c], IndexedKey("iCarDamage%d", c));
        store->setInteger(p.iCarRent[c], IndexedKey("iCarRent%d", c));
        store->setInteger(PackUpgradeLevels(p.iUpgrade[c]), IndexedKey("iUpgrade%d", c));
    }

    for (int m = 0; m < MissionType::Count; ++m) {
        store->setInteger(p.iRecord[m], IndexedKey("iRecord%d", m));
        store->setInteger(p.iMissionClear[m], IndexedKey("iMissionClear%d", m));
    }

    store->setInteger(p.iTravelDistance, "iTravelDistance");
    store->setInteger(p.iDriftDistance, "iDriftDistance");
    store->setInteger(p.iAccidentNo, "iAccidentNo");
    store->setInteger(p.iMissionsClearCount, "iMissionsClearCount");
    store->setInteger(p.iTravelSecond, "iTravelSecond");
    store->setInteger(p.iMaxSpeed, "iMaxSpeed");

    for (int n = 0; n < kProfileAchievementSlots; ++n) {
        store->setBool(p.bAchievement[n], IndexedKey("bAchievement%d", n));
    }

    store->setInteger(p.iWin, "iWin");
    store->setInteger(p.iLose, "iLose");
    store->setInteger(p.iRating, "iRating");
    store->setInteger(p.iMB, "iMB");
    // On failure the cloud is not touched, so it never holds what the defaults do not.
    if (!store->CommitWrites()) {
        sys::Log("profile: save failed; the stored profile is unchanged");
        return false;
    }
    // Mirrored only after the commit, so the cloud receives what the defaults now hold.
    MirrorToCloud(*store);
    return true;
}

// Copies the cloud's changed keys into an empty local profile when the change comes from the
// server or the first sync, then reloads g_Profile from them; false in every refusal and on a
// failed commit.
bool AdoptCloudProfile(const CloudStoreChange& change) {
    // A profile that has been played is never overwritten from the cloud.
    if (!g_Profile.IsEmpty()) {
        return false;
    }
    // A change without a reason is refused too, whatever its keys.
    if (!change.bHasReason || (change.reason != CloudKeyValueStore::ServerChange &&
                               change.reason != CloudKeyValueStore::InitialSync)) {
        return false;
    }
    KeyValueStore* defaults = StandardUserDefaults();
    CloudKeyValueStore* cloud = DefaultCloudStore();
    if (defaults == nullptr || cloud == nullptr) {
        return false;
    }
    defaults->BeginWrites();
    for (const std::string& key : change.changedKeys) {
        // A key the cloud holds neither as integer nor as text is skipped and keeps its local
        // value.
        const db::DbValue value = cloud->ObjectForKey(key);
        if (value.IsInteger()) {
            defaults->setObject(StoredValue(value.AsInteger()), key);
        } else if (value.IsString()) {
            defaults->setObject(StoredValue(value.AsString()), key);
        }
    }
    // On failure g_Profile is not reloaded and the defaults keep what they held before
    // BeginWrites.
    if (!defaults->CommitWrites()) {
        sys::Log("profile: cloud copy could not be stored");
        return false;
    }
    // Load applies its clamps to the adopted values, so out-of-range cloud numbers are bounded in
    // g_Profile.
    PlayerProfile::Load();
    return true;
}
