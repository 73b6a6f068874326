// The README's server set-up, run as written on a fresh server, and a game
// that plays on it afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "DbTestSupport.h"
#include "db/DatabaseLayoutRules.h"
#include "db/DatabasePath.h"
#include "db/RedisRecordCodec.h"
#include "db/RedisScripts.h"

using db::DbSnapshot;
using db::DbValue;
using db::MaybeError;

namespace {

// The README's indented command block whose first line starts so.
std::string ReadmeBlock(const std::string& firstLine) {
    std::istringstream in(ReadWholeFile(VELKURANO_README));
    std::string block;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!inside && line.rfind("    " + firstLine, 0) == 0) {
            inside = true;
        }
        if (inside) {
            if (line.rfind("    ", 0) != 0) {
                break;
            }
            block += line.substr(4) + "\n";
        }
    }
    return block;
}

std::string FindInPath(const std::string& program) {
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
        if (access((dir + "/" + program).c_str(), X_OK) == 0) {
            return dir + "/" + program;
        }
    }
    return program;
}

void WriteScript(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/velkurano-setup-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Starts `bash -e script` in cwd with PATH set to path and the variables
// set, its output (both streams) going to out.
pid_t StartScript(const std::string& script, const std::string& cwd, const std::string& path,
                  const std::string& out,
                  const std::vector<std::pair<std::string, std::string>>& vars = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(cwd.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) ||
            !freopen(out.c_str(), "a", stderr)) {
            _exit(126);
        }
        setenv("PATH", path.c_str(), 1);
        for (const auto& [name, value] : vars) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execl("/bin/bash", "bash", "-e", script.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

bool WaitForFile(const std::string& path, pid_t alive, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(alive, nullptr, WNOHANG) != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Runs the README's block in a checkout of its own: "server" is this
// repository's, "build" this build, and conf a directory of the test's in
// place of /etc/redis. The server the block restarts is the test's own (a
// stand-in systemctl asks the test to start it) on a free port (a redis-cli
// on the PATH reaches it there). Its output, or "" when it failed.
class ReadmeSetUp {
public:
    std::string Run(const std::string& block) {
        const std::string repo = dir_.path + "/repo";
        const std::string bin = dir_.path + "/bin";
        const std::string conf = dir_.path + "/etc";
        for (const std::string& d : {repo, bin, conf}) {
            std::filesystem::create_directory(d);
        }
        std::filesystem::create_directory_symlink(VELKURANO_SERVER_DIR, repo + "/server");
        std::filesystem::create_directory_symlink(VELKURANO_BUILD_DIR, repo + "/build");
        // Debian's own settings that the appended limits must win over.
        std::ofstream(conf + "/redis.conf") << "client-output-buffer-limit normal 0 0 0\n"
                                               "client-output-buffer-limit pubsub 32mb 8mb 60\n";
        WriteScript(bin + "/systemctl",
                    "#!/bin/sh\n"
                    "[ \"$*\" = 'restart redis-server' ] || exit 1\n"
                    ": >'" +
                        dir_.path +
                        "/asked'\n"
                        "while [ ! -e '" +
                        dir_.path + "/started' ]; do sleep 0.02; done\n");
        WriteScript(bin + "/redis-cli", "#!/bin/sh\nexec '" + FindInPath("redis-cli") +
                                            "' -p \"$(cat '" + dir_.path + "/port')\" \"$@\"\n");
        const std::string script = dir_.path + "/set-up.sh";
        std::string text = block;
        const std::string line = "conf=/etc/redis\n";
        if (text.rfind(line, 0) != 0) {
            ADD_FAILURE() << "the README's block does not start with " << line;
            return "";
        }
        text.replace(0, line.size(), "conf=" + conf + "\n");
        std::ofstream(script) << text;

        const std::string out = dir_.path + "/out";
        const std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        pid_t pid = StartScript(script, repo, path, out);
        // Started once the block asks for it, on the configuration it made.
        if (WaitForFile(dir_.path + "/asked", pid, 60.0)) {
            server = std::make_unique<RedisServer>(std::vector<std::string>{},
                                                   ReadWholeFile(conf + "/redis.conf"));
            std::ofstream(dir_.path + "/port") << server->port();
            std::ofstream(dir_.path + "/started");
        } else {
            ADD_FAILURE() << "the block never restarted the server";
        }
        int status = -1;
        waitpid(pid, &status, 0);
        const std::string output = ReadWholeFile(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text << output;
        return output;
    }

    std::unique_ptr<RedisServer> server;

private:
    TempDir dir_;
};

// The word after `label` in text.
std::string After(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    if (at == std::string::npos) {
        return "";
    }
    std::istringstream in(text.substr(at + label.size()));
    std::string word;
    in >> word;
    return word;
}

TEST(ServerSetUp, TheReadmesCommandsAsWrittenMakeAServerTheGamePlaysOn) {
    ReadmeSetUp setUp;
    const std::string output = setUp.Run(ReadmeBlock("conf=/etc/redis"));
    ASSERT_TRUE(setUp.server && setUp.server->running()) << output;
    RedisServer& server = *setUp.server;
    const std::string player = After(output, "players' password:");
    const std::string operatorPassword = After(output, "operator's password:");
    ASSERT_EQ(player.size(), 32u) << output;
    ASSERT_EQ(operatorPassword.size(), 32u) << output;
    server.SetAdminPassword(operatorPassword, "operator");
    // A crash right after the block (the test server saves no snapshot of its
    // own, as Debian's saves its first only later) keeps the library: every
    // check below runs on the server started again.
    server.Stop();
    ASSERT_TRUE(server.Start());

    // The limits hold over the server's own settings.
    EXPECT_EQ(server.Run({"CONFIG", "GET", "proto-max-bulk-len"}), "proto-max-bulk-len\n1048576\n");
    EXPECT_EQ(server.Run({"CONFIG", "GET", "maxmemory-policy"}), "maxmemory-policy\nnoeviction\n");
    EXPECT_NE(server.Run({"CONFIG", "GET", "maxmemory"}), "maxmemory\n0\n");
    EXPECT_NE(server.Run({"CONFIG", "GET", "client-output-buffer-limit"}).find("normal 16777216"),
              std::string::npos);
    // The library is the game's, loaded by the operator; the player runs it
    // and nothing beyond it.
    EXPECT_EQ(server.RunAs("", player, {"FCALL_RO", "vk_version", "0"}),
              std::string(db::redis::kLibraryVersion) + " strict");
    EXPECT_EQ(server.RunAs("", player, {"FUNCTION", "LIST"}).rfind("NOPERM", 0), 0u);
    EXPECT_EQ(server.RunAs("", "", {"FCALL_RO", "vk_version", "0"}).rfind("NOAUTH", 0), 0u);

    // A game plays on it with the players' password.
    MainQueue queue;
    db::RedisSettings settings = server.Settings(/*openLayout=*/false);
    settings.password = player;
    db::RedisDatabase game(settings, queue);
    std::vector<bool> states;
    game.ObserveValue(".info/connected",
                      [&](const DbSnapshot& state) { states.push_back(state.value.AsBool()); });
    const std::string room = "Gaming/" + game.GenerateKey();
    bool written = false;
    game.SetValue(room, DbValue::Node({{"Live", DbValue::String("20261212093000")}}),
                  [&](const MaybeError& error) {
                      EXPECT_FALSE(error) << error->message;
                      written = true;
                  });
    ASSERT_TRUE(PumpUntil(
        queue, [&] { return written; }, 20.0));
    bool read = false;
    game.ReadFirstByKey(
        "Gaming", db::kMaxListPage, [&](const MaybeError& error, const DbSnapshot& snapshot) {
            EXPECT_FALSE(error);
            EXPECT_TRUE(snapshot.value.At(db::LastKey(room)).IsNode()) << snapshot.value.Describe();
            read = true;
        });
    ASSERT_TRUE(PumpUntil(
        queue, [&] { return read; }, 20.0));
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back());
}

// The README's remedy for a record a player flooded with raw writes, run as
// written by the operator: it names the record, and takes it away at once
// as leaving a room does, so the game sees the room go and the record is
// not made again.
TEST(ServerSetUp, TheReadmesCommandsClearAFloodedRecordAsWritten) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    MainQueue queue;
    db::RedisDatabase game(server.Settings(/*openLayout=*/false), queue);
    const std::string room = "Gaming/" + game.GenerateKey();
    const std::string record = db::redis::RecordKey("vk", "Gaming", db::LastKey(room));
    bool made = false;
    game.SetValue(room, DbValue::Node({{"Live", DbValue::String("20261212093000")}}),
                  [&](const MaybeError& error) { made = !error; });
    bool live = false;
    game.ObserveValue(room + "/Live",
                      [&](const DbSnapshot& snapshot) { live = snapshot.Exists(); });
    ASSERT_TRUE(PumpUntil(queue, [&] { return made && live; }));
    std::vector<std::string> flood = {"HSET", record};
    for (size_t i = 0; i <= db::kMaxRoomMessages + db::redis::kMarkFields; ++i) {
        flood.push_back("junk" + std::to_string(i));
        flood.push_back(std::string(100, 'j'));
    }
    ASSERT_EQ(server.RunAs("", TestPassword("default"), flood),
              std::to_string(db::kMaxRoomMessages + db::redis::kMarkFields + 1));

    TempDir dir;
    const std::string bin = dir.path + "/bin";
    std::filesystem::create_directory(bin);
    WriteScript(bin + "/redis-cli", "#!/bin/sh\nexec '" + FindInPath("redis-cli") + "' -p " +
                                        std::to_string(server.port()) + " \"$@\"\n");
    const std::string block =
        ReadmeBlock("REDISCLI_AUTH=$operator redis-cli --user operator --bigkeys");
    ASSERT_FALSE(block.empty());
    std::ofstream(dir.path + "/clear.sh") << block;
    const std::string out = dir.path + "/out";
    pid_t pid = StartScript(dir.path + "/clear.sh", dir.path,
                            bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"), out,
                            {{"operator", TestPassword("operator")}, {"record", record}});
    int status = -1;
    waitpid(pid, &status, 0);
    const std::string output = ReadWholeFile(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << block << output;
    EXPECT_NE(output.find(record), std::string::npos) << output;

    EXPECT_TRUE(PumpUntil(queue, [&] { return !live; }));
    EXPECT_EQ(server.Run({"HKEYS", record}), "#v\n");
    bool refused = false;
    game.SetValue(room, DbValue::Node({{"Live", DbValue::String("20261212093000")}}),
                  [&](const MaybeError& error) { refused = error.has_value(); });
    EXPECT_TRUE(PumpUntil(queue, [&] { return refused; }));
}

// The operator's remedy for a flooded list, run as the README writes it:
// the lists of offers and rooms are gone at once, whatever a player wrote
// into them, and a game's offer listed afterwards is found.
TEST(ServerSetUp, TheReadmesCommandsClearAFloodedList) {
    const std::string block =
        ReadmeBlock("REDISCLI_AUTH=$operator redis-cli --user operator -c UNLINK");
    ASSERT_FALSE(block.empty()) << "the README gives no command that clears the lists";
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    const std::string player = TestPassword("default");
    MainQueue queue;
    db::RedisDatabase game(server.Settings(/*openLayout=*/false), queue);
    auto list = [&](const std::string& room, const std::string& offer) {
        int written = 0;
        game.SetValue("Gaming/" + room,
                      DbValue::Node({{"Live", DbValue::String("20261212093000")}}),
                      [&](const MaybeError& error) { written += !error; });
        game.SetValue("Waiting/" + offer,
                      DbValue::Node({{"channel", DbValue::Integer(0)},
                                     {"status", DbValue::Integer(0)},
                                     {"room", DbValue::String(room)}}),
                      [&](const MaybeError& error) { written += !error; });
        return PumpUntil(queue, [&] { return written == 2; });
    };
    ASSERT_TRUE(list(game.GenerateKey(), game.GenerateKey()));

    // Junk of every kind, 1,000 each, and as many offers bound to rooms.
    std::vector<std::string> offerShaped = {"ZADD", "vk:{Waiting}:index"};
    std::vector<std::string> shapes = {"ZADD", "vk:{Gaming}:index"};
    std::vector<std::string> bound = {"SADD", "vk:{Waiting}:offers"};
    std::vector<std::string> rooms = {"HSET", "vk:{Waiting}:rooms"};
    std::vector<std::string> times = {"ZADD", "vk:{Waiting}:room-times"};
    for (int i = 0; i < 1000; ++i) {
        const std::string key = "--junk" + std::to_string(1000000 + i) + "xxxxxxx";
        offerShaped.insert(offerShaped.end(), {std::to_string(i % 3 - 1), "S" + key});
        shapes.insert(shapes.end(), {"0", "S" + std::to_string(i)});
        bound.push_back(key);
        rooms.insert(rooms.end(), {key, key});
        times.insert(times.end(), {"1", key});
    }
    for (const auto& command : {offerShaped, shapes, bound, rooms, times}) {
        EXPECT_EQ(server.RunAs("", player, command), "1000") << command[1];
    }

    TempDir dir;
    const std::string bin = dir.path + "/bin";
    std::filesystem::create_directory(bin);
    WriteScript(bin + "/redis-cli", "#!/bin/sh\nexec '" + FindInPath("redis-cli") + "' -p " +
                                        std::to_string(server.port()) + " \"$@\"\n");
    const std::string script = dir.path + "/clear.sh";
    std::ofstream(script) << "PATH='" << bin << "':$PATH\noperator=" << TestPassword("operator")
                          << "\n"
                          << block;
    const std::string out = dir.path + "/out";
    const int status = std::system(("bash -e '" + script + "' >'" + out + "' 2>&1").c_str());
    ASSERT_EQ(status, 0) << block << ReadWholeFile(out);
    for (const char* key : {"vk:{Waiting}:index", "vk:{Waiting}:offers", "vk:{Waiting}:rooms",
                            "vk:{Waiting}:room-times", "vk:{Gaming}:index"}) {
        EXPECT_EQ(server.Run({"EXISTS", key}), "0") << key;
    }

    const std::string offer = game.GenerateKey();
    ASSERT_TRUE(list(game.GenerateKey(), offer));
    bool read = false;
    game.ReadFirstByKey("Waiting", db::kMaxListPage,
                        [&](const MaybeError& error, const DbSnapshot& snapshot) {
                            EXPECT_FALSE(error);
                            EXPECT_EQ(snapshot.value.children().size(), 1u);
                            EXPECT_TRUE(snapshot.value.At(offer).IsNode());
                            read = true;
                        });
    ASSERT_TRUE(PumpUntil(queue, [&] { return read; }));
}

// The commands the README says the player may run are the ones the users
// file allows it, no more and no fewer.
TEST(ServerSetUp, TheReadmeNamesExactlyTheCommandsThePlayerMayRun) {
    std::set<std::string> allowed;
    std::istringstream users(ReadWholeFile(VELKURANO_SERVER_DIR "/redis-users.conf"));
    for (std::string line; std::getline(users, line);) {
        if (line.rfind("user default ", 0) != 0) {
            continue;
        }
        std::istringstream rules(line);
        for (std::string rule; rules >> rule;) {
            rule.erase(std::remove(rule.begin(), rule.end(), '('), rule.end());
            rule.erase(std::remove(rule.begin(), rule.end(), ')'), rule.end());
            if (rule[0] == '+') {
                std::string command = rule.substr(1);
                std::replace(command.begin(), command.end(), '|', ' ');
                std::transform(command.begin(), command.end(), command.begin(), ::toupper);
                allowed.insert(command);
            }
        }
    }
    const std::string readme = ReadWholeFile(VELKURANO_README);
    const size_t from = readme.find("The player (`default`) may run only what the game sends");
    const size_t to = readme.find("Everything else is denied", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::set<std::string> named;
    const std::regex command("`([A-Z_]+( [A-Z_]+)?)`");
    const std::string paragraph = readme.substr(from, to - from);
    for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), command), end; it != end;
         ++it) {
        named.insert((*it)[1]);
    }
    EXPECT_FALSE(allowed.empty());
    EXPECT_EQ(named, allowed);
}

}  // namespace
