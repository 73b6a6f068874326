/*
 * Folds one finished round into the player profile: travel, drift, time, coins, perfect turns and
 * sub-missions are added, the current car gains wear and, when the reason is 1, a crash cost, and
 * a rented car pays its rent down by the distance driven. A new top speed replaces the stored one,
 * at most one achievement is awarded per call, and the profile is flagged for backup. The
 * remaining functions pass achievements and scores on to the game network's leaderboards.
 */
#include "engine/game/CGame.h"
#include "engine/game/GameNetwork.h"
#include "engine/game/Leaderboards.h"
#include "engine/game/Progression.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Damage stops here, checked only after both the wear and the crash cost are added.
constexpr int32_t kDamageCap = 9000;
// What a crash costs at least, even standing still.
constexpr int32_t kCrashDamageFloor = 321;
constexpr int kUpgradeCap = 9;

}  // namespace

void CGame::AddRoundStatistics(int reason) {
    PlayerProfile& p = g_Profile;
    // Summed in double: a float sum past 2^24 drops or invents metres.
    AddSaturated(p.iTravelDistance, map.g_fTravelDistance);
    AddSaturated(p.iDriftDistance, map.g_fDriftDistance);
    AddSaturated(p.iTravelSecond, map.g_fTravelTime);
    AddSaturated(p.iCoin, map.g_iAcquiredCoinForThisStage);

    const int c = map.g_iCarMode;
    // A car index outside the table skips wear and rent but not the rest of the round.
    if (c >= 0 && c < kCarModelCount) {
        int32_t& damage = p.iCarDamage[c];
        // Wear is the drift plus 5% of the travel: 200 m drifted and 1000 m travelled add 250.
        AddSaturated(damage, map.g_fDriftDistance + 0.05f * map.g_fTravelDistance);
        if (reason == 1) {
            int32_t upgrade = p.iUpgrade[c][kAbilityDurability];
            // The upgrade is held to 0..9 so that a bad profile value cannot push the divisor
            // below its intended range.
            upgrade = upgrade < 0 ? 0 : (upgrade > kUpgradeCap ? kUpgradeCap : upgrade);
            const int durability = g_CarSpecs[c].abilities[kAbilityDurability];
            // For example, speed 20, durability 5 and upgrade 3 give 20*3000/18+300 = 3633; at
            // speed 0 the result is 300, which the floor raises to 321.
            const int32_t d = static_cast<int32_t>(
                map.g_fSpeed * 3000.0f / static_cast<float>(durability + upgrade + 10) + 300.0f);
            AddSaturated(damage, d > kCrashDamageFloor ? d : kCrashDamageFloor);
        }
        if (damage > kDamageCap) {
            damage = kDamageCap;
        }
        if (c >= kFirstRentalCar) {
            int32_t rent = p.iCarRent[c];
            // The rent is paid down by the metres travelled, passed as a negative amount.
            AddSaturated(rent, -static_cast<double>(map.g_fTravelDistance));
            // Only a rent below zero ends the rental; landing exactly on 0 keeps the car and its
            // damage.
            if (rent < 0) {
                // The rent is over: the car goes back as it came.
                rent = 0;
                damage = 0;
            }
            p.iCarRent[c] = rent;
        }
    }

    AddSaturated(p.iPerfectTurn, map.g_iPerfectTurn);
    AddSaturated(p.iSubMission, map.g_iSubMissionCount);
    // Top speed is stored in thousandths: 42.5 becomes 42500.
    const float speedMax = map.g_fSpeedMax * 1000.0f;
    if (speedMax > static_cast<float>(p.iMaxSpeed)) {
        // Values from 2e9 up are stored as INT32_MAX so that the cast stays within int32.
        p.iMaxSpeed = speedMax < 2.0e9f ? static_cast<int32_t>(speedMax) : INT32_MAX;
    }

    // One achievement per round end, the first reached in row order; the next
    // one waits for a later round end.
    for (int row = 0; row < kAchieveRows; ++row) {
        const Achieve& a = achievements.lists[row];
        // Rows already taken and rows whose stat is still short of the requirement are passed
        // over.
        if (p.bAchievement[row] || AchievementStat(a.iType) < a.iRequiredAmount) {
            continue;
        }
        AddSaturated(p.iCoin, a.iReward);
        p.bAchievement[row] = true;
        result.iAchievementID = row;
        ReportAchievement(row);
        break;
    }

    // Set on every call, whether or not anything changed.
    g_bNeedBackUp = true;
}

void CGame::ReportAchievement(int row) {
    // Rows outside the table are ignored.
    if (row < 0 || row >= kAchieveRows) {
        return;
    }
    GameNetworkReportAchievement(achievements.lists[row].achievementID, 100.0, true);
}

void ReportOnlineScores(bool won, int ratingScore) {
    // A rating below 1 is not reported. The rating board sits just past the mission boards, and
    // the wins board comes after it.
    if (ratingScore >= 1) {
        GameNetworkReportScore(GameLeaderboard(MissionType::Count).id, ratingScore, 0);
    }
    if (won) {
        GameNetworkReportScore(GameLeaderboard(MissionType::Count + 1).id,
                               static_cast<int64_t>(g_Profile.iWin), 0);
    }
}

void ReportMissionScore(int missionType, int score) {
    // Only mission types 0..Count-1 have their own board; any other value reports nothing.
    if (missionType < 0 || missionType >= MissionType::Count) {
        return;
    }
    GameNetworkReportScore(GameLeaderboard(missionType).id, score, 0);
}
