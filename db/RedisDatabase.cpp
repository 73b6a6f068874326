#include "db/RedisDatabase.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "db/DatabaseLayoutRules.h"
#include "db/DatabaseObservers.h"
#include "db/RedisRecordCodec.h"
#include "db/RedisReplies.h"
#include "db/RedisScripts.h"
#include "engine/system/Log.h"

namespace db {
namespace {

constexpr int kTransactionAttempts = 25;
// Redirections (and refused subscriptions) followed before giving up.
constexpr int kRedirects = 5;
// How long one page of a list calls the index on while the server answers
// only that it took junk out; then the page goes back as it is.
constexpr double kPageSeconds = 0.1;
// Records of a page read in one pipeline: their answers wait together in
// the server's output buffer, which must stay under its limit.
constexpr size_t kRecordReadsInFlight = 8;
// The client has not asked the server's clock yet.
constexpr int64_t kNoServerClock = std::numeric_limits<int64_t>::min();

// A clock that never jumps and counts a suspended machine's sleep, which the
// server's clock counts too.
int64_t BootMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct ReplyDeleter {
    void operator()(redisReply* reply) const { redis::FreeCompactReply(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ContextDeleter {
    void operator()(redisContext* context) const { redisFree(context); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;

std::string_view Text(const redisReply* reply) {
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
                     reply->type == REDIS_REPLY_ERROR)
               ? std::string_view(reply->str, reply->len)
               : std::string_view();
}

bool IsError(const redisReply* reply) {
    return !reply || reply->type == REDIS_REPLY_ERROR;
}

// Field/value pairs of an array reply, from element `first` on.
std::vector<redis::Leaf> Pairs(const redisReply* reply, size_t first) {
    std::vector<redis::Leaf> leaves;
    if (!reply || reply->type != REDIS_REPLY_ARRAY) {
        return leaves;
    }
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
    return std::atoll(std::string(Text(reply)).c_str());
}

timeval Timeout(double seconds) {
    timeval tv;
    tv.tv_sec = time_t(seconds);
    tv.tv_usec = suseconds_t((seconds - double(tv.tv_sec)) * 1e6);
    return tv;
}

// A command's arguments as the hiredis calls take them, binary-safe; one
// kept per worker, so that a command costs no allocation of its own.
struct CommandArgs {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;

    CommandArgs& Of(const std::vector<std::string>& args) {
        argv.clear();
        lengths.clear();
        for (const std::string& arg : args) {
            argv.push_back(arg.data());
            lengths.push_back(arg.size());
        }
        return *this;
    }
    int count() const { return int(argv.size()); }
};

}  // namespace

struct RedisDatabase::Request {
    enum class Kind { Set, Read, Transaction, Observe, Unobserve };
    Kind kind = Kind::Set;
    std::vector<std::string> keys;  // the checked path
    DbValue value;
    int limit = -1;  // below 0: read whole
    std::string after;
    // Records of a page whose answer cut the connection off: read one at
    // a time (singly) to find out which, then left out.
    bool singly = false;
    std::set<std::string> cutOff;
    Completion done;
    PageCallback read;
    TransactionFunction update;
    TransactionCompletion transacted;
    std::unique_ptr<Observer> observer;
};

class RedisDatabase::Worker {
public:
    Worker(RedisSettings settings, MainQueue& queue, std::shared_ptr<std::atomic<bool>> alive,
           std::atomic<int64_t>* serverClock)
        : settings_(std::move(settings)),
          queue_(queue),
          alive_(std::move(alive)),
          serverClock_(serverClock),
          slots_(settings_.topology == Topology::Cluster ? redis::kSlotCount : 0, nullptr) {
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        thread_ = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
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
    using Topology = RedisSettings::Topology;

    // One server this client talks to: a cluster primary, or the one server.
    struct Node {
        redis::NodeAddress address;
        Context cmd;
        Context sub;
        // Channels asked for on sub whose answer is still due, in order.
        std::deque<std::string> awaiting;
        // Channels this client left itself whose answer is still due.
        std::multiset<std::string> leaving;
        // The last wait found sub without news.
        bool quiet = false;
    };

    struct Record {
        std::string path;  // "top/record"
        DbValue tree;
        int64_t version = 0;
        bool synced = false;
        Node* node = nullptr;  // where its channel is subscribed
        std::vector<Observer*> observers;
    };

    // A command and the key that decides its node.
    struct Keyed {
        std::string key;
        std::vector<std::string> args;
    };

    // --- plumbing -------------------------------------------------------

    void Wake() {
        uint64_t one = 1;
        ssize_t written = write(wake_, &one, sizeof one);
        (void)written;
    }

    bool Stopping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    }

    void Post(std::function<void()> callback) {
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
        if (settings_.topology == Topology::Single) {
            return "redis://" + redis::NodeAddress{settings_.host, settings_.port}.Written();
        }
        std::string names;
        for (const redis::NodeAddress& node : settings_.nodes) {
            names += (names.empty() ? "" : ",") + node.Written();
        }
        if (settings_.topology == Topology::Cluster) {
            return "redis-cluster://" + names;
        }
        std::string address = "redis-sentinel://" + names + "/" + settings_.primaryName;
        return primary_ ? address + " (primary " + primary_->address.Written() + ")" : address;
    }

    // Waits for a wake-up, a subscription socket, or the time-out. The
    // sockets found quiet are not asked again by the next round of events.
    void WaitForWork(double seconds) {
        waiting_.assign(1, {wake_, POLLIN, 0});
        waitingNodes_.assign(1, nullptr);
        for (auto& [name, node] : nodes_) {
            if (node->sub) {
                waiting_.push_back({node->sub->fd, POLLIN, 0});
                waitingNodes_.push_back(node.get());
            }
        }
        int ready = poll(waiting_.data(), waiting_.size(), int(seconds * 1000));
        for (size_t i = 1; ready >= 0 && i < waiting_.size(); ++i) {
            waitingNodes_[i]->quiet = waiting_[i].revents == 0;
        }
        if (ready > 0 && waiting_[0].revents) {
            uint64_t count;  // the counter reads whole
            ssize_t got = read(wake_, &count, sizeof count);
            (void)got;
        }
    }

    Reply Command(redisContext* context, const std::vector<std::string>& args) {
        CommandArgs& a = args_.Of(args);
        return Reply(static_cast<redisReply*>(
            redisCommandArgv(context, a.count(), a.argv.data(), a.lengths.data())));
    }

    void Append(redisContext* context, const std::vector<std::string>& args) {
        CommandArgs& a = args_.Of(args);
        redisAppendCommandArgv(context, a.count(), a.argv.data(), a.lengths.data());
    }

    bool Flush(redisContext* context) {
        int done = 0;
        do {
            if (redisBufferWrite(context, &done) != REDIS_OK) {
                return false;
            }
        } while (!done);
        return true;
    }

    // Null when the connection failed.
    Reply NextReply(redisContext* context) {
        void* reply = nullptr;
        if (redisGetReply(context, &reply) != REDIS_OK) {
            return nullptr;
        }
        return Reply(static_cast<redisReply*>(reply));
    }

    // --- connections ----------------------------------------------------

    Context Open(const redis::NodeAddress& address, bool authenticate = true) {
        timeval timeout = Timeout(settings_.timeoutSeconds);
        Context context(redisConnectWithTimeout(address.host.c_str(), address.port, timeout));
        if (!context || context->err) {
            lastError_ = context ? context->errstr : "out of memory";
            return nullptr;
        }
        redis::UseCompactReplies(context->reader);
        redisSetTimeout(context.get(), timeout);
        if (authenticate && !settings_.password.empty()) {
            Reply reply = Command(context.get(), {"AUTH", settings_.password});
            if (IsError(reply.get())) {
                lastError_ = "authentication failed";
                return nullptr;
            }
        }
        return context;
    }

    // Makes sure the server runs our functions, loading them if it may.
    // Called once for every primary the client connects to.
    bool EnsureLibrary(redisContext* context) {
        Reply reply = Command(context, {"FCALL_RO", "vk_version", "0"});
        std::string_view have = Text(reply.get());
        if (!IsError(reply.get()) && have.substr(0, have.find(' ')) == redis::kLibraryVersion) {
            return true;
        }
        // Told at once: a server answers a library sent without a login
        // (over 16 KB) with a protocol error, not with what it wants.
        if (IsError(reply.get()) && have.substr(0, 6) == "NOAUTH") {
            lastError_ = "the server wants a password";
            return false;
        }
        reply = Command(
            context, {"FUNCTION", "LOAD", "REPLACE", redis::LibrarySource(settings_.openLayout)});
        if (IsError(reply.get())) {
            lastError_ = Text(reply.get()).substr(0, 6) == "NOAUTH"
                             ? "the server wants a password"
                             : "the server lacks the game's functions and refused to load them";
            return false;
        }
        return true;
    }

    Node* NodeAt(const redis::NodeAddress& address) {
        std::unique_ptr<Node>& node = nodes_[address.Name()];
        if (!node) {
            node = std::make_unique<Node>();
            node->address = address;
        }
        return node.get();
    }

    // The node holding a key: its slot's primary on a cluster.
    Node* Route(const std::string& key) {
        return settings_.topology == Topology::Cluster ? slots_[redis::KeySlot(key)] : primary_;
    }

    // The node's command connection, opened on first use.
    redisContext* CommandsOf(Node* node) {
        if (!node) {
            lastError_ = "no server holds the key's slot";
            return nullptr;
        }
        if (!node->cmd) {
            node->cmd = Open(node->address);
            if (node->cmd && !EnsureLibrary(node->cmd.get())) {
                node->cmd.reset();
            }
        }
        return node->cmd.get();
    }

    redisContext* SubscriptionsOf(Node* node) {
        if (!node->sub) {
            node->sub = Open(node->address);
        }
        return node->sub.get();
    }

    // Reads the cluster's slot map from the first node that gives one.
    bool RefreshSlots() {
        slotsStale_ = false;
        std::vector<redis::NodeAddress> candidates;
        for (auto& [name, node] : nodes_) {
            if (node->cmd) {
                candidates.push_back(node->address);
            }
        }
        candidates.insert(candidates.end(), settings_.nodes.begin(), settings_.nodes.end());
        for (const redis::NodeAddress& address : candidates) {
            auto known = nodes_.find(address.Name());
            Context own;
            redisContext* context =
                known != nodes_.end() && known->second->cmd ? known->second->cmd.get() : nullptr;
            if (!context) {
                own = Open(address);
                context = own.get();
            }
            if (!context) {
                continue;
            }
            Reply reply = Command(context, {"CLUSTER", "SLOTS"});
            if (!reply) {
                if (!own) {
                    known->second->cmd.reset();
                }
                continue;
            }
            std::vector<redis::SlotRange> ranges;
            if (!redis::ParseClusterSlots(reply.get(), address, &ranges)) {
                lastError_ = "unreadable slot map from " + address.Written();
                continue;
            }
            std::fill(slots_.begin(), slots_.end(), nullptr);
            for (const redis::SlotRange& range : ranges) {
                Node* node = NodeAt(range.primary);
                std::fill(slots_.begin() + range.first, slots_.begin() + range.last + 1, node);
            }
            return true;
        }
        if (lastError_.empty()) {
            lastError_ = "no cluster node answered";
        }
        return false;
    }

    // Asks the sentinels for the primary, and checks that it is one: a
    // sentinel may still name a primary that was just demoted.
    bool FindPrimary() {
        for (const redis::NodeAddress& sentinel : settings_.nodes) {
            Context context = Open(sentinel, false);
            if (!context) {
                continue;
            }
            Reply reply = Command(context.get(),
                                  {"SENTINEL", "GET-MASTER-ADDR-BY-NAME", settings_.primaryName});
            redis::NodeAddress address;
            if (!redis::ParseSentinelPrimary(reply.get(), &address)) {
                lastError_ = "sentinel " + sentinel.Written() + " names no primary";
                continue;
            }
            Context candidate = Open(address);
            Reply role = candidate ? Command(candidate.get(), {"ROLE"}) : nullptr;
            if (!role || role->type != REDIS_REPLY_ARRAY || role->elements < 1 ||
                Text(role->element[0]) != "master") {
                lastError_ = "the primary the sentinels name is not one yet";
                continue;
            }
            primary_ = NodeAt(address);
            return true;
        }
        return false;
    }

    bool Connect() {
        lastError_.clear();
        switch (settings_.topology) {
            case Topology::Single:
                primary_ = NodeAt({settings_.host, settings_.port});
                break;
            case Topology::Sentinel:
                if (!FindPrimary()) {
                    return false;
                }
                break;
            case Topology::Cluster:
                if (!RefreshSlots()) {
                    return false;
                }
                break;
        }
        // Every primary runs the library before anything is sent.
        std::vector<Node*> primaries = {primary_};
        if (settings_.topology == Topology::Cluster) {
            primaries.clear();
            for (auto& [name, node] : nodes_) {
                if (std::find(slots_.begin(), slots_.end(), node.get()) != slots_.end()) {
                    primaries.push_back(node.get());
                }
            }
        }
        // Each primary's subscription connection is opened now too: while
        // idle, that socket is what tells that the server went away.
        for (Node* node : primaries) {
            if (!CommandsOf(node) || !SubscriptionsOf(node)) {
                Disconnect();
                return false;
            }
        }
        // Asked before anything is delivered: a connection that fails after
        // its catch-up would deliver it again at the next.
        if (!AskServerClock()) {
            Disconnect();
            return false;
        }
        std::vector<std::string> all;
        for (auto& [key, record] : records_) {
            record.synced = false;
            all.push_back(key);
        }
        up_ = true;
        if (!Sync(all)) {
            Disconnect();
            return false;
        }
        return true;
    }

    // New keys begin with the time of the server that holds the list of
    // offers, which refuses an offer whose key is of another time: so
    // players meet whatever their own clocks say. Asked at every connection,
    // half a round trip taken as the moment the server read its clock.
    bool AskServerClock() {
        const int64_t sent = BootMs();
        Reply reply = Call({redis::IndexKey(settings_.keyPrefix, "Waiting"), {"TIME"}});
        if (!reply) {
            return false;
        }
        const int64_t answered = BootMs();
        if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 2) {
            const int64_t seconds = std::atoll(std::string(Text(reply->element[0])).c_str());
            const int64_t micros = std::atoll(std::string(Text(reply->element[1])).c_str());
            serverClock_->store(seconds * 1000 + micros / 1000 - (sent + answered) / 2);
        }
        return true;
    }

    void Disconnect() {
        up_ = false;
        primary_ = nullptr;
        std::fill(slots_.begin(), slots_.end(), nullptr);
        nodes_.clear();
        moved_.clear();
        refused_.clear();
        for (auto& [key, record] : records_) {
            record.synced = false;
            record.node = nullptr;
        }
        if (lastError_.empty()) {
            lastError_ = "connection lost";
        }
    }

    void ReportConnected(bool connected) {
        if (reported_ && connected_ == connected) {
            return;
        }
        reported_ = true;
        connected_ = connected;
        // The reason is in the log before anyone hears of the change.
        if (connected) {
            Log("database: connected to " + Address());
        } else {
            Log("database: not connected to " + Address() + " (" + lastError_ + "); retrying");
        }
        for (std::unique_ptr<Observer>& observer : observers_) {
            if (observer->path == kConnectedPath) {
                observer->Post(queue_, observer->Advance(DbValue::Integer(connected)));
            }
        }
    }

    void Run() {
        double backoff = settings_.reconnectMinSeconds;
        while (!Stopping()) {
            if (!up_) {
                HandleLocalRequests();
                if (!Connect()) {
                    ReportConnected(false);
                    WaitForWork(backoff);
                    backoff = std::min(backoff * 2, settings_.reconnectMaxSeconds);
                    continue;
                }
                backoff = settings_.reconnectMinSeconds;
                lastError_.clear();
                ReportConnected(true);
            }
            if (!PumpEvents() || !FollowMovedChannels() || !HandleRequests()) {
                if (lastError_.empty()) {
                    lastError_ = "connection lost";
                }
                Disconnect();
                ReportConnected(false);
                continue;
            }
            bool idle;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                idle = requests_.empty();
            }
            if (idle) {
                WaitForWork(1.0);
            }
        }
        // What was asked for before the client closed (a player leaving a
        // room as the game quits) still goes out, if the server is there;
        // its answers go nowhere.
        if (up_) {
            HandleRequests();
        }
    }

    // --- commands -------------------------------------------------------

    // Answers that mean "not here, not now" (a demoted primary, a cluster
    // without a quorum, a server still loading): the command did not run,
    // and the client reconnects to find the primary again.
    bool Unavailable(const redisReply* reply) {
        if (!reply || reply->type != REDIS_REPLY_ERROR) {
            return false;
        }
        std::string_view text = Text(reply);
        for (std::string_view code :
             {"READONLY", "CLUSTERDOWN", "LOADING", "MASTERDOWN", "TRYAGAIN"}) {
            if (text.substr(0, code.size()) == code) {
                lastError_ = "the server answered " + std::string(code);
                notRun_ = true;
                return true;
            }
        }
        return false;
    }

    bool Redirected(const redisReply* reply, redis::Redirect* redirect) {
        return settings_.topology == Topology::Cluster && reply &&
               reply->type == REDIS_REPLY_ERROR && redis::ParseRedirect(Text(reply), redirect);
    }

    // One command on its key's node, following MOVED (the slot has a new
    // owner) and ASK (this key already went ahead of its slot). Null when
    // the command failed to run or its answer was lost.
    Reply Call(const Keyed& command) {
        notRun_ = false;
        Node* node = Route(command.key);
        bool asking = false;
        for (int hop = 0; hop < kRedirects; ++hop) {
            redisContext* context = CommandsOf(node);
            if (!context) {
                return nullptr;
            }
            if (asking) {
                Append(context, {"ASKING"});
                if (!NextReply(context)) {
                    return nullptr;
                }
            }
            Reply reply = Command(context, command.args);
            redis::Redirect redirect;
            if (Redirected(reply.get(), &redirect)) {
                node = NodeAt(redirect.to);
                asking = redirect.ask;
                if (!asking) {
                    slots_[redirect.slot] = node;
                    slotsStale_ = true;
                }
                continue;
            }
            if (!reply || Unavailable(reply.get())) {
                return nullptr;
            }
            return reply;
        }
        lastError_ = "redirected in circles";
        return nullptr;
    }

    // The next answer on a node's command connection. Meanwhile the changes
    // that reach the subscription connections are handed on, so that a
    // delivery never waits for this client's own writes to be answered.
    // Null when the connection failed or the answer is overdue.
    Reply AwaitReply(Node* node) {
        redisContext* context = node->cmd.get();
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(settings_.timeoutSeconds);
        for (;;) {
            void* raw = nullptr;
            if (redisGetReplyFromReader(context, &raw) != REDIS_OK) {
                return nullptr;
            }
            if (raw) {
                return Reply(static_cast<redisReply*>(raw));
            }
            waiting_.assign(1, {context->fd, POLLIN, 0});
            waitingNodes_.assign(1, node);
            for (auto& [name, other] : nodes_) {
                if (other->sub && !other->sub->err) {
                    waiting_.push_back({other->sub->fd, POLLIN, 0});
                    waitingNodes_.push_back(other.get());
                }
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            int ready =
                left.count() > 0 ? poll(waiting_.data(), waiting_.size(), int(left.count())) : 0;
            if (ready == 0) {
                lastError_ = "no answer from " + node->address.Written();
                return nullptr;
            }
            for (size_t i = 1; ready > 0 && i < waiting_.size(); ++i) {
                // A subscription that fails is found again by the next
                // round of events, which reconnects.
                if (waiting_[i].revents) {
                    PumpNode(waitingNodes_[i]);
                }
            }
            if (ready > 0 && waiting_[0].revents && redisBufferRead(context) != REDIS_OK) {
                return nullptr;
            }
        }
    }

    // Sends the commands pipelined, each to its key's node, and gives their
    // answers in order; redirected ones are sent again one by one, in order.
    // An answer is null when its command failed to run or its answer was
    // lost; then the result is false. With `deliver`, changes that arrive
    // meanwhile are handed on (never while a record's snapshot is awaited:
    // until it is in, its changes are left waiting in the socket).
    bool Pipeline(const std::vector<Keyed>& commands, std::vector<Reply>* replies,
                  bool deliver = false) {
        replies->clear();
        replies->resize(commands.size());
        std::vector<Node*> sentTo(commands.size(), nullptr);
        std::vector<Node*> used;
        for (size_t i = 0; i < commands.size(); ++i) {
            Node* node = Route(commands[i].key);
            if (CommandsOf(node)) {
                Append(node->cmd.get(), commands[i].args);
                sentTo[i] = node;
                if (std::find(used.begin(), used.end(), node) == used.end()) {
                    used.push_back(node);
                }
            }
        }
        // Every node starts on its part before the first answer is awaited.
        std::vector<Node*> failed;
        for (Node* node : used) {
            if (!Flush(node->cmd.get())) {
                failed.push_back(node);
            }
        }
        std::vector<size_t> redirected;
        bool ok = true;
        for (size_t i = 0; i < commands.size(); ++i) {
            Node* node = sentTo[i];
            if (!node || std::find(failed.begin(), failed.end(), node) != failed.end()) {
                ok = false;
                continue;
            }
            Reply reply = deliver ? AwaitReply(node) : NextReply(node->cmd.get());
            redis::Redirect redirect;
            if (!reply) {
                failed.push_back(node);
                ok = false;
            } else if (Redirected(reply.get(), &redirect)) {
                redirected.push_back(i);
            } else if (Unavailable(reply.get())) {
                ok = false;
            } else {
                (*replies)[i] = std::move(reply);
            }
        }
        for (size_t i : redirected) {
            if (ok) {
                (*replies)[i] = Call(commands[i]);
                ok = (*replies)[i] != nullptr;
            }
        }
        return ok;
    }

    // --- events ---------------------------------------------------------

    // Handles one message of a node's subscription connection.
    void OnPush(Node* node, const redisReply* reply) {
        if (reply && reply->type == REDIS_REPLY_ERROR && !node->awaiting.empty()) {
            // A subscription the node refused (the slot is not its own):
            // asked again where it points, or after the map is read again.
            refused_.push_back(node->awaiting.front());
            node->awaiting.pop_front();
            redis::Redirect redirect;
            if (Redirected(reply, &redirect) && !redirect.ask) {
                slots_[redirect.slot] = NodeAt(redirect.to);
            } else {
                slotsStale_ = true;
            }
            return;
        }
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 3) {
            return;
        }
        std::string_view kind = Text(reply->element[0]);
        std::string channel(Text(reply->element[1]));
        if (kind == "ssubscribe") {
            auto it = std::find(node->awaiting.begin(), node->awaiting.end(), channel);
            if (it != node->awaiting.end()) {
                node->awaiting.erase(it);
            }
        } else if (kind == "sunsubscribe") {
            auto left = node->leaving.find(channel);
            if (left != node->leaving.end()) {
                node->leaving.erase(left);
                return;
            }
            // The server dropped the channel: its slot moved to another node.
            auto it = records_.find(channel);
            if (it != records_.end() && it->second.node == node) {
                it->second.synced = false;
                it->second.node = nullptr;
                moved_.push_back(channel);
                slotsStale_ = true;
            }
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
        if (event.version <= record.version) {
            return;  // already part of the snapshot
        }
        int rejected = 0;
        DbValue changed = redis::BuildRecord(event.leaves, &rejected);
        if (rejected) {
            Log("database: dropped " + std::to_string(rejected) + " bad values in " +
                redis::LoggedPath(record.path));
        }
        record.tree.Put(event.sub, changed.At(event.sub));
        record.version = event.version;
        Notify(record, event.sub.empty() ? record.path : record.path + "/" + event.sub);
    }

    void Notify(const Record& record, const std::string& changed) {
        for (Observer* observer : record.observers) {
            if (PathsOverlap(observer->path, changed)) {
                observer->Post(
                    queue_,
                    observer->Advance(record.tree.At(RelativePath(observer->path, record.path)),
                                      changed));
            }
        }
    }

    // Handles what a subscription connection has already received.
    bool PumpNode(Node* node) {
        for (;;) {
            void* raw = nullptr;
            if (redisGetReplyFromReader(node->sub.get(), &raw) != REDIS_OK) {
                return false;
            }
            if (raw) {
                Reply reply(static_cast<redisReply*>(raw));
                OnPush(node, reply.get());
                continue;
            }
            pollfd fd = {node->sub->fd, POLLIN, 0};
            if (node->quiet || poll(&fd, 1, 0) <= 0) {
                node->quiet = false;
                return true;
            }
            if (redisBufferRead(node->sub.get()) != REDIS_OK) {
                return false;
            }
        }
    }

    bool PumpEvents() {
        for (auto& [name, node] : nodes_) {
            if (node->sub && !PumpNode(node.get())) {
                return false;
            }
        }
        return true;
    }

    // Channels whose slot moved away are subscribed on the new owner, and
    // their records read again there.
    bool FollowMovedChannels() {
        if (moved_.empty()) {
            return true;
        }
        std::vector<std::string> moved;
        moved.swap(moved_);
        return RefreshSlots() && Sync(moved);
    }

    // Subscribes to the records' channels, then reads their snapshots, so no
    // change falls between the two.
    bool Sync(std::vector<std::string> keys) {
        std::vector<std::string> pending = keys;
        for (int attempt = 0; !pending.empty(); ++attempt) {
            if (attempt == kRedirects) {
                lastError_ = "no server took a subscription";
                return false;
            }
            if (attempt > 0) {
                // The map is changing under us: give it a moment.
                std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
                if (slotsStale_ && !RefreshSlots()) {
                    return false;
                }
            }
            std::vector<Node*> used;
            for (const std::string& key : pending) {
                auto it = records_.find(key);
                if (it == records_.end()) {
                    continue;
                }
                Node* node = Route(key);
                if (!node || !SubscriptionsOf(node)) {
                    if (!node) {
                        lastError_ = "no server holds the key's slot";
                    }
                    return false;
                }
                it->second.node = node;
                Append(node->sub.get(), {"SSUBSCRIBE", key});
                node->awaiting.push_back(key);
                if (std::find(used.begin(), used.end(), node) == used.end()) {
                    used.push_back(node);
                }
            }
            for (Node* node : used) {
                if (!Flush(node->sub.get())) {
                    return false;
                }
            }
            if (!AwaitSubscriptions(used)) {
                return false;
            }
            pending.swap(refused_);
            refused_.clear();
        }
        std::vector<Keyed> reads;
        for (const std::string& key : keys) {
            reads.push_back({key, {"FCALL_RO", "vk_read", "1", key}});
        }
        std::vector<Reply> replies;
        if (!Pipeline(reads, &replies)) {
            return false;
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            auto it = records_.find(keys[i]);
            if (it == records_.end()) {
                continue;
            }
            Record& record = it->second;
            std::vector<std::string> names;
            SplitPath(record.path, &names);
            std::vector<redis::Leaf> leaves;
            std::string failure;
            // A record that cannot be read is, to its observers, gone.
            RecordAnswer(replies[i].get(), 0, names[0], names[1], &leaves, &failure);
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

    // Waits until the nodes answered every subscription asked of them.
    bool AwaitSubscriptions(const std::vector<Node*>& nodes) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(settings_.timeoutSeconds);
        for (;;) {
            std::vector<pollfd> fds;
            for (Node* node : nodes) {
                if (!PumpNode(node)) {
                    return false;
                }
                if (!node->awaiting.empty()) {
                    fds.push_back({node->sub->fd, POLLIN, 0});
                }
            }
            if (fds.empty()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                lastError_ = "no answer to a subscription";
                return false;
            }
            poll(fds.data(), fds.size(), 50);
        }
    }

    // --- requests -------------------------------------------------------

    std::string RecordKeyOf(const std::vector<std::string>& keys) const {
        return redis::RecordKey(settings_.keyPrefix, keys[0], keys[1]);
    }

    // The stored leaves of the record top/record as the server answered them
    // (vk_read, or a vk_cas mismatch from element `first` on). False, with
    // why in failure and a log line naming the record, when the answer is a
    // failure of that record alone: damaged (it holds more than its tree
    // allows), refused, or holding more fields than such a record may.
    bool RecordAnswer(const redisReply* reply, size_t first, const std::string& top,
                      const std::string& record, std::vector<redis::Leaf>* leaves,
                      std::string* failure) {
        if (IsError(reply) || reply->type != REDIS_REPLY_ARRAY) {
            *failure = reply ? std::string(Text(reply)) : "no answer";
        } else if (reply->elements > first + 2 * (MaxRecordValues(top) + redis::kMarkFields)) {
            *failure = "answered more fields than a record of " + top + " holds";
        } else {
            *leaves = Pairs(reply, first);
            return true;
        }
        Log("database: reading " + redis::LoggedPath(top + "/" + record) + " failed: " + *failure);
        return false;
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
                HandleObserverRequest(request, false);
            } else {
                kept.push_back(std::move(request));
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            requests_.push_front(std::move(*it));
        }
    }

    // Returns false when the connection failed.
    bool HandleObserverRequest(Request& request, bool connected) {
        if (request.kind == Request::Kind::Unobserve) {
            std::string path =
                request.keys.empty() ? std::string(kConnectedPath) : JoinPath(request.keys);
            std::erase_if(observers_, [&](const std::unique_ptr<Observer>& observer) {
                if (observer->path != path) {
                    return false;
                }
                auto it = records_.find(observerRecord_[observer.get()]);
                if (it != records_.end() && (std::erase(it->second.observers, observer.get()),
                                             it->second.observers.empty())) {
                    Node* node = it->second.node;
                    if (connected && node && node->sub) {
                        Append(node->sub.get(), {"SUNSUBSCRIBE", it->first});
                        node->leaving.insert(it->first);
                        int done = 0;
                        redisBufferWrite(node->sub.get(), &done);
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
            observerRecord_[observer] = "";
            if (reported_) {
                observer->Post(queue_, observer->Advance(DbValue::Integer(connected_)));
            }
            return true;
        }
        std::string key = RecordKeyOf(request.keys);
        observerRecord_[observer] = key;
        Record& record = records_[key];
        record.path = JoinPath(request.keys, 0, kRecordDepth);
        record.observers.push_back(observer);
        if (record.synced) {
            observer->Post(queue_, observer->Advance(
                                       record.tree.At(RelativePath(observer->path, record.path))));
            return true;
        }
        return !connected || Sync({key});
    }

    // The write as one command, keyed by its record.
    Keyed SetCommand(const std::vector<std::string>& keys, const DbValue& value) {
        std::string sub = JoinPath(keys, kRecordDepth);
        std::vector<redis::Leaf> leaves;
        redis::FlattenValue(value, sub, &leaves);
        Keyed command{RecordKeyOf(keys), {}};
        std::vector<std::string>& args = command.args;
        args.reserve(5 + 2 * leaves.size());
        for (const char* fixed : {"FCALL", "vk_set", "1"}) {
            args.emplace_back(fixed);
        }
        args.push_back(command.key);
        args.push_back(JoinPath(keys));
        for (redis::Leaf& leaf : leaves) {
            args.push_back(std::move(leaf.first));
            args.push_back(std::move(leaf.second));
        }
        return command;
    }

    // Keeps the tree's index in step with a record that appeared or went;
    // value is the record's when known (the index of offers wants its room).
    void UpdateIndex(const std::vector<std::string>& keys, int64_t existed, int64_t exists,
                     const DbValue& value = DbValue()) {
        // Profiles are never listed: the server refuses them an index.
        if (existed == exists || keys[0] == "Profiles") {
            return;
        }
        std::string index = redis::IndexKey(settings_.keyPrefix, keys[0]);
        indexUpdates_.push_back(
            {index,
             {"FCALL", exists ? "vk_index_add" : "vk_index_del", "1", index, keys[0], keys[1]}});
        if (exists) {
            redis::AddIndexArguments(keys, value, &indexUpdates_.back().args);
        }
    }

    // Index updates stay queued until answered, so a lost connection only
    // delays them.
    bool FlushIndexUpdates() {
        if (indexUpdates_.empty()) {
            return true;
        }
        std::vector<Reply> replies;
        if (!Pipeline(indexUpdates_, &replies)) {
            return false;
        }
        indexUpdates_.clear();
        return true;
    }

    // Sends a run of writes in one pipeline. Unanswered ones are moved to
    // retry, to be sent again after a reconnect.
    bool SendWrites(std::vector<Request>& writes, std::deque<Request>* retry) {
        if (writes.empty()) {
            return FlushIndexUpdates();
        }
        std::vector<Keyed> commands;
        commands.reserve(writes.size());
        for (const Request& request : writes) {
            commands.push_back(SetCommand(request.keys, request.value));
        }
        std::vector<Reply> replies;
        bool ok = Pipeline(commands, &replies, /*deliver=*/true);
        // Answered once the lists are in step too, so a record whose write
        // was answered is found by the next read of its list.
        std::vector<std::pair<Completion, MaybeError>> answers;
        for (size_t i = 0; i < writes.size(); ++i) {
            Request& request = writes[i];
            const redisReply* reply = replies[i].get();
            if (!reply) {
                retry->push_back(std::move(request));
                continue;
            }
            if (IsError(reply)) {
                std::string message(Text(reply));
                Log("database: write to " + redis::LoggedPath(JoinPath(request.keys)) + " " +
                    message);
                if (request.done) {
                    answers.emplace_back(request.done, DatabaseError{message});
                }
                continue;
            }
            if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 3) {
                UpdateIndex(request.keys, Integer(reply->element[1]), Integer(reply->element[2]),
                            request.value);
            }
            if (request.done) {
                answers.emplace_back(request.done, std::nullopt);
            }
        }
        writes.clear();
        const bool listed = FlushIndexUpdates();
        for (auto& [done, error] : answers) {
            Post([done = std::move(done), error = std::move(error)] { done(error); });
        }
        return listed && ok;
    }

    // Runs the queued requests in order, writes in pipelined runs. When the
    // connection fails, what is left goes back to the head of the queue in
    // its order; only a transaction caught in flight fails instead.
    bool HandleRequests() {
        if (slotsStale_ && !RefreshSlots()) {
            return false;
        }
        std::deque<Request>& batch = batch_;
        std::vector<Request>& writes = writes_;
        std::deque<Request>& retry = retry_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(requests_);
        }
        bool ok = true;
        while (ok && !batch.empty()) {
            Request request = std::move(batch.front());
            batch.pop_front();
            if (request.kind == Request::Kind::Set) {
                writes.push_back(std::move(request));
                continue;
            }
            if (!SendWrites(writes, &retry)) {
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
                    if (!ok && request.transacted) {
                        retry.push_back(std::move(request));
                    }
                    break;
                default:
                    // A failed observer sync is redone on reconnect.
                    ok = HandleObserverRequest(request, true);
                    break;
            }
        }
        ok = ok && SendWrites(writes, &retry);
        if (!ok) {
            for (Request& request : writes) {
                retry.push_back(std::move(request));
            }
            for (Request& request : batch) {
                retry.push_back(std::move(request));
            }
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = retry.rbegin(); it != retry.rend(); ++it) {
                requests_.push_front(std::move(*it));
            }
        }
        batch.clear();
        writes.clear();
        retry.clear();
        return ok;
    }

    // A page of a list: the index names the records, a page at a time;
    // FCALL, as the function takes out what a raw write put there. False
    // when the connection failed.
    bool ReadListPage(Request& request, DbValue* value, std::string* failure,
                      std::optional<std::string>* next) {
        const std::string& top = request.keys[0];
        const std::string index = redis::IndexKey(settings_.keyPrefix, top);
        // Offers and rooms live under generated keys only; any other name
        // is junk a raw write left, whatever the server answers.
        const bool generated = top == "Waiting" || top == "Gaming";
        const size_t limit = size_t(std::clamp(request.limit, 0, kMaxListPage));
        std::vector<std::string> names;
        std::string after = request.after;
        bool more = limit > 0;
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPageSeconds);
        for (bool first = true;
             more && names.size() < limit && (first || std::chrono::steady_clock::now() < end);
             first = false) {
            std::vector<std::string> args = {"FCALL", "vk_index_range", "1", index,
                                             std::to_string(limit - names.size())};
            if (!after.empty()) {
                args.push_back(after);
            }
            Reply reply = Call({index, std::move(args)});
            if (!reply) {
                return false;
            }
            if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 1 ||
                reply->element[0]->type != REDIS_REPLY_INTEGER) {
                *failure = IsError(reply.get()) ? std::string(Text(reply.get()))
                                                : "an unreadable page of " + top;
                return true;
            }
            more = reply->element[0]->integer != 0;
            for (size_t i = 1; i < reply->elements && names.size() < limit; ++i) {
                std::string name;
                if (redis::IndexMemberKey(Text(reply->element[i]), &name)) {
                    after = name;
                    if (!generated || IsGeneratedKey(name)) {
                        names.push_back(std::move(name));
                    }
                }
            }
        }
        if (more) {
            *next = after;
        }
        std::erase_if(names, [&](const std::string& name) { return request.cutOff.count(name); });
        std::vector<Reply> records;
        for (size_t first = 0; first < names.size(); first += kRecordReadsInFlight) {
            std::vector<Keyed> reads;
            for (size_t i = first; i < std::min(names.size(), first + kRecordReadsInFlight); ++i) {
                std::string key = redis::RecordKey(settings_.keyPrefix, top, names[i]);
                reads.push_back({key, {"FCALL_RO", "vk_read", "1", key}});
            }
            if (request.singly) {
                for (const Keyed& read : reads) {
                    records.push_back(Call(read));
                    if (!records.back()) {
                        if (!notRun_) {
                            const std::string& name = names[records.size() - 1];
                            request.cutOff.insert(name);
                            Log("database: left out " + redis::LoggedPath(top + "/" + name) +
                                " of a page, whose answer cut the connection off");
                        }
                        return false;
                    }
                }
                continue;
            }
            std::vector<Reply> chunk;
            if (!Pipeline(reads, &chunk)) {
                request.singly = true;
                return false;
            }
            for (Reply& reply : chunk) {
                records.push_back(std::move(reply));
            }
        }
        for (size_t i = 0; i < names.size(); ++i) {
            std::vector<redis::Leaf> leaves;
            std::string unreadable;
            if (!RecordAnswer(records[i].get(), 0, top, names[i], &leaves, &unreadable)) {
                // Refused or damaged, not gone: left out (and logged), still
                // listed, passed over as an offer no one can claim.
                continue;
            }
            int rejected = 0;
            DbValue child = redis::BuildRecord(leaves, &rejected);
            if (child.IsNull()) {
                // Listed but gone (its writer stopped between the two
                // steps, or a player listed it): records are listed only
                // after they exist, so the entry is stale.
                UpdateIndex({top, names[i]}, 1, 0);
            }
            value->Put(names[i], std::move(child));
        }
        return FlushIndexUpdates();
    }

    bool HandleRead(Request& request) {
        DbValue value;
        std::string failure;
        std::optional<std::string> next;
        if (request.keys.size() == 1) {
            if (!ReadListPage(request, &value, &failure, &next)) {
                return false;
            }
        } else {
            std::string record = RecordKeyOf(request.keys);
            // Reads go as FCALL_RO: FCALL needs the right to write its keys,
            // and a player may only read some (the remote configuration).
            Reply reply = Call({record, {"FCALL_RO", "vk_read", "1", record}});
            if (!reply) {
                return false;
            }
            std::vector<redis::Leaf> leaves;
            RecordAnswer(reply.get(), 0, request.keys[0], request.keys[1], &leaves, &failure);
            int rejected = 0;
            value = ChildrenAfter(
                redis::BuildRecord(leaves, &rejected).At(JoinPath(request.keys, kRecordDepth)),
                request.after, request.limit, &next);
        }
        DbSnapshot snapshot{request.keys.back(), std::move(value)};
        Post([done = std::move(request.read), failure, snapshot = std::move(snapshot), next] {
            if (failure.empty()) {
                done(std::nullopt, snapshot, next);
            } else {
                done(DatabaseError{failure}, DbSnapshot{}, std::nullopt);
            }
        });
        return true;
    }

    void Transacted(Request& request, MaybeError error, bool committed, DbValue value) {
        Post([done = std::move(request.transacted), error = std::move(error), committed,
              snapshot = DbSnapshot{request.keys.back(), std::move(value)}] {
            done(error, committed, snapshot);
        });
        request.transacted = nullptr;
    }

    // Compare-and-set: run the function on the value we know, and commit
    // only if the server still holds that value; otherwise run it again on
    // the value the server answered with. Returns false when the connection
    // failed; the request keeps its completion when it is to run again after
    // the reconnect (nothing of it ran).
    bool HandleTransaction(Request& request) {
        std::string key = RecordKeyOf(request.keys);
        std::string sub = JoinPath(request.keys, kRecordDepth);
        Reply reply = Call({key, {"FCALL_RO", "vk_read", "1", key}});
        if (!reply) {
            if (!notRun_) {
                Transacted(request, DatabaseError{"connection lost"}, false, DbValue());
            }
            return false;
        }
        std::vector<redis::Leaf> answer;
        std::string failure;
        if (!RecordAnswer(reply.get(), 0, request.keys[0], request.keys[1], &answer, &failure)) {
            Transacted(request, DatabaseError{failure}, false, DbValue());
            return true;
        }
        int rejected = 0;
        DbValue current = redis::BuildRecord(answer, &rejected).At(sub);
        for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
            TransactionResult result = request.update(current);
            if (result.abort) {
                Transacted(request, std::nullopt, false, current);
                return true;
            }
            if (!HasValidKeys(result.value)) {
                Transacted(request, DatabaseError{"invalid key in value"}, false, DbValue());
                return true;
            }
            std::vector<redis::Leaf> expected;
            redis::FlattenValue(current, sub, &expected);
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
            reply = Call({key, std::move(args)});
            if (!reply) {
                if (!notRun_) {
                    Transacted(request, DatabaseError{"connection lost"}, false, DbValue());
                }
                return false;
            }
            if (IsError(reply.get()) || reply->type != REDIS_REPLY_ARRAY || reply->elements < 1) {
                std::string message(Text(reply.get()));
                Log("database: transaction on " + redis::LoggedPath(JoinPath(request.keys)) + " " +
                    message);
                Transacted(request, DatabaseError{message}, false, DbValue());
                return true;
            }
            if (Integer(reply->element[0]) == 1 && reply->elements == 4) {
                UpdateIndex(request.keys, Integer(reply->element[2]), Integer(reply->element[3]));
                Transacted(request, std::nullopt, true, std::move(result.value));
                return FlushIndexUpdates();
            }
            if (!RecordAnswer(reply.get(), 1, request.keys[0], request.keys[1], &answer,
                              &failure)) {
                Transacted(request, DatabaseError{failure}, false, DbValue());
                return true;
            }
            rejected = 0;
            current = redis::BuildRecord(answer, &rejected).At(sub);
        }
        Transacted(request, DatabaseError{"transaction gave up after repeated conflicts"}, false,
                   DbValue());
        return true;
    }

    RedisSettings settings_;
    MainQueue& queue_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<int64_t>* serverClock_;
    int wake_ = -1;
    std::thread thread_;

    std::mutex mutex_;
    std::deque<Request> requests_;
    bool stopping_ = false;

    // Worker thread only.
    std::map<std::string, std::unique_ptr<Node>> nodes_;
    Node* primary_ = nullptr;   // outside a cluster
    std::vector<Node*> slots_;  // on a cluster: each slot's primary
    bool slotsStale_ = false;   // a redirection said the map changed
    bool up_ = false;
    bool notRun_ = false;  // the last failed command certainly did not run
    bool reported_ = false;
    bool connected_ = false;
    std::string lastError_;
    std::map<std::string, Record> records_;
    std::vector<std::unique_ptr<Observer>> observers_;
    std::map<const Observer*, std::string> observerRecord_;
    std::vector<std::string> moved_;    // channels the server dropped as their slot moved
    std::vector<std::string> refused_;  // subscriptions a node refused
    std::vector<Keyed> indexUpdates_;
    // HandleRequests' queues, reused so that a batch costs no allocation of
    // its own; empty between calls.
    std::deque<Request> batch_;
    std::vector<Request> writes_;
    std::deque<Request> retry_;
    CommandArgs args_;
    // AwaitReply's poll set and whose sockets they are.
    std::vector<pollfd> waiting_;
    std::vector<Node*> waitingNodes_;
};

RedisDatabase::RedisDatabase(RedisSettings settings, MainQueue& queue)
    : queue_(queue),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      serverClockMs_(kNoServerClock),
      worker_(std::make_unique<Worker>(std::move(settings), queue, alive_, &serverClockMs_)) {}

int64_t RedisDatabase::KeyClockMs() {
    const int64_t offset = serverClockMs_.load();
    if (offset != kNoServerClock) {
        return BootMs() + offset;
    }
    // Not asked yet: the machine's own clock, the nearest to the server's.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

RedisDatabase::~RedisDatabase() {
    alive_->store(false);
    worker_.reset();
}

void RedisDatabase::SetValue(const std::string& path, DbValue value, Completion done) {
    Request request;
    std::string problem = CheckPath(path, Access::Write, &request.keys);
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
    SetValue(path, DbValue(), nullptr);
}

void RedisDatabase::AddObserver(const std::string& path, bool childAdded,
                                SnapshotCallback callback) {
    Request request;
    if (!CheckPath(path, Access::Observe, &request.keys).empty() || !callback) {
        return;
    }
    request.kind = Request::Kind::Observe;
    request.observer = std::make_unique<Observer>();
    request.observer->path =
        request.keys.empty() ? std::string(kConnectedPath) : JoinPath(request.keys);
    request.observer->childAdded = childAdded && !request.keys.empty();
    request.observer->callback = std::make_shared<const SnapshotCallback>(std::move(callback));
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

void RedisDatabase::Read(const std::string& path, bool page, const std::string& after, int limit,
                         PageCallback done) {
    Request request;
    std::string problem = CheckRead(path, page, after, &request.keys);
    if (!problem.empty()) {
        queue_.Post([done, problem] { done(DatabaseError{problem}, DbSnapshot{}, std::nullopt); });
        return;
    }
    request.kind = Request::Kind::Read;
    request.limit = limit;
    request.after = after;
    request.read = std::move(done);
    worker_->Submit(std::move(request));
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
