/*
 * Applies the end of a round to the profile and switches to the matching result screen. Old coin,
 * experience and rating values go into result before AddSaturated changes the profile, so the
 * result screens can count from old to new; that order must stay. Experience goes through
 * SetDriverExp so the stored level follows it.
 */
#include "engine/game/CGame.h"
#include "engine/game/Progression.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/system/Random.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Gold is earned by online wins until this many have been paid.
constexpr int32_t kWinGoldLimit = 500;

void PlayUnlessMuted(SystemSoundID sound) {
    if (!g_Profile.soundDisabled) {
        PlaySystemSound(sound);
    }
}

void SetDriverExp(double gained) {
    AddSaturated(g_Profile.iDriverExp, gained);
    g_Profile.iDriverLevel = DriverLevelForExp(g_Profile.iDriverExp);
}

}  // namespace

void CGame::CompleteMission() {
    PlayUnlessMuted(g_Resources.sndClap);
    result.iLastCoin = g_Profile.iCoin;
    // Score 100 over 2000 of travel gives 30 + 20 + 5 = 55 coins and 825 experience; the reward is
    // never below 25.
    int reward = static_cast<int>(0.3f * map.g_fScore + 0.01f * map.g_fTravelDistance + 5.0f);
    if (reward <= 25) {
        reward = 25;
    }
    result.iLastExp = g_Profile.iDriverExp;
    result.iReward = reward;
    AddSaturated(g_Profile.iCoin, reward);
    SetDriverExp(15.0 * reward);

    const int m = map.g_iMissionType;
    AddSaturated(g_Profile.iMissionsClearCount, 1);
    // The total counts every mission, the per-type counter only a valid type.
    if (m >= 0 && m < MissionType::Count) {
        AddSaturated(g_Profile.iMissionClear[m], 1);
    }
    // Score 12.345 gives record 1234; the record passed on is at least 1.
    const int record = static_cast<int>(map.g_fScore * 100.0f);
    result.Set(m, record > 1 ? record : 1);
    AddRoundStatistics(0);
    if (m >= 0 && m < MissionType::Count) {
        ReportMissionScore(m, g_Profile.iRecord[m]);
    }
    SetGameMode(GameMode::MissionSuccess);
}

void CGame::FinishOnlineRound(int reason) {
    // Reasons 0 and 4 count as wins; every other reason is a loss.
    const bool won = reason == 0 || reason == 4;
    result.bWon = won;
    if (won) {
        PlayUnlessMuted(g_Resources.sndClap);
    }
    result.iLastCoin = g_Profile.iCoin;
    result.iLastGold = g_Profile.iGold;
    result.iLastRating = g_Profile.iRating;
    result.iLastOppRating = map.opponent.iRating;

    if (won) {
        // 1000 of travel gives 60 coins and 300 experience; at least 5 coins.
        int coins = static_cast<int>(0.06f * map.g_fTravelDistance);
        if (coins <= 5) {
            coins = 5;
        }
        AddSaturated(g_Profile.iCoin, coins);
        SetDriverExp(5.0 * coins);
    }

    // Only rated matches move ratings, both sides by the same amount in opposite directions.
    if (!bFriendlyMatch) {
        const int e = RatingStake(g_Profile.iRating, map.opponent.iRating);
        if (won) {
            AddSaturated(map.opponent.iRating, -(200 - e));
            AddSaturated(g_Profile.iRating, 200 - e);
            AddSaturated(g_Profile.iWin, 1);
        } else {
            AddSaturated(g_Profile.iRating, -e);
            AddSaturated(map.opponent.iRating, e);
            AddSaturated(g_Profile.iLose, 1);
        }
    }

    // An opponent who leaves early pays no gold.
    if (won && g_Profile.iMB < kWinGoldLimit && (reason == 0 || map.g_fTravelDistance > 500.0f)) {
        AddSaturated(g_Profile.iMB, 1);
        AddSaturated(g_Profile.iGold, 1);
        movingGold.Start();
        PlayUnlessMuted(g_Resources.sndSubmission);
    }

    ReportOnlineScores(result.bWon, g_Profile.iRating + 10000);

    if (g_bVideoAvailable) {
        const float travel = map.g_fTravelDistance;
        // A negative or absurd distance offers nothing rather than wrapping.
        const uint32_t d = travel >= 1.0f && travel < 1.0e9f ? static_cast<uint32_t>(travel) : 0u;
        // The offer comes with chance d / (1.5 d + 200): 400 of travel gives one in two, no travel
        // none, and long rounds approach two in three.
        if (sys::arc4random_uniform(d * 3 / 2 + 200) < d) {
            adBalloon.bRewardMode = sys::arc4random_uniform(3) == 1;
            adBalloon.bCashItem = sys::arc4random_uniform(4) == 1;
            int amount;
            // arc4random_uniform(n) gives 0..n-1, so reward mode pays 10..20 or 700..1200 in steps
            // of 50, else 1..2 or 50..90 in steps of 10.
            if (adBalloon.bRewardMode) {
                amount = adBalloon.bCashItem
                             ? 10 + static_cast<int>(sys::arc4random_uniform(11))
                             : 700 + 50 * static_cast<int>(sys::arc4random_uniform(11));
            } else {
                amount = adBalloon.bCashItem
                             ? 1 + static_cast<int>(sys::arc4random_uniform(2))
                             : 50 + 10 * static_cast<int>(sys::arc4random_uniform(5));
            }
            adBalloon.iAmount = amount;
            adBalloon.bLive = true;
        }
    }

    AddRoundStatistics(reason);
    SetGameMode(GameMode::OnlineResult);
}
