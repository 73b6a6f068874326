#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "services/GameNetworkReports.h"

class MainQueue;
struct redisContext;

// Reports kept on the online server in sorted sets, shared by every player
// of that server: one set per leaderboard (member: player id, score: the
// best value) and one per player for the achievements (member: achievement,
// score: percent). The views read the game's own boards and achievements by
// name. Keys start with "vk:gn:". A worker thread owns the connection, so the
// main thread never waits for the server; answers come through the main
// queue.
// A report that cannot be sent is logged and dropped, as on any network.
class RedisReportStore final : public ReportStore {
public:
    RedisReportStore(std::string host, int port, std::string password, MainQueue& queue);
    ~RedisReportStore() override;
    RedisReportStore(const RedisReportStore&) = delete;
    RedisReportStore& operator=(const RedisReportStore&) = delete;

    // Connects (or asks the open connection) and says what the server made
    // of it.
    void CheckAccess(std::function<void(ReportAccess)> done) override;
    void ReportScore(const std::string& playerId, const std::string& leaderboard,
                     int64_t value) override;
    void ReportAchievement(const std::string& playerId, const std::string& achievement,
                           double percent) override;
    // Rows of the views; a server that cannot be reached gives none.
    void Load(const std::string& playerId, std::function<void(PlayerReports)> done) override;

    // Waits until every job sent so far has run (tests).
    void Flush();

private:
    using Job = std::function<void(redisContext* context)>;
    void Run(Job job);
    void Worker();
    // Null when the server cannot be reached or refuses the password; the
    // reason is left in m_connectFailure.
    redisContext* Connect();

    std::string m_host;
    int m_port;
    std::string m_password;
    MainQueue& m_queue;
    // The worker's alone.
    ReportAccess m_connectFailure = ReportAccess::Unreachable;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::thread m_thread;
};
