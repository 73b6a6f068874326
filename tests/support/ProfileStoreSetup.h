/*
 * Helpers for testing profile storage. MemoryCloudStore keeps cloud writes in a map and counts
 * synchronizations, and ScopedProfileStores installs memory stores as the process's own for one
 * scope, then restores them and the profile. DistinctProfile builds a profile whose fields vary
 * with a seed, and FirstProfileDifference names the first field where two profiles differ.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/world/PlayerProfile.h"
#include "storage/DefaultCloudStore.h"
#include "storage/MemoryKeyValueStore.h"

// A cloud store in memory that records what was mirrored into it.
class MemoryCloudStore final : public CloudKeyValueStore {
public:
    std::map<std::string, db::DbValue> values;
    int synchronizeCount = 0;
    ChangeCallback callback;

    void SetObject(const std::string& key, const db::DbValue& value) override {
        values[key] = value;
    }
    // A missing key yields a default-constructed DbValue instead of inserting one, which keeps the
    // lookup const.
    db::DbValue ObjectForKey(const std::string& key) const override {
        auto found = values.find(key);
        return found == values.end() ? db::DbValue() : found->second;
    }
    // Always reports success; synchronizeCount lets a test count how often the code under test
    // asked for a flush.
    bool Synchronize() override {
        ++synchronizeCount;
        return true;
    }
    // Kept in a public field, so a test can call it directly to deliver a change.
    void SetChangeCallback(ChangeCallback c) override { callback = std::move(c); }
};

// Memory defaults (and optionally a cloud store) installed as the process's
// own for one test; the profile and both stores are put back afterwards.
struct ScopedProfileStores {
    // Member initializers run before the constructor body, so this copies the profile before it is
    // reset.
    PlayerProfile savedProfile = g_Profile;
    MemoryKeyValueStore defaults;
    MemoryCloudStore cloud;

    explicit ScopedProfileStores(bool withCloud = false) {
        g_Profile = PlayerProfile();
        SetStandardUserDefaults(&defaults);
        SetDefaultCloudStore(withCloud ? &cloud : nullptr);
    }
    // The destructor body runs before the members are destroyed, so both stores are uninstalled
    // while still alive, and only then is the profile put back.
    ~ScopedProfileStores() {
        SetStandardUserDefaults(nullptr);
        SetDefaultCloudStore(nullptr);
        g_Profile = savedProfile;
    }
    ScopedProfileStores(const ScopedProfileStores&) = delete;
    ScopedProfileStores& operator=(const ScopedProfileStores&) = delete;
};

// A profile with a distinct in-range value in every field (seed varies them).
inline PlayerProfile DistinctProfile(int seed) {
    PlayerProfile p;
    // Seed 0 starts at v = 1 and seed 1 at v = 8; each next() steps a 32-bit linear congruential
    // generator, wrapping on overflow, and takes bits 8 and up modulo the range, so next(11) lies
    // in 0..10.
    uint32_t v = 1u + static_cast<uint32_t>(seed) * 7u;
    auto next = [&v](int modulo) {
        v = v * 1664525u + 1013904223u;
        return static_cast<int32_t>((v >> 8) % static_cast<uint32_t>(modulo));
    };
    // These flags follow seed parity in alternation: an odd seed sets one half and clears the
    // other, and an even seed does the reverse.
    p.musicDisabled = seed & 1;
    p.soundDisabled = !(seed & 1);
    p.bLeftWheel = seed & 1;
    p.bRightDriver = !(seed & 1);
    p.bShowYard = seed & 1;
    p.bRateRewarded = !(seed & 1);
    p.bParkingRewarded = seed & 1;
    p.bFBRewarded = !(seed & 1);
    for (int n = 0; n < kProfileAchievementSlots; ++n) {
        p.bAchievement[n] = ((n + seed) % 3) == 0;
    }
    for (int c = 0; c < kProfileCarSlots; ++c) {
        // Car 0 is always owned; other cars below kFirstRentalCar are owned on every second index,
        // shifted by the seed, and rental cars never.
        p.bHasCar[c] = c == 0 || (c < kFirstRentalCar && ((c + seed) % 2) == 0);
        p.iCarRent[c] = 1 + next(kRentDistance);
        p.iCarDamage[c] = next(9001);
        for (int k = 0; k < kAbilityCount; ++k) {
            p.iUpgrade[c][k] = next(11);
        }
    }
    for (int m = 0; m < MissionType::Count; ++m) {
        p.iRecord[m] = next(100000);
        p.iMissionClear[m] = next(1000);
    }
    p.iDriverLevel = next(10);
    p.iDriverExp = 10 + next(900000);
    // next(9) - 4 spans -4..4; iRating below spans -2000..1999 the same way.
    p.iWheelSensitivity = next(9) - 4;
    p.iCoin = 1 + next(1000000);
    p.iGold = next(5000);
    p.iBoughtGold = next(5000);
    p.iTravelDistance = 1 + next(10000000);
    p.iDriftDistance = next(100000);
    p.iAccidentNo = next(1000);
    p.iMissionsClearCount = next(1000);
    p.iTravelSecond = next(100000);
    p.iMaxSpeed = next(90000);
    p.iPerfectTurn = next(1000);
    p.iSubMission = next(1000);
    p.iRating = next(4000) - 2000;
    p.iWin = next(500);
    p.iLose = next(500);
    p.iMB = next(50);
    // Tilt may be on only for a player who has driven.
    p.bAccelDisabled = seed & 1;
    return p;
}

// Field by field, so padding never counts. Empty when equal, else the first
// field that differs.
inline std::string FirstProfileDifference(const PlayerProfile& a, const PlayerProfile& b) {
// Each check returns the field's name as text at its first mismatch; array checks append the
// index, for example "iCarRent[3]".
#define VK_CMP(field)          \
    if (!(a.field == b.field)) \
        return #field;
#define VK_CMP_ARRAY(field, n)        \
    for (int i = 0; i < (n); ++i)     \
        if (a.field[i] != b.field[i]) \
            return std::string(#field) + "[" + std::to_string(i) + "]";
    // The order of the checks decides which field is reported when several differ.
    VK_CMP(musicDisabled)
    VK_CMP(soundDisabled) VK_CMP(bLeftWheel) VK_CMP(bRightDriver) VK_CMP(bAccelDisabled)
        VK_CMP(bShowYard) VK_CMP(bRateRewarded) VK_CMP(bParkingRewarded) VK_CMP(bFBRewarded)
            VK_CMP_ARRAY(bAchievement, kProfileAchievementSlots)
                VK_CMP_ARRAY(bHasCar, kProfileCarSlots) VK_CMP_ARRAY(iCarRent, kProfileCarSlots)
                    VK_CMP_ARRAY(iCarDamage, kProfileCarSlots) for (int c = 0; c < kProfileCarSlots;
                                                                    ++c){VK_CMP_ARRAY(
                        iUpgrade[c], kAbilityCount)} VK_CMP_ARRAY(iRecord, MissionType::Count)
                        VK_CMP_ARRAY(iMissionClear, MissionType::Count) VK_CMP(iDriverLevel)
                            VK_CMP(iDriverExp) VK_CMP(iWheelSensitivity) VK_CMP(iCoin) VK_CMP(iGold)
                                VK_CMP(iBoughtGold) VK_CMP(iTravelDistance) VK_CMP(iDriftDistance)
                                    VK_CMP(iAccidentNo) VK_CMP(iMissionsClearCount)
                                        VK_CMP(iTravelSecond) VK_CMP(iMaxSpeed) VK_CMP(iPerfectTurn)
                                            VK_CMP(iSubMission) VK_CMP(iRating) VK_CMP(iWin)
                                                VK_CMP(iLose) VK_CMP(iMB)
#undef VK_CMP
#undef VK_CMP_ARRAY
                                                    return {};
}
