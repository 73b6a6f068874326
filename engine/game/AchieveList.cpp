/*
 * Holds the fixed achievement table and reads the profile statistic each achievement type is
 * measured by. The constructor copies the constant rows into the first slots of AchieveList,
 * giving each its row index as ID, and AchievementStat maps a row's type to the matching g_Profile
 * field, so a row is met when that value reaches its required amount.
 */
#include "engine/game/AchieveList.h"

#include <cstdio>

#include "engine/world/PlayerProfile.h"

namespace {

struct AchieveRow {
    int type;
    int required;
    int reward;
    const char* id;
    const char* message;
};

// Rows sharing a type list rising thresholds, such as type 13 at 1, 10 and 100; every required
// amount is at least 1.
constexpr AchieveRow kRows[kAchieveRows] = {
    {0, 10000, 200, "velkurano.travel10", "Travel Distance 10+ km"},
    {0, 100000, 500, "velkurano.travel100", "Travel Distance 100+ km"},
    {1, 1000, 200, "velkurano.drift1", "Drift Length 1+ km"},
    {1, 10000, 500, "velkurano.drift10", "Drift Length 10+ km"},
    {2, 10, 200, "velkurano.mission10", "Mission Clear 10+"},
    {2, 100, 500, "velkurano.mission100", "Mission Clear 100+"},
    {3, 10, 200, "velkurano.mission_speed10", "Speed Mission Clear 10+"},
    {4, 10, 200, "velkurano.mission_highway10", "Highway Mission Clear 10+"},
    {5, 10, 200, "velkurano.mission_drift10", "Drift Mission Clear 10+"},
    {6, 10, 200, "velkurano.mission_fuel10", "Fuel Efficiency Mission Clear 10+"},
    {7, 10, 200, "velkurano.mission_vip10", "VIP Escort Mission Clear 10+"},
    {8, 10, 200, "velkurano.mission_parking10", "Speed Parking Mission Clear 10+"},
    {9, 10, 200, "velkurano.submission10", "Lane Submission Clear 10+"},
    {9, 100, 500, "velkurano.submission100", "Lane Submission Clear 100+"},
    {10, 10, 200, "velkurano.perfectturn10", "Perfect Turn 10+"},
    {10, 100, 500, "velkurano.perfectturn100", "Perfect Turn 100+"},
    {11, 100, 200, "velkurano.maxspeed100", "Maximum Speed 100+ km/h"},
    {12, 10, 1000, "velkurano.driverlevel10", "Driver Level 10"},
    {13, 1, 200, "velkurano.multiwin1", "Multiplayer First Win"},
    {13, 10, 500, "velkurano.multiwin10", "Multiplayer Win 10+"},
    {13, 100, 1000, "velkurano.multiwin100", "Multiplayer Win 100+"},
    {14, 10, 200, "velkurano.mission_brake10", "Broken Brake Mission Clear 10+"},
    {15, 10, 200, "velkurano.mission_truck10", "Truck Mission Clear 10+"},
    {16, 10, 200, "velkurano.mission_lane10", "Lane Mission Clear 10+"},
};

}  // namespace

void Achieve::Set(int id, int type, int requiredAmount, int reward, const char* achievementId,
                  const char* message) {
    iID = id;
    iType = type;
    iRequiredAmount = requiredAmount;
    iReward = reward;
    // snprintf cuts the text to 31 and 63 characters and always terminates it; a null pointer
    // stores an empty string.
    snprintf(achievementID, sizeof achievementID, "%s", achievementId ? achievementId : "");
    snprintf(cMessage, sizeof cMessage, "%s", message ? message : "");
}

AchieveList::AchieveList() {
    // Only rows 0..23 are written; this constructor leaves slots 24..31 unset.
    for (int row = 0; row < kAchieveRows; ++row) {
        const AchieveRow& r = kRows[row];
        lists[row].Set(row, r.type, r.required, r.reward, r.id, r.message);
    }
}

int32_t AchievementStat(int type) {
    const PlayerProfile& p = g_Profile;
    switch (type) {
        case 0:
            return p.iTravelDistance;
        case 1:
            return p.iDriftDistance;
        case 2:
            return p.iMissionsClearCount;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            // Types 3 to 8 read iMissionClear[0..5]: type 3 reads index 0.
            return p.iMissionClear[type - 3];
        case 9:
            return p.iSubMission;
        case 10:
            return p.iPerfectTurn;
        // Example: iMaxSpeed 27778 scales to 100.0008 and truncates to 100, meeting the 100 row.
        case 11:
            // Metres per second × 1000 shown as km/h.
            return static_cast<int32_t>(static_cast<double>(p.iMaxSpeed) * 0.0036);
        // A stored 9 reads as 10; INT32_MAX is returned unchanged instead of overflowing.
        case 12:
            // The level as shown, 1..10.
            return p.iDriverLevel < INT32_MAX ? p.iDriverLevel + 1 : INT32_MAX;
        case 13:
            return p.iWin;
        case 14:
        case 15:
        case 16:
            // Types 14 to 16 continue the array at index 6: type 15 reads index 7.
            return p.iMissionClear[type - 14 + 6];
        default:
            // Unknown types read 0, which never reaches any row's requirement.
            return 0;
    }
}
