/*
 * Keeps game-network reports in Redis through hiredis, with every server call made on a single
 * worker thread. Public calls wrap their work as a job that takes the connection, and Run queues
 * it. Worker pops jobs in order, reconnects when the connection is missing or broken, and hands
 * each job the context, or null when Connect failed. Jobs that answer the caller post the result
 * through the main queue, so callbacks run on the main thread. Flush waits until no job is queued
 * or running, and the destructor lets queued jobs finish before the thread ends.
 */
#include "services/RedisReportStore.h"

#include <hiredis/hiredis.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "db/RedisSlots.h"
#include "engine/game/AchieveList.h"
#include "engine/game/Leaderboards.h"
#include "engine/system/Log.h"
#include "platform/MainQueue.h"

namespace {

constexpr const char* kPrefix = "vk:gn:";

// Lets Reply free hiredis replies with freeReplyObject when it goes out of scope.
struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Sends each argument with an explicit length, so values holding spaces or NULs go as one
// argument; a null Reply means nothing came back, as on a broken connection.
Reply Command(redisContext* context, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    return Reply(static_cast<redisReply*>(
        redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
}

bool Failed(const Reply& reply) {
    return !reply || reply->type == REDIS_REPLY_ERROR;
}

// The braces form a Redis hash tag, so a board's key is placed by the leaderboard name alone.
std::string BoardKey(const std::string& leaderboard) {
    return std::string(kPrefix) + "board:{" + leaderboard + "}";
}
std::string AchievementsKey(const std::string& playerId) {
    return std::string(kPrefix) + "achievements:{" + playerId + "}";
}

// A number the server sent back, checked before use.
bool ReadNumber(const redisReply* reply, double* value) {
    if (reply == nullptr || reply->str == nullptr || reply->type != REDIS_REPLY_STRING) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtod(reply->str, &end);
    // Accepts only a reply whose whole string parses as a number strictly between -9e15 and 9e15,
    // a range in which every integer is exactly representable as a double.
    return end != reply->str && *end == '\0' && *value > -9.0e15 && *value < 9.0e15;
}

}  // namespace

RedisReportStore::RedisReportStore(std::string host, int port, std::string password,
                                   MainQueue& queue)
    : m_host(std::move(host)),
      m_port(port),
      m_password(std::move(password)),
      m_queue(queue),
      m_thread([this] { Worker(); }) {}

// Stop is set under the lock so Worker cannot miss it between its check and its wait; the join
// then waits for every queued job to run.
RedisReportStore::~RedisReportStore() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RedisReportStore::Run(Job job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void RedisReportStore::Flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_bBusy covers a job that has been popped but is still running, which the empty queue alone
    // would miss.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_bBusy; });
}

redisContext* RedisReportStore::Connect() {
    // Two seconds both for connecting and, through redisSetTimeout, for each command after that.
    const timeval timeout = {2, 0};
    const std::string where = db::redis::NodeAddress{m_host, m_port}.Written();
    redisContext* context = redisConnectWithTimeout(m_host.c_str(), m_port, timeout);
    if (context == nullptr || context->err != 0) {
        sys::Log("game network: cannot reach the server at %s for reports: %s", where.c_str(),
                 context != nullptr ? context->errstr : "out of memory");
        if (context != nullptr) {
            redisFree(context);
        }
        // Left for CheckAccess, which reports it when a job receives no context.
        m_connectFailure = ReportAccess::Unreachable;
        return nullptr;
    }
    redisSetTimeout(context, timeout);
    if (!m_password.empty()) {
        const Reply auth = Command(context, {"AUTH", m_password});
        if (Failed(auth)) {
            // No answer at all is a server gone, not a refusal.
            m_connectFailure = auth ? ReportAccess::PasswordRefused : ReportAccess::Unreachable;
            sys::Log("game network: %s", auth ? "the server refused the password"
                                              : "the server did not answer the password");
            redisFree(context);
            return nullptr;
        }
    }
    return context;
}

void RedisReportStore::CheckAccess(std::function<void(ReportAccess)> done) {
    // With no context the reason Connect left stands. Otherwise TIME is sent: no reply means
    // unreachable, a NOAUTH error means a password is needed, and any other reply, even a
    // different error, counts as reaching the server.
    Run([this, done = std::move(done)](redisContext* context) mutable {
        ReportAccess access = m_connectFailure;
        if (context != nullptr) {
            // A command the player's user may run, so the check adds no
            // refusal of its own to the server's log.
            const Reply answer = Command(context, {"TIME"});
            if (!answer) {
                access = ReportAccess::Unreachable;
            } else if (answer->type == REDIS_REPLY_ERROR && answer->str != nullptr &&
                       strncmp(answer->str, "NOAUTH", 6) == 0) {
                access = ReportAccess::PasswordMissing;
            } else {
                access = ReportAccess::Server;
            }
        }
        m_queue.Post([done = std::move(done), access] { done(access); });
    });
}

// The lock is held except while a job runs, so Run can queue work during a slow server call.
void RedisReportStore::Worker() {
    redisContext* context = nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
        // Woken with no jobs only when stopping; with stop set and jobs left, the loop keeps
        // running them until the queue is empty.
        if (m_jobs.empty()) {
            break;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_bBusy = true;
        lock.unlock();
        // A context with err set after a failed command is freed and replaced; when Connect fails,
        // the job gets null and the next job tries again.
        if (context == nullptr || context->err != 0) {
            if (context != nullptr) {
                redisFree(context);
            }
            context = Connect();
        }
        job(context);
        lock.lock();
        m_bBusy = false;
        m_idle.notify_all();
    }
    if (context != nullptr) {
        redisFree(context);
    }
}

void RedisReportStore::ReportScore(const std::string& playerId, const std::string& leaderboard,
                                   int64_t value) {
    // With GT the stored best only rises: a best of 500 stays 500 on a report of 300 and becomes
    // 700 on a report of 700, while a player not yet on the board is added.
    Run([playerId, leaderboard, value](redisContext* context) {
        if (context == nullptr) {
            return;
        }
        if (Failed(Command(
                context, {"ZADD", BoardKey(leaderboard), "GT", std::to_string(value), playerId}))) {
            sys::Log("game network: score for %s not kept by the server", leaderboard.c_str());
        }
    });
}

void RedisReportStore::ReportAchievement(const std::string& playerId,
                                         const std::string& achievement, double percent) {
    // The same GT rule applies per achievement, so a stored percent never falls.
    Run([playerId, achievement, percent](redisContext* context) {
        if (context == nullptr) {
            return;
        }
        if (Failed(Command(context, {"ZADD", AchievementsKey(playerId), "GT",
                                     std::to_string(percent), achievement}))) {
            sys::Log("game network: achievement %s not kept by the server", achievement.c_str());
        }
    });
}

// Any player may write these sets, so only the game's own boards and
// achievements are asked for, by name (never a whole set, which may hold
// anything of any size), and only values the game can send are kept.
void RedisReportStore::Load(const std::string& playerId, std::function<void(PlayerReports)> done) {
    Run([this, playerId, done = std::move(done)](redisContext* context) mutable {
        PlayerReports reports;
        if (context != nullptr) {
            for (int i = 0; i < kLeaderboardCount; ++i) {
                const Leaderboard board = GameLeaderboard(i);
                double value = 0.0;
                Reply score = Command(context, {"ZSCORE", BoardKey(board.id), playerId});
                // Scores that are missing, not whole, or outside the board's range are skipped,
                // and no place is asked for them.
                if (!ReadNumber(score.get(), &value) || value != std::floor(value) ||
                    value < double(board.lowest) || value > double(board.highest)) {
                    continue;
                }
                reports.scores[board.id] = static_cast<int64_t>(value);
                // The place: one more than the players strictly ahead, at
                // scores the game can send.
                Reply ahead =
                    Command(context, {"ZCOUNT", BoardKey(board.id), "(" + std::string(score->str),
                                      std::to_string(board.highest)});
                // A score of 700 with three players above 700 and at most highest gives place 4;
                // scores above highest are not counted.
                if (ahead && ahead->type == REDIS_REPLY_INTEGER && ahead->integer >= 0) {
                    reports.ranks[board.id] = ahead->integer + 1;
                }
            }
            const AchieveList list;
            std::vector<std::string> ask = {"ZMSCORE", AchievementsKey(playerId)};
            for (int row = 0; row < kAchieveRows; ++row) {
                ask.push_back(list.lists[row].achievementID);
            }
            Reply achieved = Command(context, ask);
            // The reply must hold one element per achievement asked, which is ask's size minus
            // ZMSCORE and the key, so element i matches ask[i + 2].
            if (achieved && achieved->type == REDIS_REPLY_ARRAY &&
                achieved->elements == ask.size() - 2) {
                for (size_t i = 0; i < achieved->elements; ++i) {
                    double percent = 0.0;
                    if (ReadNumber(achieved->element[i], &percent) && percent >= 0.0 &&
                        percent <= 100.0) {
                        reports.achievements[ask[i + 2]] = percent;
                    }
                }
            }
        }
        // With no connection reports stays empty, so done still runs, with no rows.
        m_queue.Post([done = std::move(done), reports = std::move(reports)]() mutable {
            done(std::move(reports));
        });
    });
}
