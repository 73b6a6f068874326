#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/RedisSlots.h"
#include "platform/MainQueue.h"

namespace db {

struct RedisSettings {
    // One server; a cluster found through any of `nodes`; or the primary
    // that the sentinels at `nodes` name `primaryName`.
    enum class Topology { Single, Cluster, Sentinel };
    Topology topology = Topology::Single;
    std::string host = "127.0.0.1";
    int port = 6379;
    std::vector<redis::NodeAddress> nodes;
    std::string primaryName;
    // Never logged.
    std::string password;
    // Every key of this game starts with it, so one server can hold others.
    std::string keyPrefix = "vk";
    // Trees outside the layout accept any value. For tests only; it counts
    // when this client is the one that loads the server functions.
    bool openLayout = false;
    double reconnectMinSeconds = 0.05;
    double reconnectMaxSeconds = 5.0;
    double timeoutSeconds = 5.0;
};

// The Redis backend. One worker thread owns the client's connections, two per
// server it uses (one for commands, one for the record channels it observes
// there), and posts every callback to the main queue. On a cluster each key
// goes to the primary that owns its slot, following MOVED and ASK; under
// Sentinel the client asks the sentinels for the primary whenever it
// reconnects. Writes that were not answered are sent again after a
// reconnect; a transaction caught by a lost connection fails.
class RedisDatabase : public Database {
public:
    RedisDatabase(RedisSettings settings, MainQueue& queue);
    ~RedisDatabase() override;

    void SetValue(const std::string& path, DbValue value, Completion done) override;
    void RemoveValue(const std::string& path) override;
    void ObserveValue(const std::string& path, SnapshotCallback callback) override;
    void ObserveChildAdded(const std::string& path, SnapshotCallback callback) override;
    void RemoveAllObservers(const std::string& path) override;
    void RunTransaction(const std::string& path, TransactionFunction update,
                        TransactionCompletion done) override;

    struct Request;
    class Worker;

protected:
    int64_t KeyClockMs() override;

private:
    void AddObserver(const std::string& path, bool childAdded, SnapshotCallback callback);
    void Read(const std::string& path, bool page, const std::string& after, int limit,
              PageCallback done) override;

    MainQueue& queue_;
    // Cleared on destruction: nothing queued runs after the client is gone.
    std::shared_ptr<std::atomic<bool>> alive_;
    // Main thread only: the live flags of each observed path's observers.
    std::map<std::string, std::vector<std::shared_ptr<std::atomic<bool>>>> observed_;
    // The server's Unix time in ms less the machine's time since boot, as
    // the worker last asked it; kNoServerClock until then.
    std::atomic<int64_t> serverClockMs_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace db
