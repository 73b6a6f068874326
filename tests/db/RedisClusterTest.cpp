// The Redis backend on the engines it scales onto: a cluster whose slots
// move while a match runs, and a primary that Sentinel replaces.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include "ClusterTestSupport.h"
#include "db/DatabasePath.h"
#include "db/RedisRecordCodec.h"
#include "db/RedisSlots.h"

using db::DbSnapshot;
using db::DbValue;
using db::MaybeError;

namespace {

TEST(RedisSlots, KeysHashByTheirTagAsRedisClusterDoes) {
    // 0x31C3 is the known check value of the CRC16 used for Redis Cluster slots over "123456789".
    EXPECT_EQ(db::redis::Crc16("123456789"), 0x31C3);
    struct Case {
        const char* key;
        // KeySlot hashes only the text between the first '{' and the next '}' when that text is
        // non-empty, and otherwise the whole key. So "foo{{bar}}zap" hashes "{bar", while
        // "foo{}{bar}" and "foo{bar" hash whole.
        const char* same;  // hashes as this text
    } cases[] = {{"vk:{Gaming/abc}", "Gaming/abc"},
                 {"vk:{Gaming/abc}:x", "Gaming/abc"},
                 {"vk:{Waiting}:index", "Waiting"},
                 {"foo{}{bar}", "foo{}{bar}"},  // an empty tag hashes the whole key
                 {"foo{{bar}}zap", "{bar"},
                 {"foo{bar", "foo{bar"},
                 {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(db::redis::KeySlot(c.key), db::redis::Crc16(c.same) % 16384) << c.key;
    }
    // The fixed slot 12182 for "foo" ties KeySlot to the value a Redis Cluster server gives.
    EXPECT_EQ(db::redis::KeySlot("foo"), 12182);
}

// Only "MOVED" or "ASK" followed by a slot from 0 to 16383 and a host:port with a non-empty,
// space-free host and a port from 1 to 65535 parses. A bracketed IPv6 host comes back without its
// brackets.
TEST(RedisSlots, RedirectionsAndAddressesFromServersAreChecked) {
    struct Case {
        const char* error;
        bool ok;
        bool ask;
        int slot;
        const char* host;
        int port;
    } cases[] = {{"MOVED 3999 127.0.0.1:6381", true, false, 3999, "127.0.0.1", 6381},
                 {"ASK 16383 10.0.0.2:7000", true, true, 16383, "10.0.0.2", 7000},
                 {"MOVED 1 [::1]:7000", true, false, 1, "::1", 7000},
                 {"MOVED 16384 127.0.0.1:6381", false, false, 0, "", 0},
                 {"MOVED -1 127.0.0.1:6381", false, false, 0, "", 0},
                 {"MOVED 1 127.0.0.1:0", false, false, 0, "", 0},
                 {"MOVED 1 127.0.0.1:65536", false, false, 0, "", 0},
                 {"MOVED 1 :6381", false, false, 0, "", 0},
                 {"MOVED 1 host name:6381", false, false, 0, "", 0},
                 {"MOVED 1 127.0.0.1", false, false, 0, "", 0},
                 {"MOVED 12", false, false, 0, "", 0},
                 {"ERR something else", false, false, 0, "", 0},
                 {"", false, false, 0, "", 0}};
    for (const Case& c : cases) {
        db::redis::Redirect redirect;
        // ASSERT stops the loop on a wrong verdict, so the field checks below only ever read a
        // redirect that was actually parsed.
        ASSERT_EQ(db::redis::ParseRedirect(c.error, &redirect), c.ok) << c.error;
        if (c.ok) {
            EXPECT_EQ(redirect.ask, c.ask) << c.error;
            EXPECT_EQ(redirect.slot, c.slot) << c.error;
            EXPECT_EQ(redirect.to.host, c.host) << c.error;
            EXPECT_EQ(redirect.to.port, c.port) << c.error;
        }
    }
}

// Replies built by hand, as a faulty or hostile server could send them.
struct FakeReply {
    // owned keeps the children alive, and elements holds pointers to their replies. reply.element
    // points into that vector, so neither vector may change once Array has filled them.
    std::vector<std::unique_ptr<FakeReply>> owned;
    std::vector<redisReply*> elements;
    // Value-initialising zeroes every field, so fields left unset, such as str on integers and
    // arrays, stay null.
    redisReply reply{};
    std::string text;

    static std::unique_ptr<FakeReply> Integer(long long value) {
        auto r = std::make_unique<FakeReply>();
        r->reply.type = REDIS_REPLY_INTEGER;
        r->reply.integer = value;
        return r;
    }
    static std::unique_ptr<FakeReply> String(std::string value) {
        auto r = std::make_unique<FakeReply>();
        r->text = std::move(value);
        r->reply.type = REDIS_REPLY_STRING;
        // str points into text. Because each FakeReply lives on the heap behind a unique_ptr,
        // moving the pointer around leaves that address valid.
        r->reply.str = r->text.data();
        r->reply.len = r->text.size();
        return r;
    }
    static std::unique_ptr<FakeReply> Array(std::vector<std::unique_ptr<FakeReply>> items) {
        auto r = std::make_unique<FakeReply>();
        r->reply.type = REDIS_REPLY_ARRAY;
        for (auto& item : items) {
            r->elements.push_back(&item->reply);
            r->owned.push_back(std::move(item));
        }
        r->reply.elements = r->elements.size();
        r->reply.element = r->elements.data();
        return r;
    }
};

// The comma fold pushes the arguments in order, so Array(Int(0), Int(1)) builds [0, 1], and
// Array() builds an empty array.
template <typename... T>
std::unique_ptr<FakeReply> Array(T... items) {
    std::vector<std::unique_ptr<FakeReply>> list;
    (list.push_back(std::move(items)), ...);
    return FakeReply::Array(std::move(list));
}
std::unique_ptr<FakeReply> Int(long long v) {
    return FakeReply::Integer(v);
}
std::unique_ptr<FakeReply> Str(std::string v) {
    return FakeReply::String(std::move(v));
}

TEST(RedisSlots, SlotMapsAndSentinelAnswersAreCheckedBeforeUse) {
    db::redis::NodeAddress asked{"10.0.0.1", 7000};
    std::vector<db::redis::SlotRange> ranges;
    auto good = Array(Array(Int(0), Int(8191), Array(Str("127.0.0.1"), Int(7001), Str("id"))),
                      Array(Int(8192), Int(16383), Array(Str(""), Int(7002))));
    ASSERT_TRUE(db::redis::ParseClusterSlots(&good->reply, asked, &ranges));
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].primary, (db::redis::NodeAddress{"127.0.0.1", 7001}));
    EXPECT_EQ(ranges[1].first, 8192);
    EXPECT_EQ(ranges[1].primary, (db::redis::NodeAddress{"10.0.0.1", 7002}));  // "": the node asked

    // The refused shapes are a non-array, a last slot of 16384, first after last, a negative
    // first, port 0, a port given as a string, a host with a space, a range with no node, a node
    // with no port, and an entry that is not an array.
    std::unique_ptr<FakeReply> bad[] = {Str("not a map"),
                                        Array(Array(Int(0), Int(16384), Array(Str("h"), Int(1)))),
                                        Array(Array(Int(9), Int(8), Array(Str("h"), Int(1)))),
                                        Array(Array(Int(-1), Int(8), Array(Str("h"), Int(1)))),
                                        Array(Array(Int(0), Int(8), Array(Str("h"), Int(0)))),
                                        Array(Array(Int(0), Int(8), Array(Str("h"), Str("7000")))),
                                        Array(Array(Int(0), Int(8), Array(Str("h h"), Int(7000)))),
                                        Array(Array(Int(0), Int(8))),
                                        Array(Array(Int(0), Int(8), Array(Str("h")))),
                                        Array(Str("x"))};
    for (auto& reply : bad) {
        ranges.clear();
        EXPECT_FALSE(db::redis::ParseClusterSlots(&reply->reply, asked, &ranges));
        // The output must stay empty after a failure, so nothing from a refused reply is kept.
        EXPECT_TRUE(ranges.empty());
    }

    db::redis::NodeAddress primary;
    auto named = Array(Str("127.0.0.1"), Str("6380"));
    ASSERT_TRUE(db::redis::ParseSentinelPrimary(&named->reply, &primary));
    EXPECT_EQ(primary, (db::redis::NodeAddress{"127.0.0.1", 6380}));
    // A sentinel's answer must be exactly a non-empty host and a port in decimal text. A port of
    // "0", trailing characters, an empty host, a third element, a flat string and a null reply are
    // all refused.
    std::unique_ptr<FakeReply> unnamed[] = {Array(),
                                            Array(Str("127.0.0.1"), Str("0")),
                                            Array(Str("127.0.0.1"), Str("6380x")),
                                            Array(Str(""), Str("6380")),
                                            Array(Str("a"), Str("1"), Str("2")),
                                            Str("127.0.0.1:6380")};
    for (auto& reply : unnamed) {
        EXPECT_FALSE(db::redis::ParseSentinelPrimary(&reply->reply, &primary));
    }
    EXPECT_FALSE(db::redis::ParseSentinelPrimary(nullptr, &primary));
}

// One side of a match: sends numbered messages into the other side's inbox
// and records, in order, what arrives in its own.
struct Side {
    db::RedisDatabase client;
    std::string outbox;
    int sent = 0;
    std::vector<int> received;
    int liveEvents = 0;
    int liveGone = 0;
    // drops rises by one for each report that the connection is down.
    int drops = 0;  // times the client reported its connection lost
    bool up = false;

    // The constructor registers three observers: new children of the inbox, the connection state,
    // and the room's Live field. A side's inbox is the other side's outbox, since the two are
    // built with in and out swapped.
    Side(db::RedisSettings settings, MainQueue& queue, const std::string& room,
         const std::string& in, const std::string& out)
        : client(std::move(settings), queue), outbox(room + "/" + out) {
        client.ObserveChildAdded(room + "/" + in, [this](const DbSnapshot& message) {
            // Send writes each number as both key and value, so atoi recovers it and received
            // should read 0, 1, 2 and so on.
            received.push_back(std::atoi(message.value.AsString().c_str()));
        });
        client.ObserveValue(".info/connected", [this](const DbSnapshot& state) {
            up = state.value.AsBool();
            drops += !up;
        });
        client.ObserveValue(room + "/Live", [this](const DbSnapshot& live) {
            liveEvents += live.Exists();
            liveGone += !live.Exists();
        });
    }
    void Send() {
        client.SetValue(outbox + "/" + std::to_string(sent), DbValue::String(std::to_string(sent)),
                        nullptr);
        ++sent;
    }
};

// For example, Sequence(3) is {0, 1, 2}, the order in which a side should have received three
// messages.
std::vector<int> Sequence(int count) {
    std::vector<int> all;
    for (int i = 0; i < count; ++i) {
        all.push_back(i);
    }
    return all;
}

// A room and both its players, each on a client of its own.
struct Match {
    MainQueue queue;
    std::string room;
    std::string key;  // the room's hash
    std::unique_ptr<Side> creator;
    std::unique_ptr<Side> joiner;

    explicit Match(const db::RedisSettings& settings) {
        // A throwaway memory database is used here only to generate a fresh room key.
        db::MemoryDatabase keys(std::make_shared<db::MemoryServer>(), queue);
        room = "Gaming/" + keys.GenerateKey();
        // key is the record key for the room's last path segment, used below to find the owning
        // node and slot and to count the hash's fields.
        key = db::redis::RecordKey("vk", "Gaming", db::LastKey(room));
        creator = std::make_unique<Side>(settings, queue, room, "ToCreator", "ToJoiner");
        joiner = std::make_unique<Side>(settings, queue, room, "ToJoiner", "ToCreator");
    }

    // The creator writes the room; true once the joiner sees it.
    bool Open() {
        bool created = false;
        creator->client.SetValue(room, DbValue::Node({{"Live", DbValue::String("20261212093000")}}),
                                 [&](const MaybeError& error) { created = !error; });
        // Waiting for the joiner's first Live event shows its observers are in place before any
        // message is sent.
        return PumpUntil(queue, [&] { return created && joiner->liveEvents == 1; });
    }

    void Exchange(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            creator->Send();
            joiner->Send();
            PumpFor(queue, 0.02);
        }
    }

    // Waits until every message sent has arrived, then a little more, so
    // that anything delivered twice would show.
    void ExpectAllDelivered() {
        EXPECT_TRUE(PumpUntil(
            queue,
            [&] {
                // The test uses >= rather than ==, so the wait ends once everything has arrived.
                // The exact comparisons that follow, made after 0.2 s more, catch any repeat.
                return int(creator->received.size()) >= joiner->sent &&
                       int(joiner->received.size()) >= creator->sent;
            },
            20.0))
            << creator->received.size() << "/" << joiner->sent << " " << joiner->received.size()
            << "/" << creator->sent;
        PumpFor(queue, 0.2);
        EXPECT_EQ(creator->received, Sequence(joiner->sent));
        EXPECT_EQ(joiner->received, Sequence(creator->sent));
    }

    // The fields the room's hash holds: every message, the room, its version
    // and the bound on its messages, and once the joiner wrote, the mark
    // that it had its joiner.
    std::string Fields() const {
        // For example, after 13 messages from each side the hash holds 26 message fields, plus 3,
        // plus 1 for the joiner's mark, which gives "30".
        return std::to_string(creator->sent + joiner->sent + 3 + (joiner->sent > 0 ? 1 : 0));
    }
};

TEST(RedisClusterTest, AMatchLosesAndRepeatsNothingWhileItsRoomMovesToAnotherPrimary) {
    RedisCluster cluster(3, ServerSetUp::Shipped);
    ASSERT_TRUE(cluster.ok());
    Match match(cluster.Settings());
    ASSERT_TRUE(match.Open());
    match.Exchange(5);
    // The next node, wrapping round, receives the slot; with 3 nodes, a room on node 2 moves to
    // node 0.
    int from = cluster.OwnerOf(match.key);
    int to = (from + 1) % cluster.size();
    int slot = db::redis::KeySlot(match.key);
    // Messages flow while the slot is marked, while its keys move, and
    // after every node knows the new owner.
    ASSERT_TRUE(cluster.MoveSlot(slot, to, [&] { match.Exchange(3); }));
    // Afterwards the record exists on the new owner and the old owner's slot holds no keys.
    EXPECT_EQ(cluster.node(to).Run({"EXISTS", match.key}), "1");
    EXPECT_EQ(cluster.node(from).Run({"CLUSTER", "COUNTKEYSINSLOT", std::to_string(slot)}), "0");
    match.Exchange(5);
    match.ExpectAllDelivered();
    // Following the slot is no reconnection.
    EXPECT_EQ(match.creator->drops + match.joiner->drops, 0);
    // The new owner holds every message.
    EXPECT_EQ(cluster.node(to).Run({"HLEN", match.key}), match.Fields());
    // The room's own observer still fires there: the creator leaves, and the
    // joiner sees the room go, once.
    const int gone = match.joiner->liveGone;
    // Removing the room must fire the joiner's Live observer on the new owner once. The extra 0.1
    // s lets any duplicate show, and liveEvents stays at 1, from Open.
    match.creator->client.RemoveValue(match.room);
    EXPECT_TRUE(PumpUntil(match.queue, [&] { return match.joiner->liveGone == gone + 1; }));
    PumpFor(match.queue, 0.1);
    EXPECT_EQ(match.joiner->liveGone, gone + 1);
    EXPECT_EQ(match.joiner->liveEvents, 1);
}

// A client whose write waits for its answer (here a primary that holds back
// writes) still hands on the changes other primaries send it meanwhile.
TEST(RedisClusterTest, ChangesReachObserversWhileTheClientsOwnWriteAwaitsItsAnswer) {
    RedisCluster cluster(2, ServerSetUp::Shipped);
    ASSERT_TRUE(cluster.ok());
    MainQueue queue;
    db::MemoryDatabase keys(std::make_shared<db::MemoryServer>(), queue);
    std::string slow = "Gaming/" + keys.GenerateKey();
    std::string fast = "Gaming/" + keys.GenerateKey();
    auto owner = [&](const std::string& room) {
        return cluster.OwnerOf(db::redis::RecordKey("vk", "Gaming", db::LastKey(room)));
    };
    // Fresh keys are drawn until the two rooms hash to different primaries, so that pausing one
    // primary leaves the other free.
    while (owner(fast) == owner(slow)) {
        fast = "Gaming/" + keys.GenerateKey();
    }
    db::RedisDatabase client(cluster.Settings(), queue);
    db::RedisDatabase peer(cluster.Settings(), queue);
    int made = 0;
    for (const std::string& room : {slow, fast}) {
        peer.SetValue(room, DbValue::Node({{"Live", DbValue::String("20261212093000")}}),
                      [&](const MaybeError& error) { made += !error; });
    }
    ASSERT_TRUE(PumpUntil(queue, [&] { return made == 2; }));
    std::vector<std::string> received;
    bool observing = false;
    client.ObserveChildAdded(fast + "/ToJoiner",
                             [&](const DbSnapshot& message) { received.push_back(message.key); });
    client.ObserveValue(fast + "/Live", [&](const DbSnapshot&) { observing = true; });
    // The Live observer's first event shows the client is watching the fast room before the test
    // goes on.
    ASSERT_TRUE(PumpUntil(queue, [&] { return observing; }));

    // CLIENT PAUSE ... WRITE makes the slow room's primary hold write commands for 1.5 s, so the
    // client's SetValue gets no answer meanwhile.
    cluster.node(owner(slow)).Run({"CLIENT", "PAUSE", "1500", "WRITE"});
    bool answered = false;
    client.SetValue(slow + "/ToCreator/0", DbValue::String("held back"),
                    [&](const MaybeError& error) { answered = !error; });
    PumpFor(queue, 0.1);
    peer.SetValue(fast + "/ToJoiner/0", DbValue::String("on time"), nullptr);
    // The wait ends at whichever comes first. The message on the other primary must arrive while
    // the held write is still unanswered.
    ASSERT_TRUE(PumpUntil(queue, [&] { return !received.empty() || answered; }));
    EXPECT_EQ(received, std::vector<std::string>{"0"});
    EXPECT_FALSE(answered) << "the change waited for the held-back write";
    EXPECT_TRUE(PumpUntil(queue, [&] { return answered; }));
}

TEST(RedisSentinelTest, ClientsFollowThePrimaryThroughADemotionAndAFailoverAndLoseNoMessage) {
    RedisSentinelGroup group(ServerSetUp::Shipped);
    ASSERT_TRUE(group.ok());
    Match match(group.Settings());
    ASSERT_TRUE(match.Open());
    match.Exchange(5);
    match.ExpectAllDelivered();
    // Stored on the replica too, before the primary goes.
    auto replicated = [&] {
        return WaitFor(
            [&] {
                return group.Replica()->Run({"HLEN", match.key}) == match.Fields();
            },
            10.0);
    };

    // The primary is demoted under the clients, its connections kept: its
    // writes are refused (READONLY), and while the sentinel still names it
    // the clients wait, keeping what they send, until it is primary again.
    RedisServer* first = group.Primary();
    RedisServer* other = group.Replica();
    ASSERT_TRUE(replicated());
    std::string firstPort = std::to_string(first->port());
    // The roles are swapped by hand while the sentinel still names first as primary. first now
    // refuses writes, so both clients should report the connection down and keep what they send.
    ASSERT_EQ(other->Run({"REPLICAOF", "NO", "ONE"}), "OK");
    ASSERT_EQ(first->Run({"REPLICAOF", "127.0.0.1", std::to_string(other->port())}), "OK");
    match.Exchange(3);
    EXPECT_TRUE(PumpUntil(match.queue, [&] { return !match.creator->up && !match.joiner->up; }));
    // Swapping back makes first primary again, and the held messages must then arrive once each.
    ASSERT_EQ(first->Run({"REPLICAOF", "NO", "ONE"}), "OK");
    ASSERT_EQ(other->Run({"REPLICAOF", "127.0.0.1", firstPort}), "OK");
    match.Exchange(2);
    match.ExpectAllDelivered();

    // The primary dies: what is sent meanwhile waits for the next one.
    ASSERT_TRUE(WaitFor(
        [&] {
            // The test waits until the replica's link to the primary is up before the kill, so the
            // replica is known to hold everything.
            return other->Run({"INFO", "replication"}).find("master_link_status:up") !=
                   std::string::npos;
        },
        10.0));
    ASSERT_TRUE(replicated());
    // Stop kills the process with SIGKILL, as a crash would, and the messages sent next wait for
    // the sentinel to promote the replica.
    first->Stop();
    match.Exchange(5);
    ASSERT_TRUE(group.WaitForNewPrimary(first));
    match.Exchange(5);
    match.ExpectAllDelivered();
    EXPECT_EQ(group.Primary(), other);
    // At least two drops each: one from the demotion and one from the primary's death.
    EXPECT_GE(match.creator->drops, 2);
    EXPECT_GE(match.joiner->drops, 2);
    EXPECT_TRUE(match.creator->up && match.joiner->up);
    EXPECT_EQ(other->Run({"HLEN", match.key}), match.Fields());
}

// Players ask the sentinels for the primary without a password, so that is
// all anyone who reaches a sentinel may do there.
TEST(RedisSentinelTest, APlayerMayOnlyAskASentinelForThePrimary) {
    RedisSentinelGroup group(ServerSetUp::Shipped);
    ASSERT_TRUE(group.ok());
    RedisServer& sentinel = group.sentinel();
    // Without a password, a player can still ask the sentinel for the primary's host and port.
    EXPECT_EQ(Lines(sentinel.RunAs("", "", {"SENTINEL", "GET-MASTER-ADDR-BY-NAME", "velkurano"})),
              (std::vector<std::string>{"127.0.0.1", std::to_string(group.Primary()->port())}));
    const std::vector<std::vector<std::string>> denied = {
        {"SENTINEL", "REMOVE", "velkurano"},
        {"SENTINEL", "SET", "velkurano", "quorum", "9"},
        {"SENTINEL", "FAILOVER", "velkurano"},
        {"SENTINEL", "RESET", "*"},
        {"SENTINEL", "MONITOR", "other", "127.0.0.1", "1", "1"},
        {"SENTINEL", "CONFIG", "SET", "resolve-hostnames", "yes"},
        {"SENTINEL", "MASTERS"},
        {"SENTINEL", "IS-MASTER-DOWN-BY-ADDR", "127.0.0.1", "1", "0", "*"},
        {"PUBLISH", "__sentinel__:hello", "x"},
        {"SHUTDOWN"},
        {"ACL", "LIST"},
        {"CLIENT", "LIST"},
        {"INFO"},
    };
    for (const std::vector<std::string>& command : denied) {
        std::string reply = sentinel.RunAs("", "", command);
        // rfind with position 0 tests for a prefix: each refused command must answer with a NOPERM
        // error.
        EXPECT_EQ(reply.rfind("NOPERM", 0), 0u)
            << command[0] << " " << command[1 % command.size()] << ": " << reply;
    }
    // Run as the administrator, SENTINELS lists the other sentinels, and this one must know of
    // two.
    EXPECT_EQ(Lines(sentinel.Run({"SENTINEL", "SENTINELS", "velkurano"})).size(), 2u);
}

}  // namespace
