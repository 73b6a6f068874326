/*
 * Implements the game database over Redis with one background worker thread that owns two
 * connections, one for commands and one for sharded pub/sub. The public calls check the path on
 * the calling thread and queue a Request. The worker drains that queue in order: it pipelines runs
 * of writes, runs reads and compare-and-set transactions through server functions called with
 * FCALL, and keeps local copies of observed records current by subscribing first and reading
 * second. Every callback and log line goes back through the MainQueue, and a shared alive flag
 * drops those still queued once the database is destroyed. After a lost connection the worker
 * reconnects with doubling backoff, resyncs the observed records and resends requests that were
 * not finished.
 */
#include "platform/RedisDatabase.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/system/Log.h"
#include "platform/DatabaseObservers.h"
#include "platform/RedisRecordCodec.h"
#include "platform/RedisScripts.h"

namespace db {
namespace {

// The most compare-and-set rounds a transaction gets before it reports giving up.
constexpr int kTransactionAttempts = 25;

struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ContextDeleter {
    void operator()(redisContext* context) const { redisFree(context); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;

// Returns the bytes of string, status and error replies, and an empty view for anything else, null
// included, so callers can read text without checking the reply type first.
std::string_view Text(const redisReply* reply) {
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
                     reply->type == REDIS_REPLY_ERROR)
               ? std::string_view(reply->str, reply->len)
               : std::string_view();
}

// A null reply, as from a dropped connection, also counts as an error.
bool IsError(const redisReply* reply) {
    return !reply || reply->type == REDIS_REPLY_ERROR;
}

// Field/value pairs of an array reply, from element `first` on.
std::vector<redis::Leaf> Pairs(const redisReply* reply, size_t first) {
    std::vector<redis::Leaf> leaves;
    if (!reply || reply->type != REDIS_REPLY_ARRAY) {
        return leaves;
    }
    // A trailing odd element is ignored. For example, 5 elements read from 0 give the pairs (0,1)
    // and (2,3).
    for (size_t i = first; i + 1 < reply->elements; i += 2) {
        leaves.emplace_back(Text(reply->element[i]), Text(reply->element[i + 1]));
    }
    return leaves;
}

int64_t Integer(const redisReply* reply) {
    if (!reply) {
        return 0;
    }
    if (reply->type == REDIS_REPLY_INTEGER) {
        return reply->integer;
    }
    // Any other reply is parsed as decimal text; empty or non-numeric text gives 0.
    return std::atoll(std::string(Text(reply)).c_str());
}

timeval Timeout(double seconds) {
    timeval tv;
    tv.tv_sec = time_t(seconds);
    // For example, 2.5 seconds becomes 2 s and 500000 µs.
    tv.tv_usec = suseconds_t((seconds - double(tv.tv_sec)) * 1e6);
    return tv;
}

// A command's arguments as the hiredis calls take them, binary-safe.
struct CommandArgs {
    // These point into the caller's strings, which must outlive this object. Lengths are passed
    // separately, so arguments may contain NUL bytes.
    std::vector<const char*> argv;
    std::vector<size_t> lengths;

    explicit CommandArgs(const std::vector<std::string>& args) {
        for (const std::string& arg : args) {
            argv.push_back(arg.data());
            lengths.push_back(arg.size());
        }
    }
    int count() const { return int(argv.size()); }
};

}  // namespace

// One queued operation, of which only the fields of its kind are used: value and done for Set,
// limit and read for Read, update and transacted for Transaction, observer for Observe, and keys
// alone for Unobserve.
struct RedisDatabase::Request {
    enum class Kind { Set, Read, Transaction, Observe, Unobserve };
    Kind kind = Kind::Set;
    std::vector<std::string> keys;  // the checked path
    DbValue value;
    int limit = -1;
    Completion done;
    ReadCallback read;
    TransactionFunction update;
    TransactionCompletion transacted;
    std::unique_ptr<Observer> observer;
};

class RedisDatabase::Worker {
public:
    Worker(RedisSettings settings, MainQueue& queue, std::shared_ptr<std::atomic<bool>> alive)
        : settings_(std::move(settings)), queue_(queue), alive_(std::move(alive)) {
        // A non-blocking eventfd lets other threads interrupt the worker's poll, and the worker
        // drains it after each wait.
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // The thread starts in the constructor body, after every member, the mutex and queue
        // included, has been constructed.
        thread_ = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // stopping_ is set under the mutex before the wake-up, so the worker leaves its wait
            // and ends its loop. join then waits for Run's last send of the queued requests.
            stopping_ = true;
        }
        Wake();
        thread_.join();
        close(wake_);
    }

    void Submit(Request request) {
        bool wasEmpty;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wasEmpty = requests_.empty();
            requests_.push_back(std::move(request));
        }
        // The worker takes the whole queue at once: one wake-up per batch.
        if (wasEmpty) {
            Wake();
        }
    }

private:
    // The worker's copy of one observed record. It holds the whole tree, the version it was last
    // read or changed at, whether a snapshot has arrived since the last subscribe, and the
    // observers reading it. records_ keys these by record key.
    struct Record {
        std::string path;  // "top/record"
        DbValue tree;
        int64_t version = 0;
        bool synced = false;
        std::vector<Observer*> observers;
    };

    // --- plumbing -------------------------------------------------------

    void Wake() {
        uint64_t one = 1;
        // A failed write can only mean the counter is full, and the fd is then readable anyway, so
        // the result is not needed.
        ssize_t written = write(wake_, &one, sizeof one);
        (void)written;
    }

    bool Stopping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    }

    void Post(std::function<void()> callback) {
        // Each callback carries the shared alive flag, which is checked on the main thread when
        // the callback runs, so results finishing after the RedisDatabase is gone are discarded.
        queue_.Post([alive = alive_, callback = std::move(callback)] {
            if (alive->load()) {
                callback();
            }
        });
    }

    // The platform log belongs to the main thread.
    void Log(std::string line) {
        queue_.Post([line = std::move(line)] { sys::Log("%s", line.c_str()); });
    }

    std::string Address() const {
        return "redis://" + settings_.host + ":" + std::to_string(settings_.port);
    }

    // Waits for a wake-up, the subscription socket, or the time-out.
    void WaitForWork(double seconds) {
        pollfd fds[2] = {{wake_, POLLIN, 0}, {sub_ ? sub_->fd : -1, POLLIN, 0}};
        // Without a subscription connection only the wake-up fd is polled. The poll result is not
        // examined, because the caller checks the queue and the socket again afterwards.
        poll(fds, sub_ ? 2 : 1, int(seconds * 1000));
        uint64_t count;
        // Draining the counter lets the next poll block again; since the fd is non-blocking, the
        // loop ends once it is empty.
        while (read(wake_, &count, sizeof count) > 0) {
        }
    }

    Reply Command(redisContext* context, const std::vector<std::string>& args) {
        CommandArgs a(args);
        return Reply(static_cast<redisReply*>(
            redisCommandArgv(context, a.count(), a.argv.data(), a.lengths.data())));
    }

    void Append(redisContext* context, const std::vector<std::string>& args) {
        CommandArgs a(args);
        // This only buffers the command. NextReply later collects the replies in the same order,
        // which is how runs of writes and reads are pipelined.
        redisAppendCommandArgv(context, a.count(), a.argv.data(), a.lengths.data());
    }

    // Null when the connection failed.
    Reply NextReply(redisContext* context) {
        void* reply = nullptr;
        if (redisGetReply(context, &reply) != REDIS_OK) {
            return nullptr;
        }
        return Reply(static_cast<redisReply*>(reply));
    }

    // --- connection -----------------------------------------------------

    Context Open() {
        timeval timeout = Timeout(settings_.timeoutSeconds);
        Context context(redisConnectWithTimeout(settings_.host.c_str(), settings_.port, timeout));
        if (!context || context->err) {
            // The error text is kept for the "not connected" log line.
            lastError_ = context ? context->errstr : "out of memory";
            return nullptr;
        }
        // The same time-out applies to every later command on this connection, so a silent server
        // makes commands fail instead of hanging.
        redisSetTimeout(context.get(), timeout);
        if (!settings_.password.empty()) {
            Reply reply = Command(context.get(), {"AUTH", settings_.password});
            if (IsError(reply.get())) {
                lastError_ = "authentication failed";
                return nullptr;
            }
        }
        return context;
    }

    // Makes sure the server runs our functions, loading them if it may.
    bool EnsureLibrary() {
        Reply reply = Command(cmd_.get(), {"FCALL", "vk_version", "0"});
        std::string_view have = Text(reply.get());
        // Only the first word of the version reply is compared, so "3 abc" counts as "3". An error
        // reply or any other version leads to loading the library.
        if (!IsError(reply.get()) && have.substr(0, have.find(' ')) == redis::kLibraryVersion) {
            return true;
        }
        reply = Command(cmd_.get(), {"FUNCTION", "LOAD", "REPLACE",
                                     redis::LibrarySource(settings_.openLayout)});
        if (IsError(reply.get())) {
            // A NOAUTH prefix tells a missing password apart from other refusals in the log.
            lastError_ = Text(reply.get()).substr(0, 6) == "NOAUTH"
                             ? "the server wants a password"
                             : "the server lacks the game's functions and refused to load them";
            return false;
        }
        return true;
    }

    bool Connect() {
        cmd_ = Open();
        // The subscription connection is opened only after the command one succeeds. Any failure
        // drops both, so a set cmd_ means both connections are usable.
        sub_ = cmd_ ? Open() : nullptr;
        if (!cmd_ || !sub_ || !EnsureLibrary()) {
            cmd_.reset();
            sub_.reset();
            return false;
        }
        std::vector<std::string> all;
        // After a reconnect every known record is marked unsynced and subscribed and read afresh,
        // so events are not applied to trees read before the break.
        for (auto& [key, record] : records_) {
            record.synced = false;
            all.push_back(key);
        }
        if (!Sync(all)) {
            cmd_.reset();
            sub_.reset();
            return false;
        }
        return true;
    }

    void Disconnect() {
        cmd_.reset();
        sub_.reset();
        for (auto& [key, record] : records_) {
            record.synced = false;
        }
        lastError_ = "connection lost";
    }

    void ReportConnected(bool connected) {
        // Repeated reports of the same state are suppressed, so a run of failed retries logs and
        // notifies only once. The first report is made regardless.
        if (reported_ && connected_ == connected) {
            return;
        }
        reported_ = true;
        connected_ = connected;
        for (std::unique_ptr<Observer>& observer : observers_) {
            if (observer->path == kConnectedPath) {
                // Connection-state observers receive 1 or 0.
                observer->Post(queue_, observer->Advance(DbValue::Integer(connected)));
            }
        }
        if (connected) {
            Log("database: connected to " + Address());
        } else {
            Log("database: not connected to " + Address() + " (" + lastError_ + "); retrying");
        }
    }

    void Run() {
        // The wait between failed attempts doubles up to the maximum; with a 1 s minimum and a 30
        // s maximum it runs 1, 2, 4, 8, 16, 30, 30 seconds, and it goes back to the minimum after
        // a connect.
        double backoff = settings_.reconnectMinSeconds;
        while (!Stopping()) {
            if (!cmd_) {
                // While disconnected, only observer requests are handled; everything else stays
                // queued in order. A new request ends the backoff wait early, yet the backoff
                // still doubles.
                HandleLocalRequests();
                if (!Connect()) {
                    ReportConnected(false);
                    WaitForWork(backoff);
                    backoff = std::min(backoff * 2, settings_.reconnectMaxSeconds);
                    continue;
                }
                backoff = settings_.reconnectMinSeconds;
                ReportConnected(true);
            }
            // A failure in either step drops both connections and marks every record unsynced, and
            // the next loop reconnects.
            if (!PumpEvents() || !HandleRequests()) {
                Disconnect();
                ReportConnected(false);
                continue;
            }
            bool idle;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                idle = requests_.empty();
            }
            // An idle worker waits at most a second; a wake-up or data on the subscription socket
            // ends the wait sooner.
            if (idle) {
                WaitForWork(1.0);
            }
        }
        // What was asked for before the client closed (a player leaving a
        // room as the game quits) still goes out, if the server is there;
        // its answers go nowhere.
        if (cmd_) {
            HandleRequests();
        }
    }

    // --- events ---------------------------------------------------------

    // Handles one message of the subscription connection.
    void OnPush(const redisReply* reply) {
        // Sharded pub/sub pushes arrive as arrays of kind, channel and payload, and anything
        // shorter is ignored.
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 3) {
            return;
        }
        std::string_view kind = Text(reply->element[0]);
        std::string channel(Text(reply->element[1]));
        if (kind == "ssubscribe") {
            // Sync counts these confirmations to know when every subscription is in place. The
            // channel name is the record key.
            confirmed_.push_back(channel);
        } else if (kind == "smessage") {
            OnEvent(channel, Text(reply->element[2]));
        }
    }

    void OnEvent(const std::string& channel, std::string_view message) {
        auto it = records_.find(channel);
        if (it == records_.end() || !it->second.synced) {
            return;  // the snapshot still to come holds this change
        }
        Record& record = it->second;
        redis::RecordEvent event;
        if (!redis::ParseEvent(message, &event)) {
            Log("database: dropped an unreadable change of " + redis::LoggedPath(record.path));
            return;
        }
        // Versions let an event already covered by a newer snapshot be skipped. For example, a
        // snapshot at version 7 ignores an event at 7 but applies one at 8.
        if (event.version <= record.version) {
            return;  // already part of the snapshot
        }
        int rejected = 0;
        DbValue changed = redis::BuildRecord(event.leaves, &rejected);
        if (rejected) {
            Log("database: dropped " + std::to_string(rejected) + " bad values in " +
                redis::LoggedPath(record.path));
        }
        // The event's leaves are built into a record, and only the branch at event.sub is copied
        // into the local tree.
        record.tree.Put(event.sub, changed.At(event.sub));
        record.version = event.version;
        // The changed path is the record path, plus the subtree when there is one, as in
        // "rooms/r1/moves".
        Notify(record, event.sub.empty() ? record.path : record.path + "/" + event.sub);
    }

    void Notify(const Record& record, const std::string& changed) {
        for (Observer* observer : record.observers) {
            // Only observers whose path overlaps the changed path are told, and each gets the part
            // of the tree at its own path.
            if (PathsOverlap(observer->path, changed)) {
                observer->Post(
                    queue_,
                    observer->Advance(record.tree.At(RelativePath(observer->path, record.path)),
                                      changed));
            }
        }
    }

    // Handles what the subscription connection has already received.
    bool PumpEvents() {
        for (;;) {
            void* raw = nullptr;
            // Replies already parsed from the read buffer are taken first. Only when none is left
            // is the socket polled without waiting and read into the buffer.
            if (redisGetReplyFromReader(sub_.get(), &raw) != REDIS_OK) {
                return false;
            }
            if (raw) {
                Reply reply(static_cast<redisReply*>(raw));
                OnPush(reply.get());
                continue;
            }
            pollfd fd = {sub_->fd, POLLIN, 0};
            // A zero time-out means that once the socket holds nothing more, everything received
            // so far has been handled.
            if (poll(&fd, 1, 0) <= 0) {
                return true;
            }
            if (redisBufferRead(sub_.get()) != REDIS_OK) {
                return false;
            }
        }
    }

    // Subscribes to the records' channels, then reads their snapshots, so no
    // change falls between the two.
    bool Sync(const std::vector<std::string>& keys) {
        if (keys.empty()) {
            return true;
        }
        confirmed_.clear();
        for (const std::string& key : keys) {
            Append(sub_.get(), {"SSUBSCRIBE", key});
        }
        int done = 0;
        // The whole subscription batch is flushed; redisBufferWrite sets done once the output
        // buffer is empty.
        do {
            if (redisBufferWrite(sub_.get(), &done) != REDIS_OK) {
                return false;
            }
        } while (!done);
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(settings_.timeoutSeconds);
        // Waits for one confirmation per key, checking every 50 ms, until the connection time-out
        // passes.
        while (confirmed_.size() < keys.size()) {
            if (!PumpEvents()) {
                return false;
            }
            if (confirmed_.size() >= keys.size()) {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                lastError_ = "no answer to a subscription";
                return false;
            }
            pollfd fd = {sub_->fd, POLLIN, 0};
            poll(&fd, 1, 50);
        }
        // Snapshots are read only after every subscription is confirmed. A change made in between
        // therefore arrives as an event with a version above the snapshot's.
        for (const std::string& key : keys) {
            Append(cmd_.get(), {"FCALL", "vk_read", "1", key});
        }
        for (const std::string& key : keys) {
            Reply reply = NextReply(cmd_.get());
            if (!reply) {
                return false;
            }
            auto it = records_.find(key);
            // A record unobserved in the meantime is skipped. Its reply has already been taken,
            // which keeps the pipeline aligned.
            if (it == records_.end()) {
                continue;
            }
            Record& record = it->second;
            std::vector<redis::Leaf> leaves = Pairs(reply.get(), 0);
            // The version comes from the record's version field, and a record without one starts
            // at 0.
            record.version = 0;
            for (const redis::Leaf& leaf : leaves) {
                if (leaf.first == redis::kVersionField) {
                    record.version = std::atoll(leaf.second.c_str());
                }
            }
            int rejected = 0;
            record.tree = redis::BuildRecord(leaves, &rejected);
            record.synced = true;
            if (rejected) {
                Log("database: dropped " + std::to_string(rejected) + " bad values in " +
                    redis::LoggedPath(record.path));
            }
            Notify(record, record.path);
        }
        return true;
    }

    // --- requests -------------------------------------------------------

    std::string RecordKeyOf(const std::vector<std::string>& keys) const {
        // Reads keys[0] and keys[1] as the tree and record names, so the path must have at least
        // two parts.
        return redis::RecordKey(settings_.keyPrefix, keys[0], keys[1]);
    }

    // Observers come and go while disconnected too.
    void HandleLocalRequests() {
        std::deque<Request> kept;
        std::deque<Request> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(requests_);
        }
        for (Request& request : batch) {
            if (request.kind == Request::Kind::Observe ||
                request.kind == Request::Kind::Unobserve) {
                // With connected false, records get their entries but no sync; Connect syncs all
                // of them later.
                HandleObserverRequest(request, false);
            } else {
                kept.push_back(std::move(request));
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The kept requests go back to the front in reverse, so they stay in order ahead of
        // anything submitted meanwhile.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            requests_.push_front(std::move(*it));
        }
    }

    // Returns false when the connection failed.
    bool HandleObserverRequest(Request& request, bool connected) {
        if (request.kind == Request::Kind::Unobserve) {
            // An empty key list stands for the connection-state path.
            std::string path =
                request.keys.empty() ? std::string(kConnectedPath) : JoinPath(request.keys);
            // Removes every observer at exactly this path. A record that loses its last observer
            // is unsubscribed, when connected and synced, and then forgotten.
            std::erase_if(observers_, [&](const std::unique_ptr<Observer>& observer) {
                if (observer->path != path) {
                    return false;
                }
                auto it = records_.find(observerRecord_[observer.get()]);
                if (it != records_.end() && (std::erase(it->second.observers, observer.get()),
                                             it->second.observers.empty())) {
                    if (connected && it->second.synced) {
                        Append(sub_.get(), {"SUNSUBSCRIBE", it->first});
                        int done = 0;
                        // The unsubscribe is flushed without waiting for its confirmation.
                        redisBufferWrite(sub_.get(), &done);
                    }
                    records_.erase(it);
                }
                observerRecord_.erase(observer.get());
                return true;
            });
            return true;
        }
        Observer* observer = request.observer.get();
        observers_.push_back(std::move(request.observer));
        if (observer->path == kConnectedPath) {
            // Connection-state observers belong to no record, and they get the last reported state
            // at once if there is one.
            observerRecord_[observer] = "";
            if (reported_) {
                observer->Post(queue_, observer->Advance(DbValue::Integer(connected_)));
            }
            return true;
        }
        std::string key = RecordKeyOf(request.keys);
        observerRecord_[observer] = key;
        Record& record = records_[key];
        // The record path is the first kRecordDepth parts of the observer path; the observer
        // itself may watch a path deeper inside the record.
        record.path = JoinPath(request.keys, 0, kRecordDepth);
        record.observers.push_back(observer);
        if (record.synced) {
            observer->Post(queue_, observer->Advance(
                                       record.tree.At(RelativePath(observer->path, record.path))));
            return true;
        }
        // When connected, a new record is synced at once; offline, it waits for Connect.
        return !connected || Sync({key});
    }

    std::vector<std::string> SetCommand(const std::vector<std::string>& keys,
                                        const DbValue& value) {
        std::string sub = JoinPath(keys, kRecordDepth);
        // vk_set receives the record key, the full path, and then the value flattened into
        // field/value pairs below the record.
        std::vector<std::string> args = {"FCALL", "vk_set", "1", RecordKeyOf(keys), JoinPath(keys)};
        std::vector<redis::Leaf> leaves;
        redis::FlattenValue(value, sub, &leaves);
        for (redis::Leaf& leaf : leaves) {
            args.push_back(std::move(leaf.first));
            args.push_back(std::move(leaf.second));
        }
        return args;
    }

    // Keeps the tree's index in step with a record that appeared or went;
    // value is the record's when known (the index of offers wants its room).
    void UpdateIndex(const std::vector<std::string>& keys, int64_t existed, int64_t exists,
                     const DbValue& value = DbValue()) {
        // Only a change between missing and present touches the index. For example, existed 0 and
        // exists 1 queues vk_index_add.
        if (existed == exists) {
            return;
        }
        indexUpdates_.push_back({"FCALL", exists ? "vk_index_add" : "vk_index_del", "1",
                                 redis::IndexKey(settings_.keyPrefix, keys[0]), keys[0], keys[1]});
        if (exists) {
            redis::AddIndexArguments(keys, value, &indexUpdates_.back());
        }
    }

    // Index updates stay queued until answered, so a lost connection only
    // delays them.
    bool FlushIndexUpdates() {
        for (const std::vector<std::string>& args : indexUpdates_) {
            Append(cmd_.get(), args);
        }
        // Replies are only counted, so an error answer also counts as done. If the connection
        // drops, the whole list stays queued for the next flush.
        for (size_t i = 0; i < indexUpdates_.size(); ++i) {
            if (!NextReply(cmd_.get())) {
                return false;
            }
        }
        indexUpdates_.clear();
        return true;
    }

    // Sends a run of writes in one pipeline. Unanswered ones are moved to
    // retry, to be sent again after a reconnect.
    bool SendWrites(std::vector<Request>& writes, std::deque<Request>* retry) {
        for (const Request& request : writes) {
            Append(cmd_.get(), SetCommand(request.keys, request.value));
        }
        for (size_t i = 0; i < writes.size(); ++i) {
            Reply reply = NextReply(cmd_.get());
            if (!reply) {
                // The unanswered write and every write after it are kept for retry. Earlier writes
                // were answered and are not sent again.
                for (size_t j = i; j < writes.size(); ++j) {
                    retry->push_back(std::move(writes[j]));
                }
                writes.clear();
                return false;
            }
            Request& request = writes[i];
            if (IsError(reply.get())) {
                std::string message(Text(reply.get()));
                Log("database: write to " + redis::LoggedPath(JoinPath(request.keys)) + " " +
                    message);
                if (request.done) {
                    Post([done = request.done, message] { done(DatabaseError{message}); });
                }
                continue;
            }
            // A three-element reply gives, at elements 1 and 2, whether the record existed before
            // the write and whether it exists now.
            if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 3) {
                UpdateIndex(request.keys, Integer(reply->element[1]), Integer(reply->element[2]),
                            request.value);
            }
            if (request.done) {
                Post([done = request.done] { done(std::nullopt); });
            }
        }
        writes.clear();
        return FlushIndexUpdates();
    }

    // Runs the queued requests in order, writes in pipelined runs. When the
    // connection fails, what is left goes back to the head of the queue in
    // its order; only a transaction caught in flight fails instead.
    bool HandleRequests() {
        std::deque<Request> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(requests_);
        }
        std::vector<Request> writes;
        std::deque<Request> retry;
        bool ok = true;
        while (ok && !batch.empty()) {
            Request request = std::move(batch.front());
            batch.pop_front();
            // Consecutive sets collect into one pipeline, and any other request first flushes them
            // so the order is kept.
            if (request.kind == Request::Kind::Set) {
                writes.push_back(std::move(request));
                continue;
            }
            if (!SendWrites(writes, &retry)) {
                // The non-set request goes to retry behind the unanswered writes that came before
                // it.
                retry.push_back(std::move(request));
                ok = false;
                break;
            }
            switch (request.kind) {
                case Request::Kind::Read:
                    ok = HandleRead(request);
                    if (!ok) {
                        retry.push_back(std::move(request));
                    }
                    break;
                case Request::Kind::Transaction:
                    ok = HandleTransaction(request);
                    break;
                default:
                    // A failed observer sync is redone on reconnect.
                    ok = HandleObserverRequest(request, true);
                    break;
            }
        }
        // Sends the writes left at the end of the batch.
        ok = ok && SendWrites(writes, &retry);
        if (!ok) {
            for (Request& request : writes) {
                retry.push_back(std::move(request));
            }
            // Untouched requests follow, and the whole retry list returns to the head of the queue
            // in its original order.
            for (Request& request : batch) {
                retry.push_back(std::move(request));
            }
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = retry.rbegin(); it != retry.rend(); ++it) {
                requests_.push_front(std::move(*it));
            }
        }
        return ok;
    }

    bool HandleRead(Request& request) {
        DbValue value;
        std::string failure;
        // A one-part path reads a whole tree: its index lists the record names, with the limit
        // passed to vk_index_range as given.
        if (request.keys.size() == 1) {
            // A whole tree: its index names the records.
            Reply reply =
                Command(cmd_.get(), {"FCALL", "vk_index_range", "1",
                                     redis::IndexKey(settings_.keyPrefix, request.keys[0]),
                                     std::to_string(request.limit)});
            if (!reply) {
                return false;
            }
            std::vector<std::string> names;
            if (reply->type == REDIS_REPLY_ARRAY) {
                for (size_t i = 0; i < reply->elements; ++i) {
                    std::string name;
                    // Index entries that do not yield a member key are skipped.
                    if (redis::IndexMemberKey(Text(reply->element[i]), &name)) {
                        names.push_back(name);
                    }
                }
            } else {
                failure = std::string(Text(reply.get()));
            }
            // All records are requested in one pipeline, and their replies are then read in the
            // same order.
            for (const std::string& name : names) {
                Append(cmd_.get(), {"FCALL", "vk_read", "1",
                                    redis::RecordKey(settings_.keyPrefix, request.keys[0], name)});
            }
            for (const std::string& name : names) {
                Reply record = NextReply(cmd_.get());
                if (!record) {
                    return false;
                }
                int rejected = 0;
                DbValue child = redis::BuildRecord(Pairs(record.get(), 0), &rejected);
                if (child.IsNull()) {
                    // Listed but gone (its writer stopped between the two
                    // steps): records are listed only after they exist, so
                    // the entry is stale.
                    UpdateIndex({request.keys[0], name}, 1, 0);
                }
                value.Put(name, std::move(child));
            }
            if (!FlushIndexUpdates()) {
                return false;
            }
        } else {
            Reply reply = Command(cmd_.get(), {"FCALL", "vk_read", "1", RecordKeyOf(request.keys)});
            if (!reply) {
                return false;
            }
            if (IsError(reply.get())) {
                failure = std::string(Text(reply.get()));
            }
            int rejected = 0;
            value = redis::BuildRecord(Pairs(reply.get(), 0), &rejected)
                        .At(JoinPath(request.keys, kRecordDepth));
            // A limit keeps the first limit children in the order children() yields them, so a
            // limit of 2 over a, b and c keeps a and b. A limit of -1 keeps all of them.
            if (request.limit >= 0 && value.IsNode()) {
                DbValue first;
                int taken = 0;
                for (const auto& [key, child] : value.children()) {
                    if (taken++ >= request.limit) {
                        break;
                    }
                    first.Put(key, child);
                }
                value = std::move(first);
            }
        }
        // The snapshot is named by the last part of the path.
        DbSnapshot snapshot{request.keys.back(), std::move(value)};
        // A failed read reports only the error, with an empty snapshot.
        Post([done = std::move(request.read), failure, snapshot = std::move(snapshot)] {
            if (failure.empty()) {
                done(std::nullopt, snapshot);
            } else {
                done(DatabaseError{failure}, DbSnapshot{});
            }
        });
        return true;
    }

    void Transacted(Request& request, MaybeError error, bool committed, DbValue value) {
        // The callback and the value are moved into the posted task, so the request's transacted
        // callback is empty afterwards.
        Post([done = std::move(request.transacted), error = std::move(error), committed,
              snapshot = DbSnapshot{request.keys.back(), std::move(value)}] {
            done(error, committed, snapshot);
        });
    }

    // Compare-and-set: run the function on the value we know, and commit
    // only if the server still holds that value; otherwise run it again on
    // the value the server answered with.
    bool HandleTransaction(Request& request) {
        std::string key = RecordKeyOf(request.keys);
        std::string sub = JoinPath(request.keys, kRecordDepth);
        Reply reply = Command(cmd_.get(), {"FCALL", "vk_read", "1", key});
        if (!reply) {
            Transacted(request, DatabaseError{"connection lost"}, false, DbValue());
            return false;
        }
        int rejected = 0;
        // The transaction works on the subtree at sub, not on the whole record.
        DbValue current = redis::BuildRecord(Pairs(reply.get(), 0), &rejected).At(sub);
        for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
            TransactionResult result = request.update(current);
            if (result.abort) {
                // An aborted transaction reports no error and no commit, with the value it saw.
                Transacted(request, std::nullopt, false, current);
                return true;
            }
            if (!HasValidKeys(result.value)) {
                Transacted(request, DatabaseError{"invalid key in value"}, false, DbValue());
                return true;
            }
            std::vector<redis::Leaf> expected;
            redis::FlattenValue(current, sub, &expected);
            // vk_cas receives the count of expected leaves, then the expected leaves, then the new
            // leaves, so the server can compare and write in one step.
            std::vector<std::string> args = {"FCALL",
                                             "vk_cas",
                                             "1",
                                             key,
                                             JoinPath(request.keys),
                                             std::to_string(expected.size())};
            for (redis::Leaf& leaf : expected) {
                args.push_back(std::move(leaf.first));
                args.push_back(std::move(leaf.second));
            }
            std::vector<redis::Leaf> leaves;
            redis::FlattenValue(result.value, sub, &leaves);
            for (redis::Leaf& leaf : leaves) {
                args.push_back(std::move(leaf.first));
                args.push_back(std::move(leaf.second));
            }
            reply = Command(cmd_.get(), args);
            if (!reply) {
                Transacted(request, DatabaseError{"connection lost"}, false, DbValue());
                return false;
            }
            if (IsError(reply.get()) || reply->type != REDIS_REPLY_ARRAY || reply->elements < 1) {
                Transacted(request, DatabaseError{std::string(Text(reply.get()))}, false,
                           DbValue());
                return true;
            }
            // A commit comes back as four elements led by 1, with existed and exists at elements 2
            // and 3. Any other array counts as a conflict.
            if (Integer(reply->element[0]) == 1 && reply->elements == 4) {
                UpdateIndex(request.keys, Integer(reply->element[2]), Integer(reply->element[3]));
                Transacted(request, std::nullopt, true, std::move(result.value));
                return FlushIndexUpdates();
            }
            rejected = 0;
            // On a conflict the reply holds the server's current record from element 1 on, and the
            // next round runs the function on that value.
            current = redis::BuildRecord(Pairs(reply.get(), 1), &rejected).At(sub);
        }
        // Reached after kTransactionAttempts conflicting rounds.
        Transacted(request, DatabaseError{"transaction gave up after repeated conflicts"}, false,
                   DbValue());
        return true;
    }

    RedisSettings settings_;
    MainQueue& queue_;
    // Shared with RedisDatabase; it turns false once the RedisDatabase is destroyed.
    std::shared_ptr<std::atomic<bool>> alive_;
    int wake_ = -1;
    std::thread thread_;

    // The mutex guards requests_ and stopping_ only.
    std::mutex mutex_;
    std::deque<Request> requests_;
    bool stopping_ = false;

    // Worker thread only.
    Context cmd_;
    Context sub_;
    bool reported_ = false;
    bool connected_ = false;
    std::string lastError_;
    // Observed records, keyed by record key.
    std::map<std::string, Record> records_;
    std::vector<std::unique_ptr<Observer>> observers_;
    // The record key of each observer, empty for connection-state observers.
    std::map<const Observer*, std::string> observerRecord_;
    // Channels whose subscription the server confirmed during the current Sync.
    std::vector<std::string> confirmed_;
    // Index commands waiting for an answer; FlushIndexUpdates clears them only after every one is
    // answered.
    std::vector<std::vector<std::string>> indexUpdates_;
};

RedisDatabase::RedisDatabase(RedisSettings settings, MainQueue& queue)
    : queue_(queue),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      worker_(std::make_unique<Worker>(std::move(settings), queue, alive_)) {}

RedisDatabase::~RedisDatabase() {
    // The flag is cleared before the worker is joined, so callbacks it posts while finishing are
    // dropped on the main thread.
    alive_->store(false);
    worker_.reset();
}

void RedisDatabase::SetValue(const std::string& path, DbValue value, Completion done) {
    Request request;
    std::string problem = CheckPath(path, Access::Write, &request.keys);
    // A bad path or value never reaches the worker. The error reaches done through the main queue,
    // not synchronously.
    if (problem.empty() && !HasValidKeys(value)) {
        problem = "invalid key in value";
    }
    if (!problem.empty()) {
        if (done) {
            queue_.Post([done, problem] { done(DatabaseError{problem}); });
        }
        return;
    }
    request.kind = Request::Kind::Set;
    request.value = std::move(value);
    request.done = std::move(done);
    worker_->Submit(std::move(request));
}

void RedisDatabase::RemoveValue(const std::string& path) {
    // Removal is a set with an empty value and no completion.
    SetValue(path, DbValue(), nullptr);
}

void RedisDatabase::AddObserver(const std::string& path, bool childAdded,
                                SnapshotCallback callback) {
    Request request;
    // A bad path or a missing callback is ignored without any report.
    if (!CheckPath(path, Access::Observe, &request.keys).empty() || !callback) {
        return;
    }
    request.kind = Request::Kind::Observe;
    request.observer = std::make_unique<Observer>();
    request.observer->path =
        request.keys.empty() ? std::string(kConnectedPath) : JoinPath(request.keys);
    // Connection-state observers never get childAdded.
    request.observer->childAdded = childAdded && !request.keys.empty();
    request.observer->callback = std::make_shared<const SnapshotCallback>(std::move(callback));
    // observed_ keeps each observer's alive flag, so RemoveAllObservers can silence the observer
    // at once on this thread, before the worker handles the Unobserve.
    observed_[request.observer->path].push_back(request.observer->alive);
    worker_->Submit(std::move(request));
}

void RedisDatabase::ObserveValue(const std::string& path, SnapshotCallback callback) {
    AddObserver(path, false, std::move(callback));
}

void RedisDatabase::ObserveChildAdded(const std::string& path, SnapshotCallback callback) {
    AddObserver(path, true, std::move(callback));
}

void RedisDatabase::RemoveAllObservers(const std::string& path) {
    Request request;
    if (!CheckPath(path, Access::Observe, &request.keys).empty()) {
        return;
    }
    std::string normal =
        request.keys.empty() ? std::string(kConnectedPath) : JoinPath(request.keys);
    auto it = observed_.find(normal);
    // A path with no observers queues nothing.
    if (it == observed_.end()) {
        return;
    }
    for (const std::shared_ptr<std::atomic<bool>>& alive : it->second) {
        alive->store(false);
    }
    observed_.erase(it);
    request.kind = Request::Kind::Unobserve;
    worker_->Submit(std::move(request));
}

void RedisDatabase::Read(const std::string& path, int limit, ReadCallback done) {
    Request request;
    std::string problem = CheckPath(path, Access::Read, &request.keys);
    if (!problem.empty()) {
        // Path errors are reported through the main queue with an empty snapshot.
        queue_.Post([done, problem] { done(DatabaseError{problem}, DbSnapshot{}); });
        return;
    }
    request.kind = Request::Kind::Read;
    request.limit = limit;
    request.read = std::move(done);
    worker_->Submit(std::move(request));
}

void RedisDatabase::ReadOnce(const std::string& path, ReadCallback done) {
    Read(path, -1, std::move(done));
}

void RedisDatabase::ReadFirstByKey(const std::string& path, int limit, ReadCallback done) {
    // A negative limit becomes 0, so here it never means "all" the way ReadOnce's -1 does.
    Read(path, std::max(limit, 0), std::move(done));
}

void RedisDatabase::RunTransaction(const std::string& path, TransactionFunction update,
                                   TransactionCompletion done) {
    Request request;
    std::string problem = CheckPath(path, Access::Write, &request.keys);
    if (!problem.empty()) {
        queue_.Post([done, problem] { done(DatabaseError{problem}, false, DbSnapshot{}); });
        return;
    }
    request.kind = Request::Kind::Transaction;
    request.update = std::move(update);
    request.transacted = std::move(done);
    worker_->Submit(std::move(request));
}

}  // namespace db
