#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "storage/SqliteKeyValueStore.h"
#include "tests/db/ClusterTestSupport.h"

// Two players, each a game process of its own, meet on one redis-server, on a
// Redis Cluster, and on a primary that Sentinel replaces mid-race.

namespace {

// How long a test waits for a sign of a game process. Generous, for a
// machine busy with other builds; a process that ends stops the wait.
constexpr double kSignSeconds = 600.0;

// A child process of the test, gone with the test even when it crashes.
class Child {
public:
    // Runs args[0] with `args`; with a log, its stderr goes there and it
    // finds the bundle and a silent sound driver.
    void Start(std::vector<std::string> args, const std::string& log = "") {
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (!log.empty()) {
                freopen(log.c_str(), "w", stderr);
                freopen("/dev/null", "w", stdout);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
                setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
            }
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Child() { Stop(SIGKILL); }

    // Sends `signal` (0: none) and waits; the exit status, -1 when killed.
    int Stop(int signal) {
        int status = 0;
        if (m_pid > 0) {
            if (signal != 0) {
                kill(m_pid, signal);
            }
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Wait() { return Stop(0); }
    // Sends `signal` and goes on.
    void Signal(int signal) const {
        if (m_pid > 0) {
            kill(m_pid, signal);
        }
    }
    // The process has not ended yet (a stopped one has not).
    bool Running() const {
        siginfo_t info{};
        return m_pid > 0 &&
               waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

private:
    pid_t m_pid = -1;
};

class Player {
public:
    Player(const std::string& server, const std::string& alias,
           const std::vector<std::string>& extra) {
        char dir[] = "/tmp/velkurano-e2e-XXXXXX";
        m_dir = mkdtemp(dir);
        m_status = m_dir + "/status";
        std::vector<std::string> args = {VELKURANO_ONLINE_PROCESS,
                                         "--server",
                                         server,
                                         "--alias",
                                         alias,
                                         "--status",
                                         m_status,
                                         "--go",
                                         m_dir + "/go"};
        args.insert(args.end(), extra.begin(), extra.end());
        m_child.Start(std::move(args));
    }
    ~Player() {
        Kill();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // Lets the player tap Online.
    void Go() const { std::ofstream(m_dir + "/go") << "go\n"; }

    std::string Status() const {
        std::ifstream in(m_status);
        std::string line;
        std::getline(in, line);
        return line;
    }
    // Waits (real time) for the status to start with `prefix`.
    bool WaitFor(const std::string& prefix, double seconds = kSignSeconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && m_child.Running()) {
            if (Status().rfind(prefix, 0) == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Status().rfind(prefix, 0) == 0;
    }
    int Wait() { return m_child.Wait(); }
    void Kill() { m_child.Stop(SIGKILL); }

private:
    std::string m_dir;
    std::string m_status;
    Child m_child;
};

std::string Url(const RedisServer& server) {
    return "redis://127.0.0.1:" + std::to_string(server.port());
}

// Both start up; the first offers a room, then the second joins it.
void StartInOrder(const Player& first, const Player& second) {
    ASSERT_TRUE(first.WaitFor("idle") && second.WaitFor("idle"));
    first.Go();
    ASSERT_TRUE(first.WaitFor("waiting")) << first.Status();
    second.Go();
}

// Both meet and race.
void StartRacing(const Player& first, const Player& second) {
    ASSERT_NO_FATAL_FAILURE(StartInOrder(first, second));
    ASSERT_TRUE(second.WaitFor("racing")) << second.Status();
    ASSERT_TRUE(first.WaitFor("racing")) << first.Status();
}

struct Done {
    std::string result;
    int wins = -1;
    std::string mission;
    std::string turns;
    std::string lanes;
    std::string opponent;
};

Done ReadDone(const std::string& status) {
    std::istringstream in(status);
    Done d;
    std::string word;
    in >> word >> d.result >> d.wins >> d.mission >> d.turns >> d.lanes >> d.opponent;
    return d;
}

}  // namespace

namespace {

// Two players meet through `server`, race the same round, one wins, and
// both leave nothing behind on the database that `settings` reaches.
void MeetRaceAndSettle(const std::string& server, const db::RedisSettings& settings) {
    Player first(server, "First", {"--seconds", "40"});
    Player second(server, "Second", {"--finish-after", "2", "--seconds", "40"});
    ASSERT_NO_FATAL_FAILURE(StartInOrder(first, second));
    ASSERT_TRUE(second.WaitFor("done")) << second.Status();
    ASSERT_TRUE(first.WaitFor("done")) << first.Status();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    const Done a = ReadDone(first.Status());
    const Done b = ReadDone(second.Status());
    EXPECT_EQ(a.result, "lost");
    EXPECT_EQ(b.result, "won");
    EXPECT_EQ(a.mission, b.mission);
    EXPECT_EQ(a.turns, b.turns);
    EXPECT_EQ(a.lanes, b.lanes);
    EXPECT_EQ(a.turns.size(), 20u);
    EXPECT_EQ(a.opponent, "Second");
    EXPECT_EQ(b.opponent, "First");
    // Both left: no room and no offer stays on the server.
    MainQueue queue;
    db::RedisDatabase database(settings, queue);
    for (const char* tree : {"Gaming", "Waiting"}) {
        bool read = false;
        db::DbValue value;
        database.Reference(tree).ReadFirstByKey(
            db::kMaxListPage, [&](const db::MaybeError&, const db::DbSnapshot& s) {
                value = s.value;
                read = true;
            });
        const auto answered = [&] { return read; };
        ASSERT_TRUE(PumpUntil(queue, answered, kSignSeconds));
        EXPECT_TRUE(value.IsNull()) << tree << " " << value.Describe();
    }
}

}  // namespace

TEST(EndToEnd, TwoProcessesMeetRaceTheSameRoundAndSettleOppositeResults) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    MeetRaceAndSettle(Url(server), server.Settings(false));
}

TEST(EndToEnd, TwoProcessesMeetAndRaceAcrossAThreePrimaryCluster) {
    RedisCluster cluster(3, ServerSetUp::Shipped);
    ASSERT_TRUE(cluster.ok());
    MeetRaceAndSettle(cluster.Address(), cluster.Settings(false));
}

// The primary dies mid-race; the sentinel promotes its replica. The match
// goes on there, or ends without a result; never do both players win.
TEST(EndToEnd, AMatchOutlivesItsPrimaryUnderSentinelWithoutADoubleWin) {
    RedisSentinelGroup group(ServerSetUp::Shipped);
    ASSERT_TRUE(group.ok());
    std::string address =
        "redis-sentinel://127.0.0.1:" + std::to_string(group.sentinel().port()) + "/velkurano";
    Player first(address, "First", {"--seconds", "40"});
    Player second(address, "Second", {"--finish-after", "8", "--seconds", "40"});
    ASSERT_NO_FATAL_FAILURE(StartInOrder(first, second));
    ASSERT_TRUE(second.WaitFor("racing")) << second.Status();
    ASSERT_TRUE(first.WaitFor("racing")) << first.Status();
    RedisServer* primary = group.Primary();
    ASSERT_TRUE(primary);
    // Once the room has reached the replica, the primary dies mid-race.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::string keys = primary->Run({"DBSIZE"});
            return keys != "0" && group.Replica()->Run({"DBSIZE"}) == keys;
        },
        10.0));
    primary->Stop();
    ASSERT_TRUE(group.WaitForNewPrimary(primary));
    ASSERT_TRUE(second.WaitFor("done", 60.0)) << second.Status();
    ASSERT_TRUE(first.WaitFor("done", 60.0)) << first.Status();
    const Done a = ReadDone(first.Status());
    const Done b = ReadDone(second.Status());
    EXPECT_FALSE(a.result == "won" && b.result == "won");
    // The replica had the room: the race went on to its end.
    EXPECT_EQ(a.result, "lost");
    EXPECT_EQ(b.result, "won");
}

TEST(EndToEnd, KillingOnePlayerMidRaceEndsTheMatchForTheOtherAfterTheSilence) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    Player first(Url(server), "First", {"--seconds", "40"});
    Player second(Url(server), "Second", {"--seconds", "40"});
    ASSERT_NO_FATAL_FAILURE(StartRacing(first, second));
    second.Kill();
    ASSERT_TRUE(first.WaitFor("done")) << first.Status();
    EXPECT_EQ(ReadDone(first.Status()).result, "won");
    EXPECT_EQ(first.Wait(), 0);
}

// The server dies mid-race and comes back empty: both games reconnect to a
// room that is gone, and neither can tell who left, so neither counts a win.
TEST(EndToEnd, ARestartedServerMidRaceGivesNeitherPlayerAWin) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    Player first(Url(server), "First", {"--seconds", "40"});
    Player second(Url(server), "Second", {"--seconds", "40"});
    // Both are racing: the server goes now.
    ASSERT_NO_FATAL_FAILURE(StartRacing(first, second));
    server.Stop();
    ASSERT_TRUE(server.Start());
    for (const Player* p : {&first, &second}) {
        ASSERT_TRUE(p->WaitFor("done")) << p->Status();
        const Done d = ReadDone(p->Status());
        EXPECT_EQ(d.result, "none") << p->Status();
        EXPECT_EQ(d.wins, 0) << p->Status();
    }
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
}

namespace {

// The game program itself, headless, with an input script and a log of its own.
class ProgramPlayer {
public:
    ProgramPlayer(int port, const std::string& alias, int frames) {
        char dir[] = "/tmp/velkurano-e2e-XXXXXX";
        m_dir = mkdtemp(dir);
        // Taps Online Match on the first page of the main menu. The smallest
        // screen draws fastest on a busy machine.
        std::ofstream(m_dir + "/online.script") << "1.0 touch began 248 154\n"
                                                   "1.1 touch ended 248 154\n";
        std::vector<std::string> args = {
            VELKURANO_PROGRAM, "--headless",
            "--size",          "568x320",
            "--data-dir",      m_dir + "/data",
            "--server",        "redis://127.0.0.1:" + std::to_string(port),
            "--alias",         alias,
            "--script",        m_dir + "/online.script",
            "--frames",        std::to_string(frames)};
        m_child.Start(std::move(args), m_dir + "/log");
    }
    ~ProgramPlayer() {
        m_child.Stop(SIGKILL);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string Log() const {
        std::ifstream in(m_dir + "/log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool WaitForLog(const std::string& text, double seconds = kSignSeconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && m_child.Running()) {
            if (Log().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Log().find(text) != std::string::npos;
    }
    // The exit status.
    int Stop(int signal) { return m_child.Stop(signal); }
    int Wait() { return m_child.Wait(); }
    void Signal(int signal) const { m_child.Signal(signal); }
    // The profile's file.
    std::string Profile() const { return m_dir + "/data/defaults.sqlite3"; }

private:
    std::string m_dir;
    Child m_child;
};

// Polls the server until an offer waits under "Waiting".
bool WaitForOffer(RedisServer& server, double seconds) {
    MainQueue queue;
    db::RedisDatabase database(server.Settings(false), queue);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        bool read = false;
        bool offered = false;
        database.Reference("Waiting").ReadFirstByKey(
            db::kMaxListPage, [&](const db::MaybeError&, const db::DbSnapshot& s) {
                offered = !s.value.IsNull();
                read = true;
            });
        if (PumpUntil(queue, [&] { return read; }) && offered) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// The real program twice, each tapping Online Match by its input script: the
// second finds the first's offer, both race, and when the second quits
// mid-race the first wins and the second has lost.
TEST(EndToEnd, TwoGameProgramsMeetThroughTheOnlineButton) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    ProgramPlayer first(server.port(), "First", 1000000);
    ASSERT_TRUE(WaitForOffer(server, 60.0)) << first.Log();
    // Long enough for the handshake and the countdown, then it quits mid-race.
    ProgramPlayer second(server.port(), "Second", 900);
    EXPECT_EQ(0, second.Wait());
    EXPECT_TRUE(first.WaitForLog("reported to velkurano.multiwin")) << first.Log();
    EXPECT_EQ(0, first.Stop(SIGTERM));
    const std::string lost = second.Log();
    EXPECT_NE(std::string::npos, lost.find("score 9")) << lost;
    EXPECT_NE(std::string::npos, lost.find("reported to velkurano.multirating")) << lost;
    EXPECT_EQ(std::string::npos, lost.find("velkurano.multiwin")) << lost;
}

namespace {

// Waits until the player who writes into `inbox` of the one room
// ("ToCreator": the joiner) reports a move with a driving time above 0: its
// countdown is over.
bool WaitForDriving(RedisServer& server, const std::string& inbox) {
    MainQueue queue;
    db::RedisDatabase database(server.Settings(false), queue);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSignSeconds);
    std::string room;
    while (room.empty() && std::chrono::steady_clock::now() < end) {
        bool read = false;
        database.Reference("Gaming").ReadFirstByKey(
            db::kMaxListPage, [&](const db::MaybeError&, const db::DbSnapshot& s) {
                if (!s.value.children().empty()) {
                    room = s.value.children().begin()->first;
                }
                read = true;
            });
        const auto answered = [&] { return read; };
        if (!PumpUntil(queue, answered, kSignSeconds)) {
            return false;
        }
        if (room.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    bool driving = false;
    database.Reference("Gaming/" + room + "/" + inbox)
        .ObserveChildAdded([&](const db::DbSnapshot& s) {
            float time = 0.0f;
            driving =
                driving || (s.value.IsString() &&
                            sscanf(s.value.AsString().c_str(), "U %f", &time) == 1 && time > 0);
        });
    const auto seen = [&] { return driving; };
    return !room.empty() && PumpUntil(queue, seen, kSignSeconds);
}

struct Standing {
    int win = -1;
    int lose = -1;
    int rating = 0;
    int coin = -1;
};

Standing ReadStanding(const std::string& path) {
    SqliteKeyValueStore store;
    EXPECT_TRUE(store.Open(path)) << path;
    return {store.integerForKey("iWin"), store.integerForKey("iLose"),
            store.integerForKey("iRating"), store.integerForKey("iCoin")};
}

}  // namespace

// A game stopped mid-race (a suspended laptop, a stalled process, or a
// losing player on purpose) loses. The other wins on its silence and leaves
// its win in the stopped game's inbox before it leaves the room; the
// stopped game reads it on waking, before it finds the room gone. One win
// and one loss, as the two profiles keep them; the stopped game, headless on
// a clock that stood still with it, still sees that it stood still and says
// that its connection was lost, not that the opponent left.
TEST(EndToEnd, AGameStoppedMidRaceLosesAndItsOpponentWins) {
    RedisServer server;
    ASSERT_TRUE(server.running());
    ProgramPlayer running(server.port(), "First", 1000000);
    ASSERT_TRUE(WaitForOffer(server, kSignSeconds)) << running.Log();
    ProgramPlayer stopped(server.port(), "Second", 1000000);
    ASSERT_TRUE(WaitForDriving(server, "ToCreator")) << stopped.Log();
    stopped.Signal(SIGSTOP);
    const bool won = running.WaitForLog("reported to velkurano.multiwin");
    stopped.Signal(SIGCONT);
    ASSERT_TRUE(won) << running.Log();
    ASSERT_TRUE(stopped.WaitForLog("reported to velkurano.multirating")) << stopped.Log();
    EXPECT_EQ(0, running.Stop(SIGTERM));
    EXPECT_EQ(0, stopped.Stop(SIGTERM));
    const Standing winner = ReadStanding(running.Profile());
    const Standing loser = ReadStanding(stopped.Profile());
    EXPECT_EQ(winner.win, 1);
    EXPECT_EQ(winner.lose, 0);
    EXPECT_EQ(loser.win, 0);
    EXPECT_EQ(loser.lose, 1);
    // Equal ratings: the stake is 100 either way.
    EXPECT_EQ(winner.rating, 100);
    EXPECT_EQ(loser.rating, -100);
    EXPECT_GT(winner.coin, loser.coin) << "a lost race pays nothing";
    EXPECT_EQ(std::string::npos, stopped.Log().find("velkurano.multiwin")) << stopped.Log();
    EXPECT_NE(std::string::npos, stopped.Log().find("own connection was lost in the race"))
        << stopped.Log();
}
