/*
 * Drives CGame::AddRoundStatistics through a DrivingGame and checks what a round end writes into
 * the global g_Profile: lifetime sums, best speed, car wear and crash damage, rent, and an
 * achievement grant with its coins and network report. Fixture tests zero the round figures on the
 * map, set profile values, call AddRoundStatistics with a reason code and read the profile back.
 * The achievement table and the leaderboard reports are checked on their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/DrivingGame.h"
#include "tests/support/LogCapture.h"

namespace {

// game and map are references into d, and they are valid because d is declared, and so built,
// first.
struct RoundStatistics : ::testing::Test {
    DrivingGame d;
    CGame& game = d.game;
    CMap& map = d.map;

    void SetUp() override {
        map.g_iCarMode = 0;
        SetRound(0.0f, 0.0f, 0.0f);
        game.result.Reset();
    }
    // Speed goes into both the current and the maximum, and time, coins, perfect turns and lane
    // missions are zeroed, so each test sets only what it checks.
    void SetRound(float distance, float drift, float speed) {
        map.g_fTravelDistance = distance;
        map.g_fDriftDistance = drift;
        map.g_fTravelTime = 0.0f;
        map.g_fSpeed = speed;
        map.g_fSpeedMax = speed;
        map.g_iAcquiredCoinForThisStage = 0;
        map.g_iPerfectTurn = 0;
        map.g_iSubMissionCount = 0;
    }
    // Passing -1 matches no row, so every row counts as earned and a grant's coins cannot disturb
    // the figures under test.
    static void EarnAllBut(int row) {
        for (int i = 0; i < kAchieveRows; ++i) {
            g_Profile.bAchievement[i] = i != row;
        }
    }
};

// Each of the kAchieveRows records must carry its own index as iID, a type in 0..16, a positive
// amount, and an identifier that ends inside its buffer and has the shared prefix. The set then
// proves that all 24 identifiers differ.
TEST(AchieveTable, TwentyFourRowsWithTheirOwnIdentifiers) {
    DrivingGame d;
    const AchieveList& list = d.game.achievements;
    std::set<std::string> ids;
    for (int row = 0; row < kAchieveRows; ++row) {
        const Achieve& a = list.lists[row];
        EXPECT_EQ(row, a.iID);
        EXPECT_GE(a.iType, 0);
        EXPECT_LE(a.iType, 16);
        EXPECT_GT(a.iRequiredAmount, 0);
        EXPECT_LT(strlen(a.achievementID), sizeof a.achievementID);
        EXPECT_EQ(0, strncmp(a.achievementID, "velkurano.", 10)) << a.achievementID;
        ids.insert(a.achievementID);
    }
    EXPECT_EQ(24u, ids.size());
    EXPECT_STREQ("velkurano.travel10", list.lists[0].achievementID);
    EXPECT_STREQ("Travel Distance 10+ km", list.lists[0].cMessage);
    EXPECT_STREQ("velkurano.driverlevel10", list.lists[17].achievementID);
    EXPECT_EQ(1000, list.lists[17].iReward);
    EXPECT_STREQ("Fuel Efficiency Mission Clear 10+", list.lists[9].cMessage);
    EXPECT_STREQ("velkurano.mission_lane10", list.lists[23].achievementID);
    EXPECT_EQ(16, list.lists[23].iType);

    // Too long a text is cut, never written past the record.
    Achieve a;
    const std::string longId(100, 'x');
    // Set keeps 31 identifier characters and 63 message characters, so each buffer keeps its
    // terminator.
    a.Set(3, 1, 2, 3, longId.c_str(), longId.c_str());
    EXPECT_EQ(31u, strlen(a.achievementID));
    EXPECT_EQ(63u, strlen(a.cMessage));
}

// Fractions are dropped when round figures are added: 100 + 800.7 m gives 900 and 5 + 61.5 s gives
// 66. Best speed is kept in thousandths, so 25.5 m/s becomes 25500, and wear of 30.9 + 40.0 leaves
// 70 on car 0.
TEST_F(RoundStatistics, RoundFiguresAddUpInTheProfile) {
    g_Profile.iTravelDistance = 100;
    g_Profile.iDriftDistance = 10;
    g_Profile.iTravelSecond = 5;
    g_Profile.iCoin = 40;
    g_Profile.iPerfectTurn = 2;
    g_Profile.iSubMission = 3;
    g_Profile.iMaxSpeed = 20000;
    SetRound(800.7f, 30.9f, 0.0f);
    map.g_fTravelTime = 61.5f;
    map.g_fSpeedMax = 25.5f;
    map.g_iAcquiredCoinForThisStage = 6;
    map.g_iPerfectTurn = 1;
    map.g_iSubMissionCount = 4;
    game.g_bNeedBackUp = false;

    game.AddRoundStatistics(0);

    EXPECT_EQ(900, g_Profile.iTravelDistance);
    EXPECT_EQ(40, g_Profile.iDriftDistance);
    EXPECT_EQ(66, g_Profile.iTravelSecond);
    EXPECT_EQ(46, g_Profile.iCoin);
    EXPECT_EQ(3, g_Profile.iPerfectTurn);
    EXPECT_EQ(7, g_Profile.iSubMission);
    EXPECT_EQ(25500, g_Profile.iMaxSpeed);
    // Wear: the drift plus a twentieth of the distance.
    EXPECT_EQ(70, g_Profile.iCarDamage[0]);
    EXPECT_TRUE(game.g_bNeedBackUp);

    // A slower round keeps the best speed.
    map.g_fSpeedMax = 20.0f;
    game.AddRoundStatistics(0);
    EXPECT_EQ(25500, g_Profile.iMaxSpeed);
}

// 16777217 is 2^24 + 1, which a float cannot hold, so a sum done in float would lose or gain
// metres here: 1.5 must add one and 0.6 none. Near INT32_MAX the sum stops at the top instead of
// wrapping.
TEST_F(RoundStatistics, LifetimeSumsKeepEveryMetrePast2To24AndStopAtTheTop) {
    struct {
        int32_t before;
        float round;
        int32_t after;
    } cases[] = {
        {16777217, 1.5f, 16777218},
        {16777217, 0.6f, 16777217},
        {100000001, 3.0f, 100000004},
        {INT32_MAX - 2, 500.0f, INT32_MAX},
    };
    EarnAllBut(-1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        g_Profile.iTravelDistance = c.before;
        g_Profile.iDriftDistance = c.before;
        g_Profile.iTravelSecond = c.before;
        SetRound(c.round, c.round, 0.0f);
        map.g_fTravelTime = c.round;
        game.AddRoundStatistics(0);
        EXPECT_EQ(c.after, g_Profile.iTravelDistance);
        EXPECT_EQ(c.after, g_Profile.iDriftDistance);
        EXPECT_EQ(c.after, g_Profile.iTravelSecond);
    }
    // Coins picked up on a full purse stay at the top instead of going negative.
    g_Profile.iCoin = INT32_MAX - 1;
    SetRound(0.0f, 0.0f, 0.0f);
    map.g_iAcquiredCoinForThisStage = 5;
    game.AddRoundStatistics(0);
    EXPECT_EQ(INT32_MAX, g_Profile.iCoin);
}

// Only reason 1 costs damage; reasons 0 and 2 leave 100 as it was. At 10 m/s, 10 × 3000 / 30 + 300
// = 1300, and upgrade 5 gives 30000 / 35 + 300 = 1157. A negative upgrade counts as 0, and upgrade
// 70 gives 1069, as 9 would. A standstill crash still costs 321, and the total stops at 9000,
// which also pulls INT32_MAX down.
TEST_F(RoundStatistics, CrashDamageDependsOnSpeedAndDurabilityAndIsCapped) {
    struct {
        int reason;
        float speed;
        int upgrade;
        int32_t before, after;
    } cases[] = {
        // Car 0 has durability 20: speed × 3000 / (20 + U + 10) + 300.
        {1, 0.0f, 0, 0, 321},     {1, 0.005f, 0, 0, 321},        {1, 10.0f, 0, 0, 1300},
        {1, 10.0f, 5, 0, 1157},   {1, 10.0f, 70, 0, 1069},       {1, 10.0f, -30, 0, 1300},
        {0, 10.0f, 0, 100, 100},  {2, 10.0f, 0, 100, 100},       {1, 40.0f, 0, 6000, 9000},
        {1, 0.0f, 0, 8900, 9000}, {1, 0.0f, 0, INT32_MAX, 9000},
    };
    EarnAllBut(-1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << c.reason << " at " << c.speed
                                        << " m/s, upgrade " << c.upgrade);
        g_Profile.iCarDamage[0] = c.before;
        g_Profile.iUpgrade[0][kAbilityDurability] = c.upgrade;
        SetRound(0.0f, 0.0f, c.speed);
        game.AddRoundStatistics(c.reason);
        EXPECT_EQ(c.after, g_Profile.iCarDamage[0]);
    }
}

// Rent is in metres and loses the distance driven: 30000 - 1000.4 leaves 28999, and wear of 500 +
// 1000.4 / 20 gives 550. Rent that falls below zero, from 500 - 1000 or from an old -20, returns
// the car and clears its damage. Rent that ends at exactly 0 keeps the car and its wear of 525.
TEST_F(RoundStatistics, RentRunsDownAndARentThatRunsOutReturnsTheCar) {
    struct {
        int32_t rent;
        float distance;
        int32_t rentAfter, damageAfter;
    } cases[] = {
        {30000, 1000.4f, 28999, 550},
        {500, 1000.0f, 0, 0},
        {500, 500.0f, 0, 525},
        {-20, 0.0f, 0, 0},
    };
    EarnAllBut(-1);
    map.g_iCarMode = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rent << " m of rent, " << c.distance << " m driven");
        g_Profile.iCarRent[20] = c.rent;
        g_Profile.iCarDamage[20] = 500;
        SetRound(c.distance, 0.0f, 0.0f);
        game.AddRoundStatistics(0);
        EXPECT_EQ(c.rentAfter, g_Profile.iCarRent[20]);
        EXPECT_EQ(c.damageAfter, g_Profile.iCarDamage[20]);
    }
}

// 9500 + 600 m passes row 0 and 900 + 150 m of drift passes row 2, but a round end grants only the
// first unearned row reached, in row order. The grant pays 200 coins and reports the identifier at
// 100 percent with a banner.
TEST_F(RoundStatistics, OneAchievementPerRoundEndInRowOrder) {
    g_Profile.iTravelDistance = 9500;
    g_Profile.iDriftDistance = 900;
    g_Profile.iCoin = 0;
    SetRound(600.0f, 150.0f, 0.0f);
    game.AddRoundStatistics(0);
    // Both distance rows are reached; only the first is granted now.
    EXPECT_EQ(0, game.result.iAchievementID);
    EXPECT_TRUE(g_Profile.bAchievement[0]);
    EXPECT_FALSE(g_Profile.bAchievement[2]);
    EXPECT_EQ(200, g_Profile.iCoin);
    ASSERT_EQ(1u, LocalGameNetworkAchievements().size());
    EXPECT_EQ("velkurano.travel10", LocalGameNetworkAchievements()[0].achievementId);
    EXPECT_EQ(100.0, LocalGameNetworkAchievements()[0].percent);
    EXPECT_TRUE(LocalGameNetworkAchievements()[0].showsBanner);

    // The next one comes with the next round end, even a crash.
    game.result.Reset();
    SetRound(0.0f, 0.0f, 0.0f);
    game.AddRoundStatistics(1);
    EXPECT_EQ(2, game.result.iAchievementID);
    EXPECT_TRUE(g_Profile.bAchievement[2]);
    EXPECT_EQ(400, g_Profile.iCoin);
    ASSERT_EQ(2u, LocalGameNetworkAchievements().size());
    EXPECT_EQ("velkurano.drift1", LocalGameNetworkAchievements()[1].achievementId);

    // Nothing more to grant: no coins, and the result keeps its -1.
    game.result.Reset();
    game.AddRoundStatistics(0);
    EXPECT_EQ(-1, game.result.iAchievementID);
    EXPECT_EQ(400, g_Profile.iCoin);
    EXPECT_EQ(2u, LocalGameNetworkAchievements().size());
}

// Each case rebuilds the profile with every other row earned, then sets its figure one short of
// the row's amount and then at it. Only the second may grant the row.
TEST_F(RoundStatistics, EachStatisticReachesItsRowAtTheRequiredAmount) {
    struct {
        const char* name;
        int row;
        void (*reach)(bool justShort);
    } cases[] = {
        {"max speed", 16, [](bool s) { g_Profile.iMaxSpeed = s ? 27777 : 27778; }},
        {"driver level", 17, [](bool s) { g_Profile.iDriverLevel = s ? 8 : 9; }},
        {"first win", 18, [](bool s) { g_Profile.iWin = s ? 0 : 1; }},
        {"parking clears", 11,
         [](bool s) { g_Profile.iMissionClear[MissionType::Parking] = s ? 9 : 10; }},
        {"truck clears", 22,
         [](bool s) { g_Profile.iMissionClear[MissionType::Truck] = s ? 9 : 10; }},
        {"lane missions", 13, [](bool s) { g_Profile.iSubMission = s ? 99 : 100; }},
        {"perfect turns", 14, [](bool s) { g_Profile.iPerfectTurn = s ? 9 : 10; }},
        {"missions", 5, [](bool s) { g_Profile.iMissionsClearCount = s ? 99 : 100; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool justShort : {true, false}) {
            g_Profile = PlayerProfile();
            EarnAllBut(c.row);
            c.reach(justShort);
            game.result.Reset();
            SetRound(0.0f, 0.0f, 0.0f);
            game.AddRoundStatistics(0);
            EXPECT_EQ(justShort ? -1 : c.row, game.result.iAchievementID);
        }
    }
}

// Mission 9, mission -1, the online call with false and achievement 40, past the 24 rows, all send
// nothing. The online call with true sends the given rating and then the profile's win count, each
// score goes with context 0, and the mission score is logged.
TEST(GameNetworkReports, MissionAndOnlineScoresGoToTheirLeaderboards) {
    DrivingGame d;
    LogCapture log;
    ReportMissionScore(3, 4500);
    ReportMissionScore(9, 100);
    ReportMissionScore(-1, 100);
    g_Profile.iWin = 12;
    ReportOnlineScores(true, 10150);
    ReportOnlineScores(false, 0);
    d.game.ReportAchievement(40);

    const auto& sent = LocalGameNetworkScores();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("velkurano.mission3", sent[0].leaderboardId);
    EXPECT_EQ(4500, sent[0].value);
    EXPECT_EQ(0u, sent[0].context);
    EXPECT_EQ("velkurano.multirating", sent[1].leaderboardId);
    EXPECT_EQ(10150, sent[1].value);
    EXPECT_EQ("velkurano.multiwin", sent[2].leaderboardId);
    EXPECT_EQ(12, sent[2].value);
    EXPECT_TRUE(LocalGameNetworkAchievements().empty());
    EXPECT_TRUE(log.Contains("score 4500 reported to velkurano.mission3"));
}

}  // namespace
