// Reports in the server's sorted sets: best scores, achievements, the
// player's rows for the views, bad values left out, and an unreachable
// server that leaves the game going.
#include <gtest/gtest.h>

#include "services/RedisReportStore.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

PlayerReports LoadNow(RedisReportStore& store, MainQueue& queue, const std::string& player) {
    bool done = false;
    PlayerReports got;
    store.Load(player, [&](PlayerReports r) {
        got = std::move(r);
        done = true;
    });
    EXPECT_TRUE(PumpUntil(queue, [&] { return done; }));
    return got;
}

TEST(RedisReportStore, KeepsBestScoresAndAchievementsPerPlayer) {
    RedisServer server({"--requirepass", "gn-pass-31"});
    server.SetAdminPassword("gn-pass-31");
    ASSERT_TRUE(server.running());
    MainQueue queue;
    LogCapture log;
    RedisReportStore store("127.0.0.1", server.port(), "gn-pass-31", queue);
    store.ReportScore("L:a", "velkurano.mission2", 300);
    store.ReportScore("L:a", "velkurano.mission2", 200);
    store.ReportScore("L:b", "velkurano.mission2", 900);
    store.ReportScore("L:a", "velkurano.multiwin", 4);
    store.ReportAchievement("L:a", "velkurano.travel10", 100.0);
    store.ReportAchievement("L:a", "velkurano.travel10", 50.0);
    store.Flush();

    EXPECT_EQ("900", server.Run({"ZSCORE", "vk:gn:board:{velkurano.mission2}", "L:b"}));
    EXPECT_EQ("0", server.Run({"ZREVRANK", "vk:gn:board:{velkurano.mission2}", "L:b"}))
        << "a leaderboard ranks every player of the server";
    // Values someone else wrote into the player's sets are checked.
    server.Run({"SADD", "vk:gn:boards:{L:a}", "bad id"});
    server.Run({"ZADD", "vk:gn:achievements:{L:a}", "400", "velkurano.drift10"});

    const PlayerReports a = LoadNow(store, queue, "L:a");
    EXPECT_EQ(
        (std::map<std::string, int64_t>{{"velkurano.mission2", 300}, {"velkurano.multiwin", 4}}),
        a.scores);
    EXPECT_EQ((std::map<std::string, double>{{"velkurano.travel10", 100.0}}), a.achievements);
    // Places among the server's players: behind L:b on the mission, alone on wins.
    EXPECT_EQ(
        (std::map<std::string, int64_t>{{"velkurano.mission2", 2}, {"velkurano.multiwin", 1}}),
        a.ranks);
    EXPECT_EQ(1, LoadNow(store, queue, "L:b").ranks["velkurano.mission2"]);
    for (const std::string& line : log.lines) {
        EXPECT_EQ(std::string::npos, line.find("gn-pass")) << line;
    }
}

// Any player may write the score and achievement sets: the views keep only
// the game's own boards and achievements, at values the game can send.
TEST(RedisReportStore, RowsTheGameCannotHaveWrittenAreLeftOut) {
    RedisServer server;
    MainQueue queue;
    RedisReportStore store("127.0.0.1", server.port(), "", queue);
    store.ReportScore("L:a", "velkurano.mission2", 300);
    store.ReportScore("L:b", "velkurano.mission2", 900);
    store.ReportScore("L:a", "velkurano.multiwin", 4);
    store.ReportAchievement("L:a", "velkurano.travel10", 100.0);
    store.Flush();
    const std::string mission = "vk:gn:board:{velkurano.mission2}";
    const std::vector<std::vector<std::string>> written = {
        // Ahead of L:a at scores no game sends; the last one could be sent.
        {"ZADD", mission, "1e12", "made-up-1"},
        {"ZADD", mission, "inf", "made-up-2"},
        {"ZADD", mission, "500", "made-up-3"},
        // L:a's wins pushed past any count there is; a score no game sends.
        {"ZADD", "vk:gn:board:{velkurano.multiwin}", "INCR", "1e15", "L:a"},
        {"ZADD", "vk:gn:board:{velkurano.mission0}", "12.5", "L:a"},
        // A board and achievements the game does not have.
        {"ZADD", "vk:gn:board:{velkurano.made-up}", "5", "L:a"},
        {"SADD", "vk:gn:boards:{L:a}", "velkurano.made-up"},
        {"ZADD", "vk:gn:achievements:{L:a}", "100", "velkurano.made-up"},
        {"ZADD", "vk:gn:achievements:{L:a}", "100", std::string(1000000, 'x')},
    };
    for (const std::vector<std::string>& command : written) {
        server.Run(command);
    }
    const PlayerReports a = LoadNow(store, queue, "L:a");
    EXPECT_EQ((std::map<std::string, int64_t>{{"velkurano.mission2", 300}}), a.scores);
    EXPECT_EQ((std::map<std::string, int64_t>{{"velkurano.mission2", 3}}), a.ranks);
    EXPECT_EQ((std::map<std::string, double>{{"velkurano.travel10", 100.0}}), a.achievements);
}

TEST(RedisReportStore, UnreachableServerGivesEmptyViewsAndALogLine) {
    RedisServer stopped;
    stopped.Stop();
    MainQueue queue;
    LogCapture log;
    RedisReportStore store("127.0.0.1", stopped.port(), "", queue);
    store.ReportScore("L:a", "velkurano.mission1", 5);
    const PlayerReports got = LoadNow(store, queue, "L:a");
    EXPECT_TRUE(got.scores.empty());
    EXPECT_TRUE(log.Contains("cannot reach the server"));
}

}  // namespace
