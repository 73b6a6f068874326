/*
 * An in-process database server that several MemoryDatabase clients share, each client with its
 * own main queue, latency, injected failures, connection state and a hook that runs before a
 * transaction commits. A client operation is first checked, then handed to Submit. Submit holds it
 * while disconnected, runs it at once when there is no latency, or schedules it on the server's
 * timer thread. The operation locks the server mutex, asks RefusalLocked, writes through
 * PutLocked, and PutLocked notifies the observers of the written record. Results and events reach
 * callers through the client's queue, or are held until reconnection. The server mutex guards the
 * tree, the watcher lists, and the bookkeeping of gone records, joined rooms and offers.
 */
#include "db/MemoryDatabase.h"

#include <algorithm>

#include "db/DatabaseLayoutRules.h"
#include "engine/system/Clock.h"

namespace db {
namespace {

// A transaction whose value changes between its read and its commit is retried. After this many
// tries it fails.
constexpr int kTransactionAttempts = 25;

}  // namespace

// Shared by the MemoryDatabase and by its scheduled closures, so a delayed closure can still find
// the client marked closed after the database is destroyed.
struct MemoryServer::Client {
    MainQueue* queue = nullptr;
    // Held while a delayed operation runs, and by the destructor, so none
    // runs once the client is gone.
    std::mutex running;
    // Everything below is guarded by the server's mutex.
    std::vector<std::unique_ptr<Observer>> observers;
    std::chrono::milliseconds latency{0};
    // How many upcoming operations of each kind fail; each operation uses up one.
    std::map<MemoryOperation, int> failures;
    bool connected = true;
    bool closed = false;
    // Operations submitted while disconnected, and results produced while disconnected. Both are
    // replayed in order on reconnection.
    std::vector<std::function<void()>> heldOps;
    std::vector<std::function<void()>> heldDeliveries;
    // Taken by the next transaction attempt, so it runs once, between that attempt's read and its
    // update.
    std::function<void()> beforeCommit;

    // Requires the server mutex, because connected and heldDeliveries are guarded by it.
    void DeliverLocked(std::function<void()> delivery) {
        if (connected) {
            queue->Post(std::move(delivery));
        } else {
            heldDeliveries.push_back(std::move(delivery));
        }
    }
    void DeliverLocked(const Observer& observer, std::vector<DbSnapshot> events) {
        for (std::function<void()>& delivery : observer.Bind(std::move(events))) {
            DeliverLocked(std::move(delivery));
        }
    }
};

MemoryServer::MemoryServer(bool layoutRules)
    : layoutRules_(layoutRules), timer_([this] { TimerLoop(); }) {}

MemoryServer::~MemoryServer() {
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        // stopping_ is set under timerMutex_, so TimerLoop cannot check it and then wait past the
        // notify. join waits for a running operation to end.
        stopping_ = true;
    }
    timerWake_.notify_all();
    timer_.join();
}

void MemoryServer::Schedule(std::chrono::steady_clock::time_point due, std::function<void()> op) {
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        timers_.emplace(due, std::move(op));
    }
    timerWake_.notify_all();
}

void MemoryServer::TimerLoop() {
    std::unique_lock<std::mutex> lock(timerMutex_);
    while (!stopping_) {
        if (timers_.empty()) {
            timerWake_.wait(lock);
            continue;
        }
        auto first = timers_.begin();
        // Sleeps until the earliest entry is due. It loops again because a new, earlier timer or a
        // spurious wake may end the wait first.
        if (first->first > std::chrono::steady_clock::now()) {
            timerWake_.wait_until(lock, first->first);
            continue;
        }
        // The operation is moved out and the lock released before it runs, so Schedule can add
        // timers meanwhile.
        std::function<void()> op = std::move(first->second);
        timers_.erase(first);
        lock.unlock();
        op();
        lock.lock();
    }
}

namespace {

// The record a path lies in: its first two keys.
std::string RecordOf(const std::string& path) {
    // "Gaming/r/ToCreator/0" gives "Gaming/r". A path of one or two keys gives itself, since
    // substr with npos keeps the rest.
    size_t first = path.find('/');
    size_t second = first == std::string::npos ? first : path.find('/', first + 1);
    return path.substr(0, second);
}

int64_t UnixMs() {
    // Converts the engine clock's seconds, shifted by kAbsoluteTimeEpochOffset, to Unix
    // milliseconds.
    return int64_t((sys::AbsoluteTime() + sys::kAbsoluteTimeEpochOffset) * 1000.0);
}

}  // namespace

std::string MemoryServer::RefusalLocked(const std::string& path, const DbValue& value) {
    if (!layoutRules_) {
        return "";
    }
    std::string tooLong = TextRefusal(value);
    std::vector<std::string> keys;
    // Text length is checked for any path. A path above record depth, such as a whole tree, gets
    // no layout check.
    if (!tooLong.empty() || !SplitPath(path, &keys) || keys.size() < kRecordDepth) {
        return tooLong;
    }
    const std::string record = JoinPath(keys, 0, kRecordDepth);
    const DbValue& before = root_.At(record);
    // after is the record with this write applied, so the rules compare whole records. A write at
    // "Waiting/k" puts at relative "" and replaces the record.
    DbValue after = before;
    after.Put(JoinPath(keys, kRecordDepth), value);
    const int64_t now = UnixMs();
    auto gone = gone_.find(record);
    // A gone mark older than kGoneRecordMs is dropped when the record is next written.
    if (gone != gone_.end() && now - gone->second > kGoneRecordMs) {
        gone_.erase(gone);
        gone = gone_.end();
    }
    std::string why = LayoutRefusal(keys[0], keys[1], before, after, keys.size() == kRecordDepth,
                                    gone != gone_.end(), now);
    // roomOffers_ maps a room name to the offer key that named it. A new offer under another key
    // for the same room is refused; the same key passes.
    if (why.empty() && keys[0] == "Waiting" && before.IsNull() && !after.IsNull()) {
        auto named = roomOffers_.find(after.At("room").AsString());
        if (named != roomOffers_.end() && named->second != keys[1]) {
            why = "refused: the room has its offer";
        }
    }
    // joined_ keeps a room's first join, so a second claim is refused.
    if (why.empty() && joined_.count(record) && JoinsRoom(keys[0], before, after)) {
        why = "refused: the room has its opponent";
    }
    return why;
}

void MemoryServer::PutLocked(const std::string& path, DbValue value) {
    const std::string record = RecordOf(path);
    // existed and claimed are read before the write, so the checks below compare the record's
    // state before and after.
    const bool existed = !root_.At(record).IsNull();
    const bool room = layoutRules_ && record.rfind("Gaming/", 0) == 0;
    const bool claimed = room && !root_.At(record).At(kFirstJoinPath).IsNull();
    root_.Put(path, std::move(value));
    // A room or offer that existed and is now null is marked gone with the current time, and its
    // join mark is dropped.
    if (layoutRules_ && existed && root_.At(record).IsNull() &&
        (record.rfind("Gaming/", 0) == 0 || record.rfind("Waiting/", 0) == 0)) {
        gone_[record] = UnixMs();
        joined_.erase(record);
    }
    // Only a room that existed without ToCreator/0 and has it now is marked joined. A room created
    // together with that message in one write is not.
    if (room && existed && !claimed && !root_.At(record).At(kFirstJoinPath).IsNull()) {
        joined_.insert(record);
    }
    // A newly created offer registers its room name under its own key.
    if (layoutRules_ && !existed && !root_.At(record).IsNull() &&
        record.rfind("Waiting/", 0) == 0) {
        roomOffers_[root_.At(record).At("room").AsString()] = LastKey(record);
    }
    NotifyLocked(path);
}

void MemoryServer::NotifyLocked(const std::string& path) {
    // Watchers are indexed by record, so only observers of the written record are visited.
    // PathsOverlap then keeps those above or below the path.
    auto it = watchers_.find(RecordOf(path));
    if (it == watchers_.end()) {
        return;
    }
    for (auto [client, observer] : it->second) {
        if (PathsOverlap(observer->path, path)) {
            client->DeliverLocked(*observer, observer->Advance(root_.At(observer->path), path));
        }
    }
}

MemoryDatabase::MemoryDatabase(std::shared_ptr<MemoryServer> server, MainQueue& queue)
    : server_(std::move(server)), client_(std::make_shared<MemoryServer::Client>()) {
    client_->queue = &queue;
}

MemoryDatabase::~MemoryDatabase() {
    // running is taken before the server mutex, the same order as the scheduled closure, so a
    // delayed operation in progress finishes first and later ones see closed.
    std::lock_guard<std::mutex> running(client_->running);
    std::lock_guard<std::mutex> lock(server_->mutex_);
    client_->closed = true;
    for (std::unique_ptr<Observer>& observer : client_->observers) {
        observer->alive->store(false);
    }
    for (auto& [record, watchers] : server_->watchers_) {
        // Removing the watcher entries stops NotifyLocked from reaching this client's observers.
        std::erase_if(watchers,
                      [&](const auto& watcher) { return watcher.first == client_.get(); });
    }
}

void MemoryDatabase::SetLatency(std::chrono::milliseconds latency) {
    std::lock_guard<std::mutex> lock(server_->mutex_);
    client_->latency = latency;
}

void MemoryDatabase::FailNext(MemoryOperation operation, int count) {
    std::lock_guard<std::mutex> lock(server_->mutex_);
    client_->failures[operation] += count;
}

void MemoryDatabase::SetBeforeCommit(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(server_->mutex_);
    client_->beforeCommit = std::move(hook);
}

void MemoryDatabase::SetConnected(bool connected) {
    std::vector<std::function<void()>> ops;
    {
        std::lock_guard<std::mutex> lock(server_->mutex_);
        if (client_->connected == connected) {
            return;
        }
        client_->connected = connected;
        for (std::unique_ptr<Observer>& observer : client_->observers) {
            if (observer->path == kConnectedPath) {
                // Connection observers are posted directly, not through DeliverLocked, so the
                // disconnect event itself is not held back.
                observer->Post(*client_->queue, observer->Advance(DbValue::Integer(connected)));
            }
        }
        if (!connected) {
            return;
        }
        // On reconnection, held deliveries go out first. Held operations are resubmitted after the
        // lock is released, because Submit takes the server mutex.
        for (std::function<void()>& delivery : client_->heldDeliveries) {
            client_->queue->Post(std::move(delivery));
        }
        client_->heldDeliveries.clear();
        ops.swap(client_->heldOps);
    }
    for (std::function<void()>& op : ops) {
        Submit(std::move(op));
    }
}

void MemoryDatabase::Submit(std::function<void()> op) {
    std::chrono::milliseconds latency;
    {
        std::lock_guard<std::mutex> lock(server_->mutex_);
        if (!client_->connected) {
            client_->heldOps.push_back(std::move(op));
            return;
        }
        latency = client_->latency;
    }
    // With no latency the operation runs at once on the caller's thread.
    if (latency.count() <= 0) {
        op();
        return;
    }
    server_->Schedule(std::chrono::steady_clock::now() + latency,
                      [client = client_, server = server_, op = std::move(op)] {
                          // running stays held while op runs, so the destructor waits for it;
                          // closed is read under the server mutex.
                          std::lock_guard<std::mutex> running(client->running);
                          {
                              std::lock_guard<std::mutex> lock(server->mutex_);
                              if (client->closed) {
                                  return;
                              }
                          }
                          op();
                      });
}

bool MemoryDatabase::ConsumeFailureLocked(MemoryOperation operation) {
    // operator[] creates a zero count the first time an operation kind is checked.
    int& left = client_->failures[operation];
    if (left <= 0) {
        return false;
    }
    --left;
    return true;
}

void MemoryDatabase::SetValue(const std::string& path, DbValue value, Completion done) {
    std::vector<std::string> keys;
    std::string problem = CheckPath(path, Access::Write, &keys);
    if (problem.empty() && !HasValidKeys(value)) {
        problem = "invalid key in value";
    }
    // Path and key errors are posted straight to the queue, even while disconnected, without going
    // through Submit.
    if (!problem.empty()) {
        if (done) {
            client_->queue->Post([done, problem] { done(DatabaseError{problem}); });
        }
        return;
    }
    std::string normal = JoinPath(keys);
    Submit([this, normal, value = std::move(value), done = std::move(done)]() mutable {
        std::lock_guard<std::mutex> lock(server_->mutex_);
        // An injected failure is used up before the refusal check, so it counts whether or not the
        // write would be refused.
        if (ConsumeFailureLocked(MemoryOperation::Set)) {
            if (done) {
                client_->DeliverLocked([done] { done(DatabaseError{"injected failure"}); });
            }
            return;
        }
        std::string refusal = server_->RefusalLocked(normal, value);
        if (!refusal.empty()) {
            if (done) {
                client_->DeliverLocked([done, refusal] { done(DatabaseError{refusal}); });
            }
            return;
        }
        server_->PutLocked(normal, std::move(value));
        if (done) {
            client_->DeliverLocked([done] { done(std::nullopt); });
        }
    });
}

void MemoryDatabase::RemoveValue(const std::string& path) {
    std::vector<std::string> keys;
    if (!CheckPath(path, Access::Write, &keys).empty()) {
        return;
    }
    std::string normal = JoinPath(keys);
    Submit([this, normal] {
        std::lock_guard<std::mutex> lock(server_->mutex_);
        // A removal reports nothing, so a failure or refusal leaves the value in place silently.
        if (ConsumeFailureLocked(MemoryOperation::Remove) ||
            !server_->RefusalLocked(normal, DbValue()).empty()) {
            return;
        }
        server_->PutLocked(normal, DbValue());
    });
}

void MemoryDatabase::AddObserver(const std::string& path, bool childAdded,
                                 SnapshotCallback callback) {
    std::vector<std::string> keys;
    if (!CheckPath(path, Access::Observe, &keys).empty() || !callback) {
        return;
    }
    // The connection path gets the connection state as integer 0 or 1 and is never a child-added
    // observer. It is not put in watchers_; SetConnected updates it.
    bool connectedState = path == kConnectedPath;
    auto observer = std::make_unique<Observer>();
    observer->path = connectedState ? std::string(kConnectedPath) : JoinPath(keys);
    observer->childAdded = childAdded && !connectedState;
    observer->callback = std::make_shared<const SnapshotCallback>(std::move(callback));
    std::lock_guard<std::mutex> lock(server_->mutex_);
    if (connectedState) {
        observer->Post(*client_->queue, observer->Advance(DbValue::Integer(client_->connected)));
    } else {
        // The first Advance delivers the current value, or every present child, and registration
        // follows under the same lock, so no write falls between them.
        client_->DeliverLocked(*observer, observer->Advance(server_->root_.At(observer->path)));
        server_->watchers_[RecordOf(observer->path)].push_back({client_.get(), observer.get()});
    }
    client_->observers.push_back(std::move(observer));
}

void MemoryDatabase::ObserveValue(const std::string& path, SnapshotCallback callback) {
    AddObserver(path, false, std::move(callback));
}

void MemoryDatabase::ObserveChildAdded(const std::string& path, SnapshotCallback callback) {
    AddObserver(path, true, std::move(callback));
}

void MemoryDatabase::RemoveAllObservers(const std::string& path) {
    std::vector<std::string> keys;
    if (!CheckPath(path, Access::Observe, &keys).empty()) {
        return;
    }
    // An empty key list is taken to be the connection path.
    std::string normal = keys.empty() ? std::string(kConnectedPath) : JoinPath(keys);
    std::lock_guard<std::mutex> lock(server_->mutex_);
    std::erase_if(client_->observers, [&](const std::unique_ptr<Observer>& observer) {
        if (observer->path != normal) {
            return false;
        }
        observer->alive->store(false);
        std::erase(server_->watchers_[RecordOf(normal)],
                   std::make_pair(client_.get(), observer.get()));
        return true;
    });
}

void MemoryDatabase::Read(const std::string& path, bool page, const std::string& after, int limit,
                          PageCallback done) {
    std::vector<std::string> keys;
    std::string problem = CheckRead(path, page, after, &keys);
    if (problem.empty() && keys.size() == 1 && keys[0] == "Profiles") {
        // Copies are found by their name only, never listed.
        problem = "refused: profiles are not listed";
    }
    if (!problem.empty()) {
        client_->queue->Post(
            [done, problem] { done(DatabaseError{problem}, DbSnapshot{}, std::nullopt); });
        return;
    }
    if (keys.size() == 1) {
        // A listing of a whole tree is capped at kMaxListPage per page.
        limit = std::min(limit, kMaxListPage);
    }
    std::string normal = JoinPath(keys);
    Submit([this, normal, after, limit, done = std::move(done)] {
        std::lock_guard<std::mutex> lock(server_->mutex_);
        if (ConsumeFailureLocked(MemoryOperation::Read)) {
            client_->DeliverLocked(
                [done] { done(DatabaseError{"injected failure"}, DbSnapshot{}, std::nullopt); });
            return;
        }
        std::optional<std::string> next;
        DbValue value = ChildrenAfter(server_->root_.At(normal), after, limit, &next);
        client_->DeliverLocked([done, snapshot = DbSnapshot{LastKey(normal), std::move(value)},
                                next] { done(std::nullopt, snapshot, next); });
    });
}

void MemoryDatabase::RunTransaction(const std::string& path, TransactionFunction update,
                                    TransactionCompletion done) {
    std::vector<std::string> keys;
    std::string problem = CheckPath(path, Access::Write, &keys);
    if (!problem.empty()) {
        client_->queue->Post(
            [done, problem] { done(DatabaseError{problem}, false, DbSnapshot{}); });
        return;
    }
    Submit([this, normal = JoinPath(keys), update = std::move(update), done = std::move(done)] {
        Transact(normal, update, done);
    });
}

void MemoryDatabase::Transact(const std::string& path, const TransactionFunction& update,
                              const TransactionCompletion& done) {
    std::string key = LastKey(path);
    // Each attempt reads under the lock, runs the hook and update outside it, then locks again and
    // commits only if the value is unchanged.
    for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
        DbValue current;
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(server_->mutex_);
            if (ConsumeFailureLocked(MemoryOperation::Transaction)) {
                client_->DeliverLocked(
                    [done] { done(DatabaseError{"injected failure"}, false, DbSnapshot{}); });
                return;
            }
            current = server_->root_.At(path);
            // Swapping the hook out makes it run once, on the first attempt.
            hook.swap(client_->beforeCommit);
        }
        if (hook) {
            hook();
        }
        TransactionResult result = update(current);
        std::lock_guard<std::mutex> lock(server_->mutex_);
        if (server_->root_.At(path) != current) {
            continue;  // someone wrote in between: run the function again
        }
        // An aborted update reports committed false, together with the value it saw.
        if (result.abort) {
            client_->DeliverLocked([done, snapshot = DbSnapshot{key, current}] {
                done(std::nullopt, false, snapshot);
            });
            return;
        }
        if (!HasValidKeys(result.value)) {
            client_->DeliverLocked(
                [done] { done(DatabaseError{"invalid key in value"}, false, DbSnapshot{}); });
            return;
        }
        // The layout rules are checked against the tree as it stands at commit, under the same
        // lock as the write.
        std::string refusal = server_->RefusalLocked(path, result.value);
        if (!refusal.empty()) {
            client_->DeliverLocked(
                [done, refusal] { done(DatabaseError{refusal}, false, DbSnapshot{}); });
            return;
        }
        server_->PutLocked(path, result.value);
        client_->DeliverLocked([done, snapshot = DbSnapshot{key, result.value}] {
            done(std::nullopt, true, snapshot);
        });
        return;
    }
    // Reached only after every attempt met a conflicting write.
    std::lock_guard<std::mutex> lock(server_->mutex_);
    client_->DeliverLocked([done] {
        done(DatabaseError{"transaction gave up after repeated conflicts"}, false, DbSnapshot{});
    });
}

}  // namespace db
