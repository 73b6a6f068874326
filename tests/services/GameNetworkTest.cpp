// The local game network in the shell: sign-in through the main queue or the
// sign-in panel, what a server makes of it, requests while signed out, the
// alias, the two views, and reports kept in the data directory with the
// achievements re-reported after each sign-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/game/GameNetwork.h"
#include "services/FileReportStore.h"
#include "services/GameNetworkService.h"
#include "services/Overlay.h"
#include "services/PlayerIdentity.h"
#include "services/RedisReportStore.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/AppSetup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShellSetup.h"

namespace {

// Where FileReportStore keeps the reports inside the test's temporary data directory; tests reread
// it with a fresh store to see what was written.
std::string ReportFile(const TempDataDir& dir) {
    return dir.path + "/game-network.txt";
}

// A shell with a GameNetworkLocal installed as the controller's game network service. The service
// shares the shell's main queue with an Overlay that shows its panels, so sign-in and the player's
// name change only when that queue is drained.
struct GameNetworkShell {
    TempDataDir dir;
    ShellSetup shell;
    std::shared_ptr<Overlay> overlay;
    // Not owning: the constructor moves the object into the controller's services.
    GameNetworkLocal* network = nullptr;

    using MakeStore = std::function<std::unique_ptr<ReportStore>(MainQueue&)>;

    // Reports in the data directory unless `makeStore` gives a store.
    explicit GameNetworkShell(bool asks, const std::string& alias = "Tester",
                              const MakeStore& makeStore = nullptr) {
        MainQueue& queue = shell.loop.Queue();
        overlay = std::make_shared<Overlay>(queue);
        // When asks is true, start-up offers the sign-in panel; when false, sign-in goes ahead
        // without one, as the tests below show.
        GameNetworkIdentity identity{alias, "L:00000000000000aa", asks};
        auto local = std::make_unique<GameNetworkLocal>(
            identity, shell.controller->mygame, *overlay, queue,
            makeStore ? makeStore(queue)
                      : std::make_unique<FileReportStore>(ReportFile(dir), queue));
        // Taken before the move, because local is empty afterwards.
        network = local.get();
        shell.controller->services.gameNetwork = std::move(local);
    }
    void Drain() {
        // Repeats until a pass runs nothing, so work that queued work posts also completes.
        while (shell.loop.Queue().Drain() > 0) {
        }
    }
    std::string PanelTitle() const {
        // An empty title when no panel is open, so a title check fails instead of reading a
        // missing panel.
        return overlay->IsOpen() ? overlay->Current()->title : std::string();
    }
    CGame& game() { return shell.game(); }
};

TEST(GameNetwork, SignInCompletesLaterThroughTheMainQueue) {
    GameNetworkShell s(false);
    ASSERT_TRUE(s.shell.Start());
    // Sign-in is posted to the queue, so alias and id stay empty until the drain below.
    EXPECT_FALSE(s.network->isSignedIn()) << "not inside the start-up call";
    EXPECT_EQ("", s.network->alias());
    EXPECT_EQ("", s.network->playerID());
    s.Drain();
    EXPECT_TRUE(s.network->isSignedIn());
    EXPECT_STREQ("Tester", s.game().map.player.cName);
    EXPECT_EQ("Tester", s.network->alias());
    EXPECT_EQ("L:00000000000000aa", s.network->playerID());
    EXPECT_FALSE(s.overlay->IsOpen());
}

// Builds a store factory aimed at a local Redis server. The password pointer is captured as it is,
// so it must outlive the shell, as the literals here do.
GameNetworkShell::MakeStore MakeStoreOnServer(int port, const char* password) {
    return [port, password](MainQueue& queue) -> std::unique_ptr<ReportStore> {
        return std::make_unique<RedisReportStore>("127.0.0.1", port, password, queue);
    };
}

// Until sign-in has said how it went.
bool SignInAnswered(GameNetworkShell& s, const LogCapture& log) {
    // Pumps the queue until either outcome line is logged, with 30.0 as PumpUntil's limit; false
    // means neither appeared.
    return PumpUntil(
        s.shell.loop.Queue(),
        [&] {
            return log.Contains("game network: signed in") ||
                   log.Contains("game network: not signed in");
        },
        30.0);
}

// With a server, the player is signed in only when the server takes the
// reports, and the log says what happened; the password never shows.
TEST(GameNetwork, SignInOnAServerSaysWhatTheServerMadeOfIt) {
    // One server demands a password. The other is started and then stopped, and its port serves
    // the case where nothing can be reached.
    RedisServer server({"--requirepass", "gn-pass-7"});
    ASSERT_TRUE(server.running());
    RedisServer gone;
    gone.Stop();
    const struct {
        const char* name;
        int port;
        const char* password;
        bool signedIn;
        const char* said;
    } cases[] = {
        {"the right password", server.port(), "gn-pass-7", true,
         "game network: signed in; scores and achievements are kept on the server"},
        {"a wrong password", server.port(), "not-the-pass", false,
         "game network: not signed in: the server refused the password"},
        {"no password", server.port(), "", false,
         "game network: not signed in: the server wants a password and none is set"},
        {"no server", gone.port(), "gn-pass-7", false,
         "game network: not signed in: the server cannot be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture per case, so each check sees only that shell's lines.
        LogCapture log;
        GameNetworkShell s(false, "Tester", MakeStoreOnServer(c.port, c.password));
        ASSERT_TRUE(s.shell.Start());
        ASSERT_TRUE(SignInAnswered(s, log));
        EXPECT_EQ(c.signedIn, s.network->isSignedIn());
        EXPECT_TRUE(log.Contains(c.said));
        EXPECT_EQ(c.signedIn, log.Contains("game network: signed in"));
        EXPECT_STREQ(c.signedIn ? "Tester" : "", s.game().map.player.cName);
        // No line may hold either the right or the wrong password; the prefix also catches a
        // partial echo of the right one.
        for (const std::string& line : log.lines) {
            EXPECT_EQ(std::string::npos, line.find("gn-pass")) << line;
            EXPECT_EQ(std::string::npos, line.find("not-the-pass")) << line;
        }
    }
}

// A server that was down at the start: the next request that needs the
// network signs in once it answers, and the request itself is dropped.
TEST(GameNetwork, ARequestSignsInOnceTheServerAnswers) {
    RedisServer server;
    // Stopped before the shell starts, so the first sign-in fails and the retry below is what
    // signs in.
    server.Stop();
    LogCapture log;
    GameNetworkShell s(false, "Tester", MakeStoreOnServer(server.port(), ""));
    ASSERT_TRUE(s.shell.Start());
    ASSERT_TRUE(SignInAnswered(s, log));
    EXPECT_FALSE(s.network->isSignedIn());
    ASSERT_TRUE(server.Start());
    s.game().g_bShowLeaderboards = true;
    // checkAd picks up the raised request flag. While signed out, the request starts a new sign-in
    // against the now-running server.
    s.shell.controller->checkAd();
    EXPECT_TRUE(PumpUntil(
        s.shell.loop.Queue(), [&] { return s.network->isSignedIn(); }, 30.0));
    EXPECT_TRUE(
        log.Contains("game network: signed in; scores and achievements are kept on the server"));
    // The request that caused the sign-in is dropped, so no leaderboard panel follows it.
    EXPECT_FALSE(s.overlay->IsOpen()) << "the leaderboards need a new tap";
}

TEST(GameNetwork, RequestsWhileSignedOutStartTheSignInAndAreDropped) {
    GameNetworkShell s(true);
    ASSERT_TRUE(s.shell.Start());
    CGame& g = s.game();
    ASSERT_EQ("Game network", s.PanelTitle()) << "start-up offers the sign-in";
    ASSERT_TRUE(s.overlay->PressTitle("Not now"));
    s.Drain();
    EXPECT_FALSE(s.network->isSignedIn());

    struct Request {
        // Member pointer to the CGame flag that asks for a view. action names the event the shell
        // would record if the request went through.
        bool CGame::*flag;
        const char* action;
    };
    const Request requests[] = {
        {&CGame::g_bShowLeaderboards, "leaderboards"},
        {&CGame::g_bShowAchievements, "achievements"},
        {&CGame::g_bMultiPlayStart, "quickMatch"},
        {&CGame::g_bMultiChannel, "dialogChannel"},
        {&CGame::g_bInviteFriend, "dialogChannel"},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.action);
        // checkAd clears the flag whether or not it is served. Here it raises the sign-in panel
        // instead of recording the event, and Waiting of 0 shows no second panel queued behind it.
        g.*r.flag = true;
        s.shell.controller->checkAd();
        s.Drain();
        EXPECT_FALSE(g.*r.flag) << "consumed";
        EXPECT_EQ(0, s.shell.events.Count(r.action));
        EXPECT_EQ("Game network", s.PanelTitle());
        EXPECT_EQ(0u, s.overlay->Waiting()) << "one sign-in panel at a time";
        ASSERT_TRUE(s.overlay->PressTitle("Not now"));
        s.Drain();
    }

    // Signing in changes nothing that was asked before: a new tap is needed.
    g.g_bShowLeaderboards = true;
    s.shell.controller->checkAd();
    // Sign-in completes on the drain, but the leaderboard request made before it stays dropped, so
    // no panel is left open.
    ASSERT_TRUE(s.overlay->PressTitle("Sign in"));
    s.Drain();
    EXPECT_TRUE(s.network->isSignedIn());
    EXPECT_FALSE(s.overlay->IsOpen());
    EXPECT_STREQ("Tester", g.map.player.cName);
}

TEST(GameNetwork, ViewsOpenAsListsAndCloseWithDone) {
    GameNetworkShell s(false);
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    // Reported through the global entry point for the signed-in player; the store calls below add
    // other players directly under their own ids.
    GameNetworkReportScore("velkurano.mission3", 420, 0);
    GameNetworkReportScore("velkurano.multirating", 10150, 0);
    GameNetworkReportScore("velkurano.multiwin", 4, 0);
    // Two other players on the same store: one ahead on the fuel board, one
    // behind on the rating board.
    s.network->Store().ReportScore("L:00000000000000bb", "velkurano.mission3", 900);
    s.network->Store().ReportScore("L:00000000000000cc", "velkurano.mission3", 420);
    s.network->Store().ReportScore("L:00000000000000bb", "velkurano.multirating", 9000);

    CGame& g = s.game();
    g.g_bShowLeaderboards = true;
    s.shell.controller->checkAd();
    s.Drain();
    ASSERT_EQ("Leaderboards (all time)", s.PanelTitle());
    // Board, place, player, score: what a player reads, not the ids.
    const std::vector<std::string> rows = {"FUEL   #2   Tester   420",
                                           "Online rating   #1   Tester   10150",
                                           "Online wins   #1   Tester   4"};
    // On mission3, 900 from another player puts Tester at #2, and the other 420 does not push
    // Tester lower. Tester's 10150 beats 9000 for #1 on the rating board. Boards show display
    // names, not report ids.
    EXPECT_EQ(rows, s.overlay->Current()->rows);
    ASSERT_TRUE(s.overlay->PressTitle("Done"));
    EXPECT_FALSE(s.overlay->IsOpen());

    g.g_bShowAchievements = true;
    s.shell.controller->checkAd();
    s.Drain();
    ASSERT_EQ("Achievements", s.PanelTitle());
    // One row per achievement, kAchieveRows in all; an achievement never reported shows a dash.
    ASSERT_EQ(static_cast<size_t>(kAchieveRows), s.overlay->Current()->rows.size());
    EXPECT_EQ("Travel Distance 10+ km   -", s.overlay->Current()->rows[0]);
    EXPECT_TRUE(s.overlay->Key("Escape"));
    EXPECT_FALSE(s.overlay->IsOpen()) << "Escape is Done";
}

TEST(GameNetwork, AliasIsCutToWholeCharactersWithin255Bytes) {
    // A three-byte UTF-8 sequence; 100 of them make 300 bytes.
    const std::string euro = "\xE2\x82\xAC";
    std::string euros;
    for (int i = 0; i < 100; ++i) {
        euros += euro;
    }
    struct Case {
        std::string alias;
        std::string stored;
    };
    const Case cases[] = {
        {std::string(300, 'a'), std::string(255, 'a')},
        // 85 whole euro signs are 255 bytes; the 86th does not fit.
        {euros, euros.substr(0, 255)},
        {std::string(254, 'b') + euro, std::string(254, 'b')},
        {std::string(253, 'c') + "\xC3\xA9" + "x", std::string(253, 'c') + "\xC3\xA9"},
        {"Tab\tand\nnewline", "Tabandnewline"},
    };
    for (const Case& c : cases) {
        char name[256];
        // Pre-filled with z, so a missing terminator would show up in the string read back.
        std::memset(name, 'z', sizeof name);
        // Must keep at most 255 bytes plus the terminator, end on a whole character and drop
        // control characters. For example, 253 bytes plus the two-byte sequence fill 255 exactly,
        // so the trailing x is cut.
        CopyAlias(c.alias, name, sizeof name);
        EXPECT_EQ(c.stored, std::string(name));
    }
    // The full sign-in path stores the same cut alias as the player's name.
    GameNetworkShell s(false, euros);
    ASSERT_TRUE(s.shell.Start());
    s.Drain();
    EXPECT_EQ(euros.substr(0, 255), std::string(s.game().map.player.cName));
}

TEST(GameNetwork, ReportsAreKeptOnlyWhileSignedInAndBestFirst) {
    GameNetworkShell s(true);
    ASSERT_TRUE(s.shell.Start());
    LogCapture log;
    GameNetworkReportScore("velkurano.mission1", 300, 0);
    // Before the panel's Sign in, the report is refused and the refusal is logged.
    EXPECT_TRUE(log.Contains("not signed in"));
    ASSERT_TRUE(s.overlay->PressTitle("Sign in"));
    s.Drain();
    GameNetworkReportScore("velkurano.mission1", 250, 0);
    GameNetworkReportScore("velkurano.mission1", 500, 0);
    GameNetworkReportScore("velkurano.mission1", 400, 0);
    GameNetworkReportScore("bad id with spaces", 1, 0);

    // A separate queue and store reread the file. Of 300 (refused), 250, 500 and 400, only the
    // best, 500, is kept, and the id with spaces is rejected, leaving one entry.
    MainQueue queue;
    FileReportStore reread(ReportFile(s.dir), queue);
    PlayerReports got;
    reread.Load("L:00000000000000aa", [&](PlayerReports r) { got = std::move(r); });
    queue.Drain();
    EXPECT_EQ((std::map<std::string, int64_t>{{"velkurano.mission1", 500}}), got.scores);
}

TEST(GameNetwork, OnlyTheLatestReportsStayInMemory) {
    // The in-memory lists are process-wide and filled by every report in any test, so they are
    // emptied before and after.
    LocalGameNetworkClear();
    LogCapture log;
    constexpr int kReports = 5000;
    for (int i = 0; i < kReports; ++i) {
        GameNetworkReportScore("velkurano.mission2", i, 0);
        GameNetworkReportAchievement("velkurano.travel10", i % 100, false);
    }
    const auto& scores = LocalGameNetworkScores();
    ASSERT_EQ(scores.size(), kLocalGameNetworkKept);
    // Only the last kLocalGameNetworkKept reports stay: out of 5000, the first kept is 5000 minus
    // that count and the last is 4999.
    EXPECT_EQ(scores.front().value, kReports - static_cast<int>(kLocalGameNetworkKept));
    EXPECT_EQ(scores.back().value, kReports - 1) << "the latest stays, in order";
    ASSERT_EQ(LocalGameNetworkAchievements().size(), kLocalGameNetworkKept);
    // The last achievement report carries 4999 % 100 = 99.
    EXPECT_EQ(LocalGameNetworkAchievements().back().percent, (kReports - 1) % 100);
    LocalGameNetworkClear();
}

TEST(GameNetwork, GrantedAchievementsAreReportedAgainAfterEachSignIn) {
    TempDataDir dir;
    const std::string file = dir.path + "/game-network.txt";
    std::string id3;
    std::string id7;
    {
        GameNetworkShell s(true);
        ASSERT_TRUE(s.shell.Start());
        id3 = s.game().achievements.lists[3].achievementID;
        id7 = s.game().achievements.lists[7].achievementID;
        // Earned while signed out: the network refuses the report.
        g_Profile.bAchievement[3] = true;
        // Granted and reported while signed out, so the network refuses it. Achievement 7 is
        // granted with no report at all, yet after sign-in both are stored at 100, so sign-in
        // reports every granted achievement.
        s.game().ReportAchievement(3);
        g_Profile.bAchievement[7] = true;
        ASSERT_TRUE(s.overlay->PressTitle("Sign in"));
        s.Drain();
        MainQueue queue;
        // Copied out so the file outlives the shell's temporary directory, which goes away at the
        // end of this block.
        std::filesystem::copy_file(ReportFile(s.dir), file);
        FileReportStore store(file, queue);
        PlayerReports got;
        store.Load("L:00000000000000aa", [&](PlayerReports r) { got = std::move(r); });
        queue.Drain();
        EXPECT_EQ((std::map<std::string, double>{{id3, 100.0}, {id7, 100.0}}), got.achievements);
    }
    // A second sign-in repeats them: nothing changes.
    const std::string before = [&] {
        // The file as it is before a repeat report. Reporting id3 at 100 again must leave it byte
        // for byte the same.
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    MainQueue queue;
    FileReportStore store(file, queue);
    store.ReportAchievement("L:00000000000000aa", id3, 100.0);
    std::ifstream in(file);
    EXPECT_EQ(before, std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(GameNetwork, ReportFileLinesThatCannotBeReadAreDropped) {
    TempDataDir dir;
    const std::string file = dir.path + "/game-network.txt";
    {
        std::ofstream out(file);
        // Only the first and third lines are reports. The second lacks a score, ../../etc is not a
        // valid id, nonsense is not a report, and 1e300 is out of range. Log messages give the
        // file and line as :N.
        out << "score L:1 velkurano.mission2 77\n"
               "score L:1 velkurano.mission3\n"
               "achievement L:1 velkurano.travel10 100\n"
               "score L:1 ../../etc 5\n"
               "nonsense\n"
               "score L:1 velkurano.mission4 1e300\n";
    }
    LogCapture log;
    MainQueue queue;
    FileReportStore store(file, queue);
    PlayerReports got;
    store.Load("L:1", [&](PlayerReports r) { got = std::move(r); });
    queue.Drain();
    EXPECT_EQ((std::map<std::string, int64_t>{{"velkurano.mission2", 77}}), got.scores);
    EXPECT_EQ((std::map<std::string, double>{{"velkurano.travel10", 100.0}}), got.achievements);
    EXPECT_TRUE(log.Contains(":2 is not a report"));
    EXPECT_TRUE(log.Contains(":6 score out of range"));
}

TEST(GameNetwork, GeneratedPlayerIdIsStableAndReplacedWhenUnusable) {
    TempDataDir dir;
    // "L:" plus 16 characters, 18 in all. The same directory gives the same id on each call; an
    // unusable stored id is replaced, and the replacement is then stable.
    const std::string id = StablePlayerId(dir.path);
    EXPECT_EQ(18u, id.size());
    EXPECT_EQ("L:", id.substr(0, 2));
    EXPECT_EQ(id, StablePlayerId(dir.path));
    {
        std::ofstream out(dir.path + "/player-id");
        out << "no spaces allowed\n";
    }
    const std::string replaced = StablePlayerId(dir.path);
    EXPECT_NE("no spaces allowed", replaced);
    EXPECT_EQ(replaced, StablePlayerId(dir.path));
}

}  // namespace
