#pragma once
#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/MemoryDatabase.h"
#include "db/RedisDatabase.h"
#include "db/RedisScripts.h"
#include "platform/MainQueue.h"

// Drains the main queue until pred holds or the time is up; true if it held.
inline bool PumpUntil(MainQueue& queue, const std::function<bool()>& pred, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        queue.Drain();
        if (pred()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Drains for a while, for checks that nothing more arrives.
inline void PumpFor(MainQueue& queue, double seconds) {
    PumpUntil(
        queue, [] { return false; }, seconds);
}

// What a test reads at path: a record or a value as it is, a list (a path
// of one key) page after page to its end. Null when a read failed.
inline db::DbValue ReadAll(MainQueue& queue, db::Database& client, const std::string& path,
                           double seconds = 5.0) {
    db::DbValue out;
    if (path.find('/') != std::string::npos) {
        bool done = false;
        client.ReadOnce(path, [&](const db::MaybeError&, const db::DbSnapshot& snapshot) {
            out = snapshot.value;
            done = true;
        });
        PumpUntil(
            queue, [&] { return done; }, seconds);
        return out;
    }
    std::optional<std::string> after = "";
    while (after) {
        bool done = false;
        client.ReadPage(path, *after, db::kMaxListPage,
                        [&](const db::MaybeError& error, const db::DbSnapshot& page,
                            const std::optional<std::string>& next) {
                            after = error ? std::nullopt : next;
                            for (const auto& [key, child] : page.value.children()) {
                                out.Put(key, child);
                            }
                            done = true;
                        });
        if (!PumpUntil(
                queue, [&] { return done; }, seconds)) {
            break;
        }
    }
    return out;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The password the tests give a user of the shipped users file.
inline std::string TestPassword(const std::string& user) {
    return user + "-test-pass";
}

// The "user" lines of a users file shipped in server/, each with the user's
// test password (a sentinel's player has none: it asks without one).
inline std::string ShippedUsers(const std::string& file) {
    std::istringstream in(ReadWholeFile(VELKURANO_SERVER_DIR "/" + file));
    std::string users;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("user ", 0) == 0) {
            const std::string user = line.substr(5, line.find(' ', 5) - 5);
            users +=
                line + (line.find(" nopass") == std::string::npos ? " >" + TestPassword(user) + "\n"
                                                                  : "\n");
        }
    }
    return users;
}

// The shipped users file (server/redis-users.conf) made into an ACL file in
// dir, as the README has it. Its path.
inline std::string ShippedAclFile(const std::string& dir) {
    const std::string path = dir + "/users.acl";
    std::ofstream(path) << ShippedUsers("redis-users.conf");
    return path;
}

// How a test server is set up.
enum class ServerSetUp {
    Bare,     // anyone may do anything, with Redis's own limits
    Limited,  // the shipped limits (server/redis-limits.conf)
    // As the README sets a server up: the shipped users and limits, and the
    // function library loaded by the operator. Clients log in as the player;
    // while such a server runs, VELKURANO_REDIS_PASSWORD holds the player's
    // password, where the game and the programs a test starts take it from.
    Shipped,
};

// Counts the shipped servers running, and keeps the player's password in the
// environment while there are any.
inline void CountShippedServer(int change) {
    static int running = 0;
    running += change;
    if (running > 0) {
        setenv("VELKURANO_REDIS_PASSWORD", TestPassword("default").c_str(), 1);
    } else {
        unsetenv("VELKURANO_REDIS_PASSWORD");
    }
}

// A redis-server of the test's own on a free loopback port, with no
// persistence, in a temporary directory.
class RedisServer {
public:
    // A config file, when given, comes first (a sentinel needs one it may
    // rewrite).
    explicit RedisServer(std::vector<std::string> extraArgs = {}, const std::string& config = {})
        : RedisServer(ServerSetUp::Bare, std::move(extraArgs), config) {}

    explicit RedisServer(ServerSetUp setUp, std::vector<std::string> extraArgs = {},
                         std::string config = {})
        : extra_(std::move(extraArgs)), setUp_(setUp) {
        char dir[] = "/tmp/velkurano-redis-XXXXXX";
        dir_ = mkdtemp(dir);
        port_ = FreePort();
        if (setUp != ServerSetUp::Bare) {
            config += ReadWholeFile(VELKURANO_SERVER_DIR "/redis-limits.conf");
        }
        if (setUp == ServerSetUp::Shipped) {
            // Any server of a Sentinel group may become a replica.
            config += "aclfile " + ShippedAclFile(dir_) + "\nmasteruser replica\nmasterauth " +
                      TestPassword("replica") + "\n";
            SetAdminPassword(TestPassword("operator"), "operator");
            CountShippedServer(+1);
        }
        if (!config.empty()) {
            config_ = dir_ + "/redis.conf";
            std::ofstream(config_) << config;
        }
        Start();
    }
    ~RedisServer() {
        if (setUp_ == ServerSetUp::Shipped) {
            CountShippedServer(-1);
        }
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    int port() const { return port_; }
    const std::string& dir() const { return dir_; }
    bool running() const { return pid_ > 0; }

    bool Start() {
        std::string port = std::to_string(port_);
        std::vector<std::string> args = {"redis-server"};
        if (!config_.empty()) {
            args.push_back(config_);
        }
        args.insert(args.end(),
                    {"--port", port, "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                     "--dir", dir_, "--loglevel", "warning", "--logfile", dir_ + "/log"});
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = fork();
        if (pid_ == 0) {
            // A test that crashes takes its server along: a server left
            // running would hold the test's output open and stall the run.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execvp("redis-server", argv.data());
            _exit(127);
        }
        for (int i = 0; i < 500; ++i) {
            if (Ping()) {
                // The operator's library, kept across a restart as a
                // server with persistence keeps it; a replica gets it from
                // its primary.
                if (setUp_ == ServerSetUp::Shipped) {
                    Run({"FUNCTION", "LOAD", "REPLACE", db::redis::LibrarySource(false)});
                }
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Kills the server outright, as a crash would.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // Runs one command as an administrator would; the reply as text (an
    // array's elements one a line, integers in decimal).
    std::string Run(const std::vector<std::string>& args) { return RunAs(user_, password_, args); }

    // Runs one command as the given user ("" for the default one).
    std::string RunAs(const std::string& user, const std::string& password,
                      const std::vector<std::string>& args) {
        redisContext* context = redisConnect("127.0.0.1", port_);
        std::string out;
        if (context && !context->err) {
            std::vector<const char*> argv;
            std::vector<size_t> lengths;
            for (const std::string& arg : args) {
                argv.push_back(arg.data());
                lengths.push_back(arg.size());
            }
            if (!user.empty()) {
                freeReplyObject(
                    redisCommand(context, "AUTH %s %s", user.c_str(), password.c_str()));
            } else if (!password.empty()) {
                freeReplyObject(redisCommand(context, "AUTH %s", password.c_str()));
            }
            auto* reply = static_cast<redisReply*>(
                redisCommandArgv(context, int(argv.size()), argv.data(), lengths.data()));
            if (reply) {
                if (reply->type == REDIS_REPLY_INTEGER) {
                    out = std::to_string(reply->integer);
                } else if (reply->type == REDIS_REPLY_ARRAY) {
                    for (size_t i = 0; i < reply->elements; ++i) {
                        if (reply->element[i]->type == REDIS_REPLY_INTEGER) {
                            out += std::to_string(reply->element[i]->integer);
                        } else if (reply->element[i]->str) {
                            out.append(reply->element[i]->str, reply->element[i]->len);
                        }
                        out += "\n";
                    }
                } else if (reply->str) {
                    out.assign(reply->str, reply->len);
                }
                freeReplyObject(reply);
            }
        }
        if (context) {
            redisFree(context);
        }
        return out;
    }

    // How MIGRATE logs in here as the administrator.
    std::vector<std::string> AdminAuth() const {
        if (password_.empty()) {
            return {};
        }
        if (user_.empty()) {
            return {"AUTH", password_};
        }
        return {"AUTH2", user_, password_};
    }

    void SetAdminPassword(std::string password, std::string user = "") {
        password_ = std::move(password);
        user_ = std::move(user);
    }

    db::RedisSettings Settings(bool openLayout = true) const {
        db::RedisSettings settings;
        settings.port = port_;
        settings.openLayout = openLayout;
        settings.reconnectMinSeconds = 0.02;
        settings.reconnectMaxSeconds = 0.2;
        settings.timeoutSeconds = 2.0;
        if (setUp_ == ServerSetUp::Shipped) {
            settings.password = TestPassword("default");
        }
        return settings;
    }

    static int FreePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

private:
    bool Ping() {
        redisContext* context = redisConnect("127.0.0.1", port_);
        bool ok = context && !context->err;
        if (context) {
            redisFree(context);
        }
        return ok;
    }

    std::vector<std::string> extra_;
    ServerSetUp setUp_;
    std::string dir_;
    std::string config_;
    std::string password_;
    std::string user_;
    int port_ = 0;
    pid_t pid_ = -1;
};
