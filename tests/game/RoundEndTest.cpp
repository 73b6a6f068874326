/*
 * These tests cover driver-level thresholds, the rating stake, saturating profile counters and the
 * payouts of offline and online round ends, plus record keeping, reward-balloon odds and upgrade
 * prices. The round-end cases run on a DrivingGame fixture. SetRound zeroes every figure except
 * score and distance, so the coins and experience seen come only from the round-end rules.
 * Leaderboard submissions are read back through LocalGameNetworkScores, which is cleared before
 * each case that counts them. The pure functions are tested directly with tables of inputs and
 * expected outputs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/game/Progression.h"
#include "engine/system/Random.h"
#include "tests/support/DrivingGame.h"

namespace {

// Fixture giving each round-end test a driving game and shortcuts to its game and map.
struct RoundEnd : ::testing::Test {
    DrivingGame d;
    CGame& game = d.game;
    CMap& map = d.map;

    // The round's own figures, with no coins, drift or turns of its own, so
    // each case sees only what the round end pays.
    void SetRound(float score, float distance) {
        map.g_fScore = score;
        map.g_fTravelDistance = distance;
        map.g_fDriftDistance = 0.0f;
        map.g_fTravelTime = 60.0f;
        map.g_fSpeed = 0.0f;
        map.g_fSpeedMax = 10.0f;
        map.g_iAcquiredCoinForThisStage = 0;
        map.g_iPerfectTurn = 0;
        map.g_iSubMissionCount = 0;
        game.result.Reset();
    }

    // Returns an empty string when nothing has been sent; otherwise it returns the id of the most
    // recent leaderboard submission.
    static std::string LastScoreBoard() {
        const auto& s = LocalGameNetworkScores();
        return s.empty() ? std::string() : s.back().leaderboardId;
    }
};

// Each gap between thresholds is a quarter larger than the one before, rounded down: 5120, 6400,
// 8000, 10000, 12500, 15625, 19531, 24413. Negative experience gives level 0, and any amount from
// 105685 up gives level 9.
TEST(DriverLevel, ThresholdsGrowByAQuarterEachLevelUpToNine) {
    struct {
        int32_t exp;
        int level;
    } cases[] = {
        {0, 0},     {4095, 0},   {4096, 1},   {9215, 1},    {9216, 2},      {15616, 3},
        {23616, 4}, {33615, 4},  {33616, 5},  {46116, 6},   {61741, 7},     {81271, 7},
        {81272, 8}, {105684, 8}, {105685, 9}, {5000000, 9}, {INT32_MAX, 9}, {-5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.level, DriverLevelForExp(c.exp)) << c.exp;
    }
}

// The two sides' stakes add up to 200: 100 and 100 at equal ratings, 182 and 18 at a 2000 gap. The
// stake is clamped to 1..199, even for the extreme int32 differences.
TEST(Rating, ExpectedScoreRuleKeepsTheStakeWithinOneTo199) {
    struct {
        int32_t own, opponent;
        int stake;
    } cases[] = {
        {0, 0, 100},
        {500, 500, 100},
        {2000, 0, 182},
        {0, 2000, 18},
        {8000, 0, 199},
        {0, 8000, 1},
        {INT32_MAX, INT32_MIN, 199},
        {INT32_MIN, INT32_MAX, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stake, RatingStake(c.own, c.opponent)) << c.own << " against " << c.opponent;
    }
}

// 16777217 is 2^24 + 1, which a float cannot hold exactly, so these cases need the sum kept in
// double precision. Fractions are truncated toward zero: +0.6 changes nothing, and 10 − 10.5 gives
// 0. The sum is clamped at the int32 limits, and NaN leaves the field as it was.
TEST(Saturation, ProfileCountersStopAtTheirRangeInsteadOfWrapping) {
    struct {
        int32_t start;
        double add;
        int32_t result;
    } cases[] = {
        {16777217, 0.6, 16777217},          {16777217, 1.0, 16777218},
        {INT32_MAX - 10, 100.0, INT32_MAX}, {INT32_MAX, 1.0, INT32_MAX},
        {INT32_MIN + 5, -10.0, INT32_MIN},  {10, -10.5, 0},
        {100, std::nan(""), 100},
    };
    for (const auto& c : cases) {
        int32_t field = c.start;
        AddSaturated(field, c.add);
        EXPECT_EQ(c.result, field) << c.start << " + " << c.add;
    }
}

// The table gives 25 coins at 600 m and below, down to 0 m, and 50 at 1500 m. Experience is 15
// coins' worth, and the record is score × 100, at least 1. Starting from 4000 experience, even 375
// more crosses 4096 into level 1. The stored best only grows.
TEST_F(RoundEnd, MissionSuccessPaysCoinsExperienceAndKeepsTheBestRecord) {
    struct {
        float score, distance;
        int32_t storedRecord;
        int coins, exp;
        int32_t record, bestAfter;
        bool newRecord;
    } cases[] = {
        {40.0f, 600.0f, 0, 25, 375, 4000, 4000, true},
        {100.0f, 1500.0f, 9000, 50, 750, 10000, 10000, true},
        {40.0f, 600.0f, 4000, 25, 375, 4000, 4000, false},
        {30.0f, 100.0f, 4000, 25, 375, 3000, 4000, false},
        {0.0f, 0.0f, 0, 25, 375, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << " over " << c.distance << " m");
        // Each case starts from a fresh profile and an empty score list, so exactly one
        // leaderboard submission is expected.
        g_Profile = PlayerProfile();
        g_Profile.soundDisabled = true;
        LocalGameNetworkClear();
        g_Profile.iCoin = 100;
        g_Profile.iDriverExp = 4000;
        g_Profile.iRecord[MissionType::Fuel] = c.storedRecord;
        map.g_iMissionType = MissionType::Fuel;
        map.g_iCarMode = 0;
        SetRound(c.score, c.distance);
        game.g_iGameMode = GameMode::Driving;

        game.CompleteMission();

        EXPECT_EQ(GameMode::MissionSuccess, game.g_iGameMode);
        EXPECT_EQ(100, game.result.iLastCoin);
        EXPECT_EQ(c.coins, game.result.iReward);
        EXPECT_EQ(4000, game.result.iLastExp);
        EXPECT_EQ(100 + c.coins, g_Profile.iCoin);
        EXPECT_EQ(4000 + c.exp, g_Profile.iDriverExp);
        EXPECT_EQ(1, g_Profile.iDriverLevel);
        EXPECT_EQ(1, g_Profile.iMissionsClearCount);
        EXPECT_EQ(1, g_Profile.iMissionClear[MissionType::Fuel]);
        EXPECT_EQ(MissionType::Fuel, game.result.iMissionType);
        EXPECT_EQ(c.record, game.result.iRecord);
        EXPECT_EQ(c.storedRecord, game.result.iLastRecord);
        EXPECT_EQ(c.newRecord, game.result.bNewRecord);
        EXPECT_EQ(c.bestAfter, g_Profile.iRecord[MissionType::Fuel]);
        // The leaderboard gets the stored best, not necessarily this round's.
        ASSERT_EQ(1u, LocalGameNetworkScores().size());
        EXPECT_EQ("velkurano.mission3", LocalGameNetworkScores()[0].leaderboardId);
        EXPECT_EQ(c.bestAfter, LocalGameNetworkScores()[0].value);
        EXPECT_TRUE(game.g_bNeedBackUp);
    }
}

// A record replaces the stored one only when strictly greater; an equal value is not new. A
// negative stored value such as −7 loses to 5.
TEST_F(RoundEnd, RecordsAreKeptOnlyWhenBetter) {
    struct {
        int32_t stored, record;
        bool isNew;
        int32_t kept;
    } cases[] = {{0, 1, true, 1},
                 {-7, 5, true, 5},
                 {500, 500, false, 500},
                 {500, 499, false, 500},
                 {500, 501, true, 501}};
    for (const auto& c : cases) {
        g_Profile.iRecord[MissionType::Drift] = c.stored;
        game.result.Reset();
        game.result.Set(MissionType::Drift, c.record);
        EXPECT_EQ(c.isNew, game.result.bNewRecord) << c.stored << " then " << c.record;
        EXPECT_EQ(c.kept, g_Profile.iRecord[MissionType::Drift]);
        EXPECT_EQ(c.stored, game.result.iLastRecord);
    }
    // A mission type from outside the table touches no record.
    game.result.Set(12, 900);
    EXPECT_FALSE(game.result.bNewRecord);

    // Reset sets the result fields to −1 but leaves iLastExp as it was.
    game.result.iLastExp = 77;
    game.result.Reset();
    EXPECT_EQ(-1, game.result.iMissionType);
    EXPECT_EQ(-1, game.result.iRecord);
    EXPECT_EQ(-1, game.result.iLastRecord);
    EXPECT_EQ(-1, game.result.iAchievementID);
    EXPECT_FALSE(game.result.bNewRecord);
    EXPECT_EQ(77, game.result.iLastExp);
}

// Reasons 0 and 4 count as wins. A ranked round moves each side by the stake: a win 2000 above
// gains 18, a loss loses 182. Coins follow the distance on a win and are 0 on a loss. Experience
// is five times the coins. One gold comes only where the table says so, and a ranked win or loss
// counts only outside friendly matches.
TEST_F(RoundEnd, OnlineRoundMovesRatingCoinsAndGoldByTheOutcome) {
    struct {
        const char* name;
        int reason;
        bool friendly;
        int32_t own, opponent, mb;
        float distance;
        int32_t ownAfter, opponentAfter;
        int coins, gold, wins, losses;
    } cases[] = {
        {"win at equal ratings", 0, false, 0, 0, 0, 1000.0f, 100, -100, 60, 1, 1, 0},
        {"loss at equal ratings", 1, false, 0, 0, 0, 1000.0f, -100, 100, 0, 0, 0, 1},
        {"win 2000 above", 0, false, 2000, 0, 0, 50.0f, 2018, -18, 5, 1, 1, 0},
        {"loss 2000 above", 3, false, 2000, 0, 0, 50.0f, 1818, 182, 0, 0, 0, 1},
        {"win 8000 above", 4, false, 8000, 0, 0, 600.0f, 8001, -1, 36, 1, 1, 0},
        {"opponent left early", 4, false, 0, 0, 0, 400.0f, 100, -100, 24, 0, 1, 0},
        {"win gold used up", 0, false, 0, 0, 500, 1000.0f, 100, -100, 60, 0, 1, 0},
        {"friendly win", 0, true, 300, -200, 0, 1000.0f, 300, -200, 60, 1, 0, 0},
        {"friendly loss", 2, true, 300, -200, 0, 1000.0f, 300, -200, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Profile = PlayerProfile();
        g_Profile.soundDisabled = true;
        LocalGameNetworkClear();
        g_Profile.iCoin = 1000;
        g_Profile.iGold = 7;
        g_Profile.iRating = c.own;
        g_Profile.iMB = c.mb;
        // Achievements pay their own coins; they are checked elsewhere.
        for (bool& earned : g_Profile.bAchievement) {
            earned = true;
        }
        game.bFriendlyMatch = c.friendly;
        map.g_bOnlineMode = true;
        map.opponent.iRating = c.opponent;
        map.g_iCarMode = 0;
        SetRound(0.0f, c.distance);
        // Cleared so the check sees only whether this round showed the gold animation.
        game.movingGold.bVisible = false;

        game.FinishOnlineRound(c.reason);

        const bool won = c.reason == 0 || c.reason == 4;
        EXPECT_EQ(GameMode::OnlineResult, game.g_iGameMode);
        EXPECT_EQ(won, game.result.bWon);
        EXPECT_EQ(1000, game.result.iLastCoin);
        EXPECT_EQ(7, game.result.iLastGold);
        EXPECT_EQ(c.own, game.result.iLastRating);
        EXPECT_EQ(c.opponent, game.result.iLastOppRating);
        EXPECT_EQ(c.ownAfter, g_Profile.iRating);
        EXPECT_EQ(c.opponentAfter, map.opponent.iRating);
        EXPECT_EQ(1000 + c.coins, g_Profile.iCoin);
        EXPECT_EQ(5 * c.coins, g_Profile.iDriverExp);
        EXPECT_EQ(7 + c.gold, g_Profile.iGold);
        EXPECT_EQ(c.mb + c.gold, g_Profile.iMB);
        EXPECT_EQ(c.gold == 1, game.movingGold.bVisible);
        EXPECT_EQ(c.wins, g_Profile.iWin);
        EXPECT_EQ(c.losses, g_Profile.iLose);

        // The rating board receives the rating plus 10000. Wins also send the win count, which a
        // friendly win leaves unchanged.
        const auto& sent = LocalGameNetworkScores();
        ASSERT_EQ(won ? 2u : 1u, sent.size());
        EXPECT_EQ("velkurano.multirating", sent[0].leaderboardId);
        EXPECT_EQ(c.ownAfter + 10000, sent[0].value);
        if (won) {
            // A friendly win reports the unchanged win count.
            EXPECT_EQ("velkurano.multiwin", sent[1].leaderboardId);
            EXPECT_EQ(c.wins, sent[1].value);
        }
    }
}

// An equal-rated loss costs 100, leaving about −10100. Rating plus 10000 is then below one, and no
// score is sent at all.
TEST_F(RoundEnd, ARatingBelowOneIsNotReported) {
    g_Profile.iRating = -10000;
    map.opponent.iRating = -10000;
    SetRound(0.0f, 100.0f);
    game.FinishOnlineRound(1);
    EXPECT_TRUE(LocalGameNetworkScores().empty());
}

// A fixed seed keeps the 2000 draws repeatable, and wins and losses alternate. Without a video, or
// with a distance of zero or below, no offer appears. At 400 m the counts must match the stated
// shares within 0.06, and each amount must fall in the range of its kind.
TEST_F(RoundEnd, RewardBalloonIsOfferedOnlyWithAVideoAndByDistance) {
    struct {
        bool video;
        float distance;
        int minOffers, maxOffers;
    } cases[] = {
        {false, 5000.0f, 0, 0},
        {true, 0.0f, 0, 0},
        {true, -30.0f, 0, 0},
        {true, 400.0f, 900, 1100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "video " << c.video << " over " << c.distance << " m");
        sys::SeedRandom(11);
        int offers = 0, video = 0, gold = 0;
        for (int i = 0; i < 2000; ++i) {
            game.adBalloon.bLive = false;
            game.g_bVideoAvailable = c.video;
            SetRound(0.0f, c.distance);
            game.FinishOnlineRound(i % 2 == 0 ? 0 : 1);
            if (!game.adBalloon.bLive) {
                continue;
            }
            ++offers;
            const int amount = game.adBalloon.iAmount;
            if (game.adBalloon.bRewardMode) {
                ++video;
                if (game.adBalloon.bCashItem) {
                    ++gold;
                    EXPECT_TRUE(amount >= 10 && amount <= 20) << amount;
                } else {
                    EXPECT_TRUE(amount >= 700 && amount <= 1200 && amount % 50 == 0) << amount;
                }
            } else if (game.adBalloon.bCashItem) {
                ++gold;
                EXPECT_TRUE(amount == 1 || amount == 2) << amount;
            } else {
                EXPECT_TRUE(amount >= 50 && amount <= 90 && amount % 10 == 0) << amount;
            }
        }
        // At 400 m an offer comes half the time: a third of them for a video,
        // a quarter for gold.
        EXPECT_GE(offers, c.minOffers);
        EXPECT_LE(offers, c.maxOffers);
        if (offers > 0) {
            EXPECT_NEAR(1.0 / 3.0, static_cast<double>(video) / offers, 0.06);
            EXPECT_NEAR(0.25, static_cast<double>(gold) / offers, 0.06);
        }
    }
}

// Car 2 is not owned, car 21's rent has run out, and cars 28 and 29, car −1 and abilities −1 and 6
// are out of range, so all of them give −1. The rented car 20 does get a price, and a stored level
// of 4000000 still yields a price of 500.
TEST(UpgradePrice, TenTimesTheBaseAndFiftyPerLevelForCarsThePlayerHas) {
    DrivingGame d;
    g_Profile.bHasCar[0] = true;
    g_Profile.bHasCar[1] = true;
    g_Profile.iUpgrade[1][0] = 2;
    g_Profile.iUpgrade[0][3] = 9;
    g_Profile.iUpgrade[0][4] = 4000000;
    g_Profile.iCarRent[20] = 5;
    g_Profile.iCarRent[21] = 0;
    struct {
        int car, ability, price;
    } cases[] = {
        {0, 0, 50},  {1, 0, 350}, {0, 3, 800}, {0, 4, 500}, {2, 0, -1}, {20, 5, 400},
        {21, 0, -1}, {28, 0, -1}, {29, 0, -1}, {-1, 0, -1}, {0, 6, -1}, {0, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.price, d.game.GetUpgradePrice(c.car, c.ability))
            << "car " << c.car << " ability " << c.ability;
    }
}

}  // namespace
