#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "platform/MainQueue.h"

namespace db {

struct RedisSettings {
    std::string host = "127.0.0.1";
    int port = 6379;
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

// The Redis backend. One worker thread owns the client's two connections (one
// for commands, one for the record channels it observes) and posts every
// callback to the main queue. Writes that were not answered are sent again
// after a reconnect; a transaction caught by a lost connection fails.
class RedisDatabase : public Database {
public:
    RedisDatabase(RedisSettings settings, MainQueue& queue);
    ~RedisDatabase() override;

    void SetValue(const std::string& path, DbValue value, Completion done) override;
    void RemoveValue(const std::string& path) override;
    void ObserveValue(const std::string& path, SnapshotCallback callback) override;
    void ObserveChildAdded(const std::string& path, SnapshotCallback callback) override;
    void RemoveAllObservers(const std::string& path) override;
    void ReadOnce(const std::string& path, ReadCallback done) override;
    void ReadFirstByKey(const std::string& path, int limit, ReadCallback done) override;
    void RunTransaction(const std::string& path, TransactionFunction update,
                        TransactionCompletion done) override;

    struct Request;
    class Worker;

private:
    void AddObserver(const std::string& path, bool childAdded, SnapshotCallback callback);
    void Read(const std::string& path, int limit, ReadCallback done);

    MainQueue& queue_;
    // Cleared on destruction: nothing queued runs after the client is gone.
    std::shared_ptr<std::atomic<bool>> alive_;
    // Main thread only: the live flags of each observed path's observers.
    std::map<std::string, std::vector<std::shared_ptr<std::atomic<bool>>>> observed_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace db
