#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "db/Database.h"
#include "db/DatabaseObservers.h"
#include "platform/MainQueue.h"

namespace db {

// The data that in-process clients share, as a server would. Clients made on
// one MemoryServer see each other's writes, like players on one server.
class MemoryServer {
public:
    // With layoutRules the game's trees keep the server's rules
    // (DatabaseLayoutRules.h), as the game and the contract tests have it;
    // without, anything may be written, as a faulty server could hold.
    explicit MemoryServer(bool layoutRules = false);
    ~MemoryServer();
    MemoryServer(const MemoryServer&) = delete;
    MemoryServer& operator=(const MemoryServer&) = delete;

private:
    friend class MemoryDatabase;
    struct Client;

    // Runs op at the given time on the server's timer thread.
    void Schedule(std::chrono::steady_clock::time_point due, std::function<void()> op);
    void TimerLoop();
    // Tells every client's observers about a change at path. Needs mutex_.
    void NotifyLocked(const std::string& path);
    // Why writing value at path breaks the layout's rules, or "". Needs mutex_.
    std::string RefusalLocked(const std::string& path, const DbValue& value);
    // Writes value at path and tells the observers. Needs mutex_.
    void PutLocked(const std::string& path, DbValue value);

    std::mutex mutex_;
    const bool layoutRules_;
    DbValue root_;
    // Rooms and offers removed, with the Unix time in ms; never made again.
    std::map<std::string, int64_t> gone_;
    // The offer made for each room: only the first offer may name a room.
    std::map<std::string, std::string> roomOffers_;
    // Rooms ("Gaming/<key>") that had their joiner, while they stand.
    std::set<std::string> joined_;
    // Observers by the record they watch ("top/record"), so a write only
    // looks at the observers of its own record.
    std::map<std::string, std::vector<std::pair<Client*, Observer*>>> watchers_;

    std::mutex timerMutex_;
    std::condition_variable timerWake_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_;
    bool stopping_ = false;
    std::thread timer_;
};

enum class MemoryOperation { Set, Remove, Read, Transaction };

// The in-process backend: the embedded default when no server is set up, and
// the fake for tests, with knobs for latency, failures, a dropped connection
// and the interleaving of two clients.
class MemoryDatabase : public Database {
public:
    MemoryDatabase(std::shared_ptr<MemoryServer> server, MainQueue& queue);
    ~MemoryDatabase() override;

    // Operations of this client take effect (and answer) after this delay.
    void SetLatency(std::chrono::milliseconds latency);
    // The next `count` operations of that kind fail and change nothing.
    void FailNext(MemoryOperation operation, int count = 1);
    // A dropped connection: ".info/connected" reports it, operations wait and
    // events are held back until it comes back, then all arrive in order.
    void SetConnected(bool connected);
    // Runs once inside the next transaction, after it read the current value
    // and before it commits, so a test can put another client's write there.
    void SetBeforeCommit(std::function<void()> hook);

    void SetValue(const std::string& path, DbValue value, Completion done) override;
    void RemoveValue(const std::string& path) override;
    void ObserveValue(const std::string& path, SnapshotCallback callback) override;
    void ObserveChildAdded(const std::string& path, SnapshotCallback callback) override;
    void RemoveAllObservers(const std::string& path) override;
    void RunTransaction(const std::string& path, TransactionFunction update,
                        TransactionCompletion done) override;

private:
    // Runs op now, after the latency, or once connected again.
    void Submit(std::function<void()> op);
    // Counts down an injected failure; needs the server's mutex.
    bool ConsumeFailureLocked(MemoryOperation operation);
    void AddObserver(const std::string& path, bool childAdded, SnapshotCallback callback);
    void Read(const std::string& path, bool page, const std::string& after, int limit,
              PageCallback done) override;
    void Transact(const std::string& path, const TransactionFunction& update,
                  const TransactionCompletion& done);

    std::shared_ptr<MemoryServer> server_;
    std::shared_ptr<MemoryServer::Client> client_;
};

}  // namespace db
