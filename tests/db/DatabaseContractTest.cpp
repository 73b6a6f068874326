// One contract for every backend: each test runs against the in-process
// database, a real redis-server, and a three-primary Redis Cluster, the two
// servers with the limits shipped for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "../support/LogCapture.h"
#include "ClusterTestSupport.h"
#include "db/CloudKeyValueStore.h"
#include "db/DatabaseLayoutRules.h"
#include "db/DatabasePath.h"
#include "db/RedisRecordCodec.h"

using db::DbSnapshot;
using db::DbValue;
using db::LastKey;
using db::MaybeError;

namespace {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<db::Database> Client(MainQueue& queue) = 0;
    // The connection of every client goes away, and comes back.
    virtual void Drop(db::Database& client) = 0;
    virtual void Restore(db::Database& client) = 0;
    // A command straight to the server that holds key, around the functions,
    // and its answer as text; none where there is no such way in (the
    // in-process database).
    virtual std::optional<std::string> Ask(const std::string& key,
                                           const std::vector<std::string>& args) = 0;
    bool Raw(const std::string& key, const std::vector<std::string>& args) {
        return Ask(key, args).has_value();
    }
};

class MemoryBackend : public Backend {
public:
    std::unique_ptr<db::Database> Client(MainQueue& queue) override {
        return std::make_unique<db::MemoryDatabase>(server_, queue);
    }
    void Drop(db::Database& client) override {
        static_cast<db::MemoryDatabase&>(client).SetConnected(false);
    }
    void Restore(db::Database& client) override {
        static_cast<db::MemoryDatabase&>(client).SetConnected(true);
    }
    std::optional<std::string> Ask(const std::string&, const std::vector<std::string>&) override {
        return std::nullopt;
    }

private:
    std::shared_ptr<db::MemoryServer> server_ =
        std::make_shared<db::MemoryServer>(/*layoutRules=*/true);
};

// One server for the whole suite, emptied before each test.
RedisServer* g_redis = nullptr;

class RedisBackend : public Backend {
public:
    RedisBackend() {
        if (!g_redis->running()) {
            g_redis->Start();
        }
        g_redis->Run({"FLUSHALL"});
    }
    std::unique_ptr<db::Database> Client(MainQueue& queue) override {
        return std::make_unique<db::RedisDatabase>(g_redis->Settings(), queue);
    }
    void Drop(db::Database&) override { g_redis->Stop(); }
    void Restore(db::Database&) override { g_redis->Start(); }
    std::optional<std::string> Ask(const std::string&,
                                   const std::vector<std::string>& args) override {
        return g_redis->Run(args);
    }
};

// One cluster for the whole suite too, started on first use.
RedisCluster* g_cluster = nullptr;

class ClusterBackend : public Backend {
public:
    ClusterBackend() {
        if (!g_cluster) {
            g_cluster = new RedisCluster(3, ServerSetUp::Limited);
        }
        EXPECT_TRUE(g_cluster->ok());
        g_cluster->FlushAll();
    }
    std::unique_ptr<db::Database> Client(MainQueue& queue) override {
        return std::make_unique<db::RedisDatabase>(g_cluster->Settings(), queue);
    }
    void Drop(db::Database&) override { g_cluster->StopAll(); }
    void Restore(db::Database&) override { EXPECT_TRUE(g_cluster->StartAll()); }
    std::optional<std::string> Ask(const std::string& key,
                                   const std::vector<std::string>& args) override {
        return g_cluster->node(g_cluster->OwnerOf(key)).Run(args);
    }
};

class DatabaseContract : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        if (!g_redis) {
            g_redis = new RedisServer(ServerSetUp::Limited);
        }
    }
    static void TearDownTestSuite() {
        delete g_redis;
        g_redis = nullptr;
        delete g_cluster;
        g_cluster = nullptr;
    }

    void SetUp() override {
        if (GetParam() == "memory") {
            backend_ = std::make_unique<MemoryBackend>();
        } else if (GetParam() == "cluster") {
            backend_ = std::make_unique<ClusterBackend>();
        } else {
            backend_ = std::make_unique<RedisBackend>();
        }
        a_ = backend_->Client(queue_);
        b_ = backend_->Client(queue_);
    }

    void TearDown() override {
        a_.reset();
        b_.reset();
        queue_.Drain();
    }

    // Sets and waits for the completion.
    void Put(db::Database& client, const std::string& path, DbValue value) {
        bool done = false;
        client.SetValue(path, std::move(value), [&](const MaybeError& error) {
            EXPECT_FALSE(error) << path << ": " << error->message;
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; })) << path;
    }

    // Sets and waits: the error's message, "" when the write went in.
    std::string Refusal(db::Database& client, const std::string& path, DbValue value) {
        bool done = false;
        std::string message;
        client.SetValue(path, std::move(value), [&](const MaybeError& error) {
            message = error ? error->message : "";
            done = true;
        });
        EXPECT_TRUE(PumpUntil(queue_, [&] { return done; })) << path;
        return message;
    }

    // A whole list is read page by page.
    DbSnapshot Read(db::Database& client, const std::string& path, int limit = -1) {
        if (limit < 0 && path.find('/') == std::string::npos) {
            return DbSnapshot{path, ReadAll(queue_, client, path)};
        }
        bool done = false;
        DbSnapshot out;
        auto callback = [&](const MaybeError& error, const DbSnapshot& snapshot) {
            EXPECT_FALSE(error) << path;
            out = snapshot;
            done = true;
        };
        if (limit < 0) {
            client.ReadOnce(path, callback);
        } else {
            client.ReadFirstByKey(path, limit, callback);
        }
        EXPECT_TRUE(PumpUntil(queue_, [&] { return done; })) << path;
        return out;
    }

    static std::vector<std::string> Keys(const DbValue& value) {
        std::vector<std::string> keys;
        for (const auto& [key, child] : value.children()) {
            keys.push_back(key);
        }
        return keys;
    }

    // A room as the online code writes it.
    static DbValue Room() { return DbValue::Node({{"Live", DbValue::String("20261212093000")}}); }

    MainQueue queue_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<db::Database> a_;
    std::unique_ptr<db::Database> b_;
};

TEST_P(DatabaseContract, WrittenValuesReadBackAndMissingOnesDoNotExist) {
    DbValue record = DbValue::Node({{"n", DbValue::Integer(-42)},
                                    {"s", DbValue::String("hello world")},
                                    {"node", DbValue::Node({{"deep", DbValue::Integer(7)}})}});
    Put(*a_, "t/r", record);
    DbSnapshot snapshot = Read(*b_, "t/r");
    EXPECT_EQ(snapshot.key, "r");
    EXPECT_EQ(snapshot.value, record) << snapshot.value.Describe();
    EXPECT_EQ(Read(*b_, "t/r/node/deep").value, DbValue::Integer(7));

    DbSnapshot missing = Read(*b_, "t/none");
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(missing.key, "none");

    // Writing inside a record replaces only that place.
    Put(*b_, "t/r/s", DbValue::String("changed"));
    Put(*b_, "t/r/node", DbValue());
    DbSnapshot after = Read(*a_, "t/r");
    EXPECT_EQ(after.value.Describe(), R"({"n":-42,"s":"changed"})");

    // A whole tree reads as its records, and a removed record leaves it.
    EXPECT_EQ(Keys(Read(*a_, "t").value), std::vector<std::string>{"r"});
    Put(*a_, "t/r", DbValue());
    EXPECT_FALSE(Read(*b_, "t").Exists());
}

TEST_P(DatabaseContract, ChildrenComeIntegerLikeKeysFirstNumericallyThenAsStrings) {
    std::vector<std::string> written = {"b", "10", "2", "-1", "a", "A", "007", "9999999999", "0"};
    DbValue node;
    for (const std::string& key : written) {
        node.Put(key, DbValue::String(key));
    }
    Put(*a_, "t/r", node);
    std::vector<std::string> expected = {"-1", "0", "2", "10", "007", "9999999999", "A", "a", "b"};
    EXPECT_EQ(Keys(Read(*b_, "t/r").value), expected);

    std::vector<std::string> added;
    b_->ObserveChildAdded("t/r", [&](const DbSnapshot& child) { added.push_back(child.key); });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return added.size() == expected.size(); }));
    EXPECT_EQ(added, expected);

    // Records of a tree come in the same order.
    for (const char* key : {"b", "10", "9", "-3"}) {
        Put(*a_, "u/" + std::string(key) + "/x", DbValue::Integer(1));
    }
    EXPECT_EQ(Keys(Read(*b_, "u").value), (std::vector<std::string>{"-3", "9", "10", "b"}));
    EXPECT_EQ(Keys(Read(*b_, "u", 2).value), (std::vector<std::string>{"-3", "9"}));
}

TEST_P(DatabaseContract, GeneratedKeysAreTimeOrderedNeverIntegerLikeAndUniqueAcrossClients) {
    std::set<std::string> all;
    for (db::Database* client : {a_.get(), b_.get()}) {
        std::string previous;
        for (int i = 0; i < 500; ++i) {
            std::string key = client->Root().Child("Gaming").ChildByAutoId().key();
            ASSERT_EQ(key.size(), 20u);
            ASSERT_TRUE(db::IsGeneratedKey(key)) << key;
            ASSERT_FALSE(db::IsIntegerLikeKey(key));
            ASSERT_LT(previous, key);
            previous = key;
            all.insert(key);
        }
    }
    EXPECT_EQ(all.size(), 1000u);
}

TEST_P(DatabaseContract, CompletionsRunOnceAndNeverInsideTheCall) {
    int calls = 0;
    MaybeError seen;
    a_->SetValue("t/r/x", DbValue::Integer(1), [&](const MaybeError& error) {
        ++calls;
        seen = error;
    });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return calls == 1; }));
    EXPECT_FALSE(seen);

    // Failures too: a path too short to write, a key that cannot be stored.
    int failed = 0;
    a_->SetValue("t", DbValue::Integer(1), [&](const MaybeError& error) {
        EXPECT_TRUE(error);
        ++failed;
    });
    a_->SetValue("t/r/y", DbValue::Node({{"a.b", DbValue::Integer(1)}}),
                 [&](const MaybeError& error) {
                     EXPECT_TRUE(error);
                     ++failed;
                 });
    bool readFailed = false;
    a_->ReadOnce("", [&](const MaybeError& error, const DbSnapshot&) { readFailed = bool(error); });
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return failed == 2 && readFailed; }));
    PumpFor(queue_, 0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(Read(*b_, "t/r/y").Exists());
}

TEST_P(DatabaseContract, ValueObserverGetsTheStateThenEachChangeAndDeletion) {
    std::vector<DbSnapshot> events;
    b_->ObserveValue("t/r/Live", [&](const DbSnapshot& snapshot) { events.push_back(snapshot); });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return events.size() == 1; }));
    EXPECT_FALSE(events[0].Exists());
    EXPECT_EQ(events[0].key, "Live");

    Put(*a_, "t/r", DbValue::Node({{"Live", DbValue::String("one")}}));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].value, DbValue::String("one"));

    // Changes elsewhere in the record are not changes of this value.
    Put(*a_, "t/r/other", DbValue::Integer(3));
    Put(*a_, "t/r/Live", DbValue::String("two"));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return events.size() == 3; }));
    EXPECT_EQ(events[2].value, DbValue::String("two"));

    a_->RemoveValue("t/r");
    ASSERT_TRUE(PumpUntil(queue_, [&] { return events.size() == 4; }));
    EXPECT_FALSE(events[3].Exists());
    PumpFor(queue_, 0.05);
    EXPECT_EQ(events.size(), 4u);
}

TEST_P(DatabaseContract, RemovedObserversDeliverNothingEvenWhatWasQueued) {
    int removedEvents = 0;
    std::vector<DbValue> kept;
    b_->ObserveValue("t/r/x", [&](const DbSnapshot&) { ++removedEvents; });
    b_->ObserveChildAdded("t/r/x", [&](const DbSnapshot&) { ++removedEvents; });
    b_->ObserveValue("t/r/y", [&](const DbSnapshot& snapshot) { kept.push_back(snapshot.value); });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return removedEvents == 1 && kept.size() == 1; }));

    a_->SetValue("t/r/x", DbValue::Node({{"1", DbValue::String("m")}}), nullptr);
    // Let the events of that write reach the queue, undrained; none may arrive.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (queue_.Empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b_->RemoveAllObservers("t/r/x");
    b_->RemoveAllObservers("t/r/y/bad.key");  // an invalid path removes nothing
    Put(*a_, "t/r/x/2", DbValue::String("n"));
    Put(*a_, "t/r/y", DbValue::Integer(5));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return kept.size() == 2; }));
    PumpFor(queue_, 0.05);
    EXPECT_EQ(removedEvents, 1);
    EXPECT_EQ(kept.back(), DbValue::Integer(5));
}

TEST_P(DatabaseContract, ChildAddedGivesPresentChildrenThenNewOnesInWriteOrder) {
    Put(*a_, "t/r/box",
        DbValue::Node({{"1", DbValue::String("one")}, {"0", DbValue::String("zero")}}));
    std::vector<std::pair<std::string, std::string>> added;
    b_->ObserveChildAdded("t/r/box", [&](const DbSnapshot& child) {
        added.emplace_back(child.key, child.value.AsString());
    });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return added.size() == 2; }));
    for (const char* key : {"2", "3", "10", "4"}) {
        a_->SetValue(std::string("t/r/box/") + key, DbValue::String(key), nullptr);
    }
    a_->RemoveValue("t/r/box/1");
    Put(*a_, "t/r/box/1", DbValue::String("again"));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return added.size() == 7; }));
    std::vector<std::pair<std::string, std::string>> expected = {
        {"0", "zero"}, {"1", "one"}, {"2", "2"},    {"3", "3"},
        {"10", "10"},  {"4", "4"},   {"1", "again"}};
    EXPECT_EQ(added, expected);
    PumpFor(queue_, 0.05);
    EXPECT_EQ(added.size(), 7u);
}

TEST_P(DatabaseContract, AMessageWrittenBeforeTheRoomIsDeletedArrivesFirst) {
    std::string room = "Gaming/" + a_->GenerateKey();
    Put(*a_, room, Room());
    Put(*a_, room + "/ToJoiner/0", DbValue::String("R 1"));
    std::vector<std::string> log;
    b_->ObserveValue(room + "/Live", [&](const DbSnapshot& live) {
        log.push_back(live.Exists() ? "live" : "gone");
    });
    b_->ObserveChildAdded(room + "/ToJoiner", [&](const DbSnapshot& message) {
        log.push_back(message.value.AsString());
    });
    // Both observers are in place once each has given what is there.
    ASSERT_TRUE(PumpUntil(queue_, [&] { return log.size() == 2; }));
    a_->SetValue(room + "/ToJoiner/1", DbValue::String("O N"), nullptr);
    a_->RemoveValue(room);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return log.size() == 4; }))
        << ::testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"live", "R 1", "O N", "gone"}));
}

TEST_P(DatabaseContract, QueryGivesTheFirstChildrenByKey) {
    DbValue node;
    for (int i = 20; i >= 1; --i) {
        node.Put(std::to_string(i), DbValue::Integer(i));
    }
    node.Put("a", DbValue::Integer(0));
    Put(*a_, "t/r", node);
    EXPECT_EQ(Keys(Read(*b_, "t/r", 3).value), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Read(*b_, "t/r", 50).value.children().size(), 21u);
    EXPECT_FALSE(Read(*b_, "t/r", 0).Exists());
}

// A list is never read whole: a page holds at most 64 records in key
// order and says where the next one starts, or that the list ended; a page
// after a key that went meanwhile goes on from where it stood.
TEST_P(DatabaseContract, AListIsReadAPageAtATime) {
    struct Page {
        std::vector<std::string> keys;
        std::optional<std::string> next;
    };
    auto page = [&](const std::string& after, int limit) {
        Page out;
        bool done = false;
        b_->ReadPage("u", after, limit,
                     [&](const MaybeError& error, const DbSnapshot& snapshot,
                         const std::optional<std::string>& next) {
                         EXPECT_FALSE(error) << error->message;
                         out = {Keys(snapshot.value), next};
                         done = true;
                     });
        EXPECT_TRUE(PumpUntil(queue_, [&] { return done; }));
        return out;
    };
    std::vector<std::string> written;
    int answered = 0;
    for (int i = 0; i <= db::kMaxListPage; ++i) {
        written.push_back(i < 3 ? std::to_string(i * 7 - 3) : "k" + std::to_string(100 + i));
        a_->SetValue("u/" + written.back() + "/x", DbValue::Integer(i),
                     [&](const MaybeError&) { ++answered; });
    }
    ASSERT_TRUE(PumpUntil(queue_, [&] { return answered == int(written.size()); }));
    const std::vector<std::string> firstPage(written.begin(), written.end() - 1);

    // 65 records: a page of 64, then the last one and the end.
    Page first = page("", 100);
    EXPECT_EQ(first.keys, firstPage);
    EXPECT_EQ(first.next, std::optional<std::string>(written[63]));
    Page last = page(*first.next, 100);
    EXPECT_EQ(last.keys, std::vector<std::string>{written[64]});
    EXPECT_EQ(last.next, std::nullopt);
    bool refused = false;
    b_->ReadOnce("u", [&](const MaybeError& error, const DbSnapshot& snapshot) {
        EXPECT_EQ(error ? error->message : "", "a list is read a page at a time");
        EXPECT_FALSE(snapshot.Exists());
        refused = true;
    });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return refused; }));
    EXPECT_EQ(Read(*b_, "u", 100).value.children().size(), 64u);

    // 64: one page, and the end.
    Put(*a_, "u/" + written[64], DbValue());
    EXPECT_EQ(page("", 100).keys, firstPage);
    EXPECT_EQ(page("", 100).next, std::nullopt);

    // Small pages; the key a page ended on goes, and the next page goes on
    // from where it stood.
    Page small = page("", 2);
    EXPECT_EQ(small.keys, (std::vector<std::string>{"-3", "4"}));
    Put(*a_, "u/4", DbValue());
    Put(*a_, "u/11", DbValue());
    EXPECT_EQ(page(*small.next, 2).keys, (std::vector<std::string>{written[3], written[4]}));
}

TEST_P(DatabaseContract, TransactionSeesTheCurrentValueAndCommitsOrAborts) {
    auto increment = [](const DbValue& current) {
        return db::TransactionResult::Success(DbValue::Integer(current.AsInteger() + 1));
    };
    for (int expected = 1; expected <= 2; ++expected) {
        bool done = false;
        a_->RunTransaction(
            "t/r/count", increment,
            [&](const MaybeError& error, bool committed, const DbSnapshot& snapshot) {
                EXPECT_FALSE(error);
                EXPECT_TRUE(committed);
                EXPECT_EQ(snapshot.value, DbValue::Integer(expected));
                done = true;
            });
        EXPECT_FALSE(done);
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    }
    bool done = false;
    b_->RunTransaction(
        "t/r/count", [](const DbValue&) { return db::TransactionResult::Abort(); },
        [&](const MaybeError& error, bool committed, const DbSnapshot& snapshot) {
            EXPECT_FALSE(error);
            EXPECT_FALSE(committed);
            EXPECT_EQ(snapshot.value, DbValue::Integer(2));
            done = true;
        });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    EXPECT_EQ(Read(*a_, "t/r/count").value, DbValue::Integer(2));
}

// The claim of an offer: absent stays absent, 0 becomes 1, anything else aborts.
db::TransactionResult Claim(const DbValue& status) {
    if (status.IsNull()) {
        return db::TransactionResult::Success(DbValue());
    }
    if (status.AsInteger() == 0) {
        return db::TransactionResult::Success(DbValue::Integer(1));
    }
    return db::TransactionResult::Abort();
}

TEST_P(DatabaseContract, OfTwoClientsRacingForOneOfferExactlyOneWins) {
    std::vector<std::unique_ptr<db::Database>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(backend_->Client(queue_));
    }
    for (int round = 0; round < 5; ++round) {
        std::string offer = "Waiting/" + a_->GenerateKey();
        Put(*a_, offer,
            DbValue::Node({{"channel", DbValue::Integer(2)},
                           {"status", DbValue::Integer(0)},
                           {"room", DbValue::String(a_->GenerateKey())}}));
        int answers = 0;
        int winners = 0;
        for (auto& client : clients) {
            client->RunTransaction(
                offer + "/status", Claim,
                [&](const MaybeError& error, bool committed, const DbSnapshot& s) {
                    EXPECT_FALSE(error);
                    ++answers;
                    winners += committed && s.value.AsInteger() == 1;
                });
        }
        ASSERT_TRUE(PumpUntil(queue_, [&] { return answers == 4; }));
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(Read(*b_, offer + "/status").value, DbValue::Integer(1));
    }
    // A vanished offer stays vanished.
    bool done = false;
    a_->RunTransaction("Waiting/" + a_->GenerateKey() + "/status", Claim,
                       [&](const MaybeError& error, bool committed, const DbSnapshot& s) {
                           EXPECT_FALSE(error);
                           EXPECT_FALSE(s.Exists());
                           done = true;
                       });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
}

TEST_P(DatabaseContract, ConnectionStateFollowsTheConnection) {
    std::vector<bool> states;
    a_->ObserveValue(".info/connected",
                     [&](const DbSnapshot& state) { states.push_back(state.value.AsBool()); });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return !states.empty() && states.back(); }));
    backend_->Drop(*a_);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return !states.back(); }));
    backend_->Restore(*a_);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return states.back(); }));
    // Each event is a change.
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_NE(states[i], states[i - 1]);
    }
    // Writes work again.
    Put(*a_, "t/r/x", DbValue::Integer(1));
}

// Every player holds the same credentials, so the server's rules are what
// keeps one player's rooms and offers from another's writes.
TEST_P(DatabaseContract, RoomsAndOffersAreMadeOnceAndKeepWhatTheyWereMadeWith) {
    const std::string room = "Gaming/" + a_->GenerateKey();
    const std::string offer = "Waiting/" + a_->GenerateKey();
    const DbValue offerValue = DbValue::Node({{"channel", DbValue::Integer(2)},
                                              {"status", DbValue::Integer(0)},
                                              {"room", DbValue::String(LastKey(room))}});
    Put(*a_, room, Room());
    Put(*a_, offer, offerValue);
    Put(*a_, room + "/ToJoiner/0", DbValue::String("S"));

    struct Case {
        const char* what;
        std::string path;
        DbValue value;
    };
    const Case refused[] = {
        {"Live overwritten", room + "/Live", DbValue::String("20991231235959")},
        {"room written again whole", room, Room()},
        {"room made with messages in it", "Gaming/" + a_->GenerateKey(),
         DbValue::Node({{"Live", DbValue::String("x")},
                        {"ToCreator", DbValue::Node({{"0", DbValue::String("S")}})}})},
        {"offer written again whole", offer, offerValue},
    };
    for (const Case& c : refused) {
        bool done = false;
        b_->SetValue(c.path, c.value, [&](const MaybeError& error) {
            EXPECT_TRUE(error) << c.what;
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; })) << c.what;
    }
    EXPECT_EQ(Read(*a_, room).value.Describe(),
              R"({"Live":"20261212093000","ToJoiner":{"0":"S"}})");

    // Gone rooms and offers stay gone.
    b_->RemoveValue(room);
    b_->RemoveValue(offer);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return !Read(*a_, room).Exists(); }));
    for (const auto& [path, value] : {std::pair{room, Room()}, std::pair{offer, offerValue}}) {
        bool done = false;
        b_->SetValue(path, value, [&](const MaybeError& error) {
            EXPECT_TRUE(error) << path << " made again";
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
        EXPECT_FALSE(Read(*a_, path).Exists()) << path;
    }
    // Nor does a message bring a gone room back.
    bool done = false;
    b_->SetValue(room + "/ToCreator/0", DbValue::String("S"), [&](const MaybeError& error) {
        EXPECT_TRUE(error);
        done = true;
    });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    EXPECT_FALSE(Read(*a_, room).Exists());
}

// A room is offered once: an offer naming a room that has its offer (a match
// that may be running) is never found by a searching player.
TEST_P(DatabaseContract, AnOfferNamingARoomThatHasItsOfferIsNeverFound) {
    const std::string room = a_->GenerateKey();
    auto offer = [&](int channel) {
        return DbValue::Node({{"channel", DbValue::Integer(channel)},
                              {"status", DbValue::Integer(0)},
                              {"room", DbValue::String(room)}});
    };
    const std::string real = "Waiting/" + a_->GenerateKey();
    Put(*a_, "Gaming/" + room, Room());
    Put(*a_, real, offer(2));
    const std::string early = "Waiting/" + b_->GenerateKey();
    b_->SetValue(early, offer(2), nullptr);
    EXPECT_EQ(Keys(Read(*b_, "Waiting").value), std::vector<std::string>{LastKey(real)});

    // The joiner claims the offer and takes it away; the match runs.
    bool claimed = false;
    b_->RunTransaction(
        real + "/status", Claim,
        [&](const MaybeError&, bool committed, const DbSnapshot&) { claimed = committed; });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return claimed; }));
    b_->RemoveValue(real);
    b_->RemoveValue(early);
    const std::string forged = "Waiting/" + b_->GenerateKey();
    b_->SetValue(forged, offer(0), nullptr);
    PumpFor(queue_, 0.05);
    DbValue waiting = Read(*a_, "Waiting").value;
    EXPECT_TRUE(waiting.At(LastKey(forged)).IsNull()) << waiting.Describe();
}

// A room takes one joiner, whose first message ("S") is its claim: once a
// room had it (a match that may be running), another joiner is refused by
// every kind of write, whatever a list of offers says, and the match in it
// goes on untouched.
TEST_P(DatabaseContract, ARoomThatHadItsJoinerRefusesAnother) {
    const std::string room = "Gaming/" + a_->GenerateKey();
    Put(*a_, room, Room());
    Put(*b_, room + "/ToCreator/0", DbValue::String("S"));
    // The creator handles and removes it, as the game does; the race runs.
    a_->RemoveValue(room + "/ToCreator/0");
    Put(*a_, room + "/ToJoiner/0", DbValue::String("R 69"));
    Put(*b_, room + "/ToCreator/1", DbValue::String("R 69"));
    const DbValue running = Read(*a_, room).value;
    ASSERT_TRUE(running.At("ToCreator/0").IsNull()) << running.Describe();

    const auto start = DbValue::String("S");
    const std::vector<std::pair<std::string, std::function<void(db::Database&, db::Completion)>>>
        joins = {
            {"the message",
             [&](db::Database& c, db::Completion done) {
                 c.SetValue(room + "/ToCreator/0", start, done);
             }},
            {"the inbox",
             [&](db::Database& c, db::Completion done) {
                 c.SetValue(room + "/ToCreator", DbValue::Node({{"0", start}}), done);
             }},
            {"a transaction",
             [&](db::Database& c, db::Completion done) {
                 c.RunTransaction(
                     room + "/ToCreator/0",
                     [&](const DbValue&) { return db::TransactionResult::Success(start); },
                     [done](const MaybeError& error, bool, const DbSnapshot&) { done(error); });
             }},
        };
    std::unique_ptr<db::Database> third = backend_->Client(queue_);
    for (const auto& [how, join] : joins) {
        bool done = false;
        MaybeError refused;
        join(*third, [&](const MaybeError& error) {
            refused = error;
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; })) << how;
        ASSERT_TRUE(refused) << how;
        EXPECT_EQ(refused->message, "refused: the room has its opponent") << how;
        EXPECT_EQ(Read(*b_, room).value, running) << how;
    }
    // The joiner's own messages still go in.
    Put(*b_, room + "/ToCreator/2", DbValue::String("P 1 2 3 4"));
}

// A raw write can put anything into the lists of offers and rooms and into
// a record: readers answer only what the game writes, so junk of any size
// neither cuts a searching client off at its output limit nor hides a real
// offer, which is still claimed.
TEST_P(DatabaseContract, JunkInTheListsNeitherCutsSearchesOffNorHidesARealOffer) {
    const std::string room = a_->GenerateKey();
    const std::string real = a_->GenerateKey();
    const std::string spoiled = a_->GenerateKey();
    for (const std::string& offer : {real, spoiled}) {
        const std::string itsRoom = offer == real ? room : a_->GenerateKey();
        Put(*a_, "Gaming/" + itsRoom, Room());
        Put(*a_, "Waiting/" + offer,
            DbValue::Node({{"channel", DbValue::Integer(2)},
                           {"status", DbValue::Integer(0)},
                           {"room", DbValue::String(itsRoom)}}));
    }
    // The same junk tried through the client is refused.
    for (const auto& [path, value] : std::vector<std::pair<std::string, DbValue>>{
             {"Waiting/short", DbValue::Integer(0)},
             {"Gaming/" + std::string(21, 'r'), Room()},
             {"Waiting/" + real + "/x", DbValue::Integer(1)}}) {
        bool done = false;
        b_->SetValue(path, value, [&, path = path](const MaybeError& error) {
            EXPECT_TRUE(error) << path;
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; })) << path;
    }
    const std::string prefix = db::RedisSettings().keyPrefix;
    const std::string big(1000000, 'j');
    for (const char* top : {"Waiting", "Gaming"}) {
        const std::string index = db::redis::IndexKey(prefix, top);
        // 20 MB in all, each member sorting next to a real one.
        for (int i = 0; i < 20; ++i) {
            const std::string near = "S" + (i % 2 ? real : room) + char('0' + i % 10);
            if (!backend_->Raw(index, {"ZADD", index, std::to_string(i % 3 - 1), near + big})) {
                break;
            }
        }
        // Small members of every wrong shape, and a right one at a wrong score.
        const std::vector<std::string> small = {"",
                                                "S",
                                                "Sshort",
                                                "S" + std::string(19, 'a') + ".",
                                                "S" + std::string(21, 'a'),
                                                "I0000000g",
                                                "I00000001",
                                                "X" + std::string(20, 'a')};
        for (const std::string& member : small) {
            backend_->Raw(index, {"ZADD", index, "0", member});
        }
        backend_->Raw(index, {"ZADD", index, "1", "S" + b_->GenerateKey()});
    }
    // And 20 MB of fields in one offer, which no offer may hold: it is
    // passed over as damaged.
    const std::string record = db::redis::RecordKey(prefix, "Waiting", spoiled);
    const bool raw = backend_->Raw(record, {"HSET", record, big, "i1"});
    for (int i = 0; raw && i < 20; ++i) {
        backend_->Raw(record, {"HSET", record, "x" + std::to_string(i), "s" + big});
    }

    const DbValue waiting = Read(*b_, "Waiting").value;
    const std::vector<std::string> found =
        raw ? std::vector<std::string>{real} : std::vector<std::string>{real, spoiled};
    EXPECT_EQ(Keys(waiting), found) << waiting.Describe();
    EXPECT_EQ(Keys(Read(*b_, "Gaming", 1).value), std::vector<std::string>{room});
    bool claimed = false;
    b_->RunTransaction(
        "Waiting/" + real + "/status", Claim,
        [&](const MaybeError&, bool committed, const DbSnapshot&) { claimed = committed; });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return claimed; }));
}

// A key made at the Unix time ms, as a client whose clock says so makes it.
std::string KeyMadeAt(int64_t ms) {
    db::KeyGenerator keys;
    return keys.Next(ms);
}

int64_t UnixMsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

DbValue OfferOf(const std::string& room) {
    return DbValue::Node({{"channel", DbValue::Integer(2)},
                          {"status", DbValue::Integer(0)},
                          {"room", DbValue::String(room)}});
}

// Keys begin with the time they are made at, and a client makes them from
// the server's clock, whatever its own says; the server takes an offer only
// under a key of its present time, give or take 10 minutes, so that the list
// of offers is read only where such keys sort.
TEST_P(DatabaseContract, AnOfferIsMadeOnlyUnderAKeyOfTheServersTime) {
    const int64_t minute = 60 * 1000;
    struct Case {
        const char* what;
        int64_t offset;
        bool taken;
    };
    const Case cases[] = {
        {"9 minutes ago", -9 * minute, true},     {"11 minutes ago", -11 * minute, false},
        {"a day ago", -24 * 60 * minute, false},  {"9 minutes ahead", 9 * minute, true},
        {"11 minutes ahead", 11 * minute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string room = a_->GenerateKey();
        Put(*a_, "Gaming/" + room, Room());
        const std::string offer = KeyMadeAt(UnixMsNow() + c.offset);
        EXPECT_EQ(Refusal(*b_, "Waiting/" + offer, OfferOf(room)),
                  c.taken ? "" : "refused: an offer's key is made at the server's time");
        EXPECT_EQ(Read(*a_, "Waiting").value.At(offer).IsNull(), !c.taken);
        const std::string index = db::redis::IndexKey(db::RedisSettings().keyPrefix, "Waiting");
        // Nor does the list take it, whoever asks.
        const std::optional<std::string> listed =
            backend_->Ask(index, {"FCALL", "vk_index_add", "1", index, "Waiting",
                                  KeyMadeAt(UnixMsNow() + c.offset), a_->GenerateKey()});
        if (listed) {
            EXPECT_EQ(*listed,
                      c.taken ? "1" : "refused: an offer's key is made at the server's time");
        }
    }
    // The client's own keys are of the server's time.
    const int64_t made = db::GeneratedKeyTimeMs(b_->GenerateKey());
    EXPECT_LT(std::abs(made - UnixMsNow()), 60 * 1000);
}

// Whatever a player wrote into a list with raw commands, each call that
// reads it does bounded work: where it reads (the index of offers at keys
// of the last day), it takes out at most 250 junk members, and 64 KB of
// them past the first, and says that more may follow, so the reader calls
// again from where it was; the junk it met is gone. An offer-shaped member
// that no room is bound to (one a player added, or one taken off the list
// and written back) is junk.
TEST_P(DatabaseContract, EachCallOfAListTakesOutBoundedJunkAndSaysThatMoreFollow) {
    const std::string prefix = db::RedisSettings().keyPrefix;
    const std::string index = db::redis::IndexKey(prefix, "Waiting");
    if (!backend_->Raw(index, {"PING"})) {
        GTEST_SKIP() << "no raw commands into the in-process database";
    }
    const std::string room = a_->GenerateKey();
    const std::string offer = a_->GenerateKey();
    Put(*a_, "Gaming/" + room, Room());
    Put(*a_, "Waiting/" + offer, OfferOf(room));
    // A listed offer taken off the list by its player: its member, written
    // back raw, is bound to no room.
    const std::string gone = a_->GenerateKey();
    const std::string goneRoom = a_->GenerateKey();
    Put(*a_, "Gaming/" + goneRoom, Room());
    Put(*a_, "Waiting/" + gone, OfferOf(goneRoom));
    Put(*a_, "Waiting/" + gone, DbValue());

    // Members that sort just before the real offer's: the keys of a
    // millisecond earlier, and a number.
    const std::string earlier = "S" + KeyMadeAt(db::GeneratedKeyTimeMs(offer) - 1).substr(0, 8);
    auto members = [&](int count, size_t length) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            std::string member = earlier + "-" + std::to_string(100000 + i);
            member.resize(std::max(length, member.size()), 'x');
            out.push_back(member);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::string> junk;
        int calls;  // until the offer is answered
    };
    const Case cases[] = {
        {"250 offer-shaped, no room bound", members(250, 21), 1},
        {"251 offer-shaped, no room bound", members(251, 21), 2},
        {"250 of other shapes", members(250, 16), 1},
        {"251 of other shapes", members(251, 16), 2},
        {"64 KB", members(2, 32768), 1},
        {"64 KB and a byte", {members(1, 32768)[0], members(2, 32769)[1]}, 2},
        {"one member of 1 MB", members(1, 1000000), 2},
        {"a taken-off offer written back", {"S" + gone}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> add = {"ZADD", index};
        for (const std::string& member : c.junk) {
            add.insert(add.end(), {"0", member});
        }
        ASSERT_EQ(backend_->Ask(index, add), std::to_string(c.junk.size()));
        std::vector<std::string> answers;
        for (int call = 0; call < 3; ++call) {
            answers.push_back(*backend_->Ask(index, {"FCALL", "vk_index_range", "1", index, "64"}));
            if (answers.back() != "1\n") {
                break;
            }
        }
        EXPECT_EQ(answers.size(), size_t(c.calls)) << ::testing::PrintToString(answers);
        EXPECT_EQ(answers.back(), "0\nS" + offer + "\n");
        EXPECT_EQ(backend_->Ask(index, {"ZCOUNT", index, "-inf", "+inf"}), "1");
    }
    EXPECT_EQ(Keys(Read(*b_, "Waiting").value), std::vector<std::string>{offer});
}

// Junk where no reader of a list goes costs a search nothing: members at
// another score, and in the index of offers those at the keys of a time no
// listed offer may have (before a day ago, the longest an offer stays bound
// to its room, or ahead of the server's clock), bound to a room or not. The
// first call answers the real offers whatever sits there, and each listing
// of an offer takes out 100 such members at each end, unread.
TEST_P(DatabaseContract, JunkWhereNoReaderGoesCostsASearchNothingAndGoesABatchAListing) {
    const std::string prefix = db::RedisSettings().keyPrefix;
    const std::string index = db::redis::IndexKey(prefix, "Waiting");
    if (!backend_->Raw(index, {"PING"})) {
        GTEST_SKIP() << "no raw commands into the in-process database";
    }
    std::vector<std::string> listed;
    auto list = [&] {
        const std::string room = a_->GenerateKey();
        const std::string offer = a_->GenerateKey();
        Put(*a_, "Gaming/" + room, Room());
        Put(*a_, "Waiting/" + offer, OfferOf(room));
        listed.push_back(offer);
    };
    auto firstPage = [&] {
        return backend_->Ask(index, {"FCALL", "vk_index_range", "1", index, "64"});
    };
    auto answer = [&] {
        std::string text = "0\n";
        for (const std::string& offer : listed) {
            text += "S" + offer + "\n";
        }
        return std::optional<std::string>(text);
    };
    auto count = [&] {
        return std::stoll(*backend_->Ask(index, {"ZCOUNT", index, "-inf", "+inf"}));
    };
    list();
    const int64_t now = db::GeneratedKeyTimeMs(listed[0]);
    const int64_t day = 24LL * 3600 * 1000;
    const int64_t minute = 60 * 1000;
    // Members that begin like keys made at `ms`, numbered, of `length`.
    auto at = [](int64_t ms, int count, size_t length) {
        std::vector<std::string> out;
        const std::string time = KeyMadeAt(ms).substr(0, 8);
        for (int i = 0; i < count; ++i) {
            std::string member = "S" + time + "-" + std::to_string(100000 + i);
            member.resize(std::max(length, member.size()), 'x');
            out.push_back(member);
        }
        return out;
    };
    auto numbered = [](const std::string& head, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(head + std::to_string(100000 + i));
        }
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::string> junk;
        const char* score;
        bool bound;  // each also bound to a room, as listing does
    };
    const Case cases[] = {
        {"100 offer-shaped from 1970", at(0, 100, 21), "0", false},
        {"101 offer-shaped from 1970", at(0, 101, 21), "0", false},
        {"101 offer-shaped of a day and 11 minutes ago, bound",
         at(now - day - 11 * minute, 101, 21), "0", true},
        {"101 offer-shaped of 11 minutes ahead", at(now + 11 * minute, 101, 21), "0", false},
        {"100 offer-shaped of a year ahead", at(now + 365 * day, 100, 21), "0", false},
        {"101 of other shapes before", numbered("I", 101), "0", false},
        {"101 of other shapes after", numbered("X", 101), "0", false},
        {"100 at score 1", at(now, 100, 21), "1", false},
        {"101 at score 1", at(now, 101, 21), "1", false},
        {"101 at score -1", at(now, 101, 21), "-1", false},
    };
    const std::string offers = prefix + ":{Waiting}:offers";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> add = {"ZADD", index};
        std::vector<std::string> bind = {"SADD", offers};
        for (const std::string& member : c.junk) {
            add.insert(add.end(), {c.score, member});
            bind.push_back(member.substr(1));
        }
        ASSERT_EQ(backend_->Ask(index, add), std::to_string(c.junk.size()));
        if (c.bound) {
            backend_->Raw(index, bind);
        }
        const int64_t junk = int64_t(c.junk.size());
        const int64_t left = junk - std::min<int64_t>(junk, 100);
        // A search reads only the real offers, and takes nothing out.
        EXPECT_EQ(firstPage(), answer());
        EXPECT_EQ(count(), int64_t(listed.size()) + junk);
        list();
        EXPECT_EQ(count(), int64_t(listed.size()) + left);
        list();
        EXPECT_EQ(count(), int64_t(listed.size()));
        EXPECT_EQ(firstPage(), answer());
    }
    // Both ends at once, and at both other scores: 100 of each.
    for (const auto& [score, junk] :
         {std::pair{"0", at(0, 101, 21)}, std::pair{"0", at(now + 365 * day, 101, 21)},
          std::pair{"-1", at(now - 1, 101, 21)}, std::pair{"1", at(now, 101, 21)}}) {
        std::vector<std::string> add = {"ZADD", index};
        for (const std::string& member : junk) {
            add.insert(add.end(), {score, member});
        }
        backend_->Raw(index, add);
    }
    list();
    EXPECT_EQ(count(), int64_t(listed.size()) + 4);
    EXPECT_EQ(firstPage(), answer());
    EXPECT_EQ(Keys(Read(*b_, "Waiting").value), listed);
}

// A player's profile copy is found by its name only.
TEST_P(DatabaseContract, ProfileCopiesAreNeverListed) {
    Put(*a_, "Profiles/" + CloudCopyName("0123456789abcdef"),
        DbValue::Node({{"iCoin", DbValue::Integer(5)}}));
    bool done = false;
    b_->ReadOnce("Profiles", [&](const MaybeError& error, const DbSnapshot& snapshot) {
        EXPECT_TRUE(error);
        EXPECT_FALSE(snapshot.Exists());
        done = true;
    });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
}

// No text the game writes is longer than an inbox message, so a longer one
// is refused wherever it is meant to go, and changes nothing.
TEST_P(DatabaseContract, TextsLongerThanAnyTheGameWritesAreRefusedInEveryTree) {
    const std::string longest(2048, 'x');
    const std::string tooLong(2049, 'x');
    Put(*a_, "t/r", DbValue::Node({{"x", DbValue::String(longest)}}));
    const std::string room = "Gaming/" + a_->GenerateKey();
    Put(*a_, room, Room());
    const std::pair<std::string, DbValue> refused[] = {
        {"t/r/y", DbValue::String(tooLong)},
        {"t/r", DbValue::Node({{"x", DbValue::String("short")},
                               {"deep", DbValue::Node({{"y", DbValue::String(tooLong)}})}})},
        {"u/new", DbValue::String(tooLong)},
        {room + "/ToJoiner/0", DbValue::String(tooLong)},
    };
    for (const auto& [path, value] : refused) {
        bool done = false;
        b_->SetValue(path, value, [&, path = path](const MaybeError& error) {
            EXPECT_NE((error ? error->message : "").find("refused"), std::string::npos) << path;
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; })) << path;
    }
    EXPECT_EQ(Read(*b_, "t/r").value, DbValue::Node({{"x", DbValue::String(longest)}}));
    EXPECT_FALSE(Read(*b_, "u").Exists());
    EXPECT_EQ(Read(*b_, room).value, Room());
}

// Calls of a command so far on the server that holds key, the functions'
// own included; -1 where there is no server to ask.
long long Calls(Backend& backend, const std::string& key, const std::string& command) {
    const std::optional<std::string> info = backend.Ask(key, {"INFO", "commandstats"});
    if (!info) {
        return -1;
    }
    const std::string label = "cmdstat_" + command + ":calls=";
    const size_t at = info->find(label);
    return at == std::string::npos ? 0 : std::atoll(info->c_str() + at + label.size());
}

size_t CountLeaves(const DbValue& value) {
    if (!value.IsNode()) {
        return value.IsNull() ? 0 : 1;
    }
    size_t n = 0;
    for (const auto& [key, child] : value.children()) {
        n += CountLeaves(child);
    }
    return n;
}

// Every record holds at most what its tree allows, so that it always reads
// in one answer of bounded size: a room at most 400 messages, a record
// outside the layout 256 values. The last that fits goes in, the next is
// refused, and once one is taken out another fits again. Messages into a
// room with room left never make the server count the room's fields.
TEST_P(DatabaseContract, ARecordTakesValuesUpToWhatItsTreeAllowsAndNoMore) {
    const std::string room = a_->GenerateKey();
    Put(*a_, "Gaming/" + room, Room());
    const DbValue longest = DbValue::String(std::string(2048, 'm'));
    struct Case {
        std::string top;
        std::string record;
        std::string parent;  // where the values go, each under its number
        size_t limit;
        std::string refusal;
    };
    const Case cases[] = {
        {"Gaming", room, "Gaming/" + room + "/ToJoiner", db::kMaxRoomMessages,
         "refused: a room holds at most 400 messages"},
        {"t", "r", "t/r", db::kMaxOpenValues, "refused: a record holds at most 256 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        const std::string key = db::redis::RecordKey("vk", c.top, c.record);
        const long long counted = Calls(*backend_, key, "hlen");
        size_t answered = 0;
        size_t failed = 0;
        for (size_t i = 0; i < c.limit; ++i) {
            a_->SetValue(c.parent + "/" + std::to_string(i), longest, [&](const MaybeError& error) {
                ++answered;
                failed += bool(error);
            });
        }
        ASSERT_TRUE(PumpUntil(
            queue_, [&] { return answered == c.limit; }, 30.0));
        EXPECT_EQ(failed, 0u);
        if (c.top == "Gaming") {
            EXPECT_EQ(Calls(*backend_, key, "hlen"), counted);
        }
        const std::string next = c.parent + "/" + std::to_string(c.limit);
        EXPECT_EQ(Refusal(*b_, next, longest), c.refusal);
        EXPECT_EQ(Read(*b_, c.parent).value.children().size(), c.limit);
        Put(*a_, c.parent + "/0", DbValue());
        EXPECT_EQ(Refusal(*b_, next, longest), "");
        EXPECT_EQ(Read(*b_, c.parent).value.children().size(), c.limit);
    }
}

// A raw write can put anything into a record. One that holds more than its
// tree allows, by a field or by its bytes, is damaged and found so before it
// is read, whatever it holds: a read of it fails alone, with a log line
// naming it; a write into it is refused (a joiner's claim on a room, the
// claim of an offer, a value of a profile copy); yet
// removing it whole, as leaving a room does, takes it away and keeps it from
// being made again, and a profile backup replaces it. One that holds as much
// as its tree allows, of the longest names and values, reads whole in an
// answer under 1 MB.
TEST_P(DatabaseContract, ARecordHoldingMoreThanItsTreeAllowsIsDamagedYetCanBeRemoved) {
    if (!backend_->Raw("vk:{t/r}", {"PING"})) {
        GTEST_SKIP() << "nothing but the rules writes into the in-process database";
    }
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const Fields marks = {{"#v", "1"}, {"#j", "1"}, {"#n", "0"}};
    auto numbered = [](size_t count, const std::function<std::string(size_t)>& name,
                       const std::string& value) {
        Fields fields;
        for (size_t i = 0; i < count; ++i) {
            fields.emplace_back(name(i), value);
        }
        return fields;
    };
    auto digits = [](size_t i, size_t width) {
        std::string text = std::to_string(i);
        return std::string(width - text.size(), '0') + text;
    };
    const Fields offer = {{"channel", "i2"}, {"status", "i0"}, {"room", "s" + a_->GenerateKey()}};
    Fields room = numbered(
        db::kMaxRoomMessages, [&](size_t i) { return "ToCreator/2" + digits(i, 9); },
        "s" + std::string(2048, 'm'));
    room.emplace_back("Live", "s" + std::string(64, 'l'));
    const Fields copy = numbered(
        512, [&](size_t i) { return std::string(250, 'k') + digits(i, 6); },
        "s" + std::string(1024, 'v'));
    const Fields open = numbered(
        db::kMaxOpenValues,
        [&](size_t i) {
            return std::string(256, 'a') + "/" + std::string(255, 'b') + "/" +
                   std::string(249, 'c') + digits(i, 6);
        },
        "s" + std::string(2048, 'o'));

    const DbValue claimable = DbValue::Node({{"channel", DbValue::Integer(2)},
                                             {"status", DbValue::Integer(0)},
                                             {"room", DbValue::String(a_->GenerateKey())}});
    const DbValue backup = DbValue::Node({{"iCoin", DbValue::Integer(5)}});
    struct Case {
        const char* what;
        std::string top;
        Fields full;
        std::pair<std::string, std::string> beyond;  // a field added or made too large
        // A write into it (its path below the record, and value).
        std::string inside;
        DbValue value;
        bool rewritable;  // a write of the whole record replaces it
    };
    const Case cases[] = {
        {"an offer with a field too many",
         "Waiting",
         offer,
         {"x", "i1"},
         "status",
         DbValue::Integer(1),
         false},
        {"an offer with a field of 1 MB",
         "Waiting",
         offer,
         {"room", "s" + std::string(1000000, 'r')},
         "status",
         DbValue::Integer(1),
         false},
        {"a room with a field too many",
         "Gaming",
         room,
         {"ToJoiner/1", "sT"},
         "ToCreator/0",
         DbValue::String("S"),
         false},
        {"a profile copy with a key too many",
         "Profiles",
         copy,
         {"extra", "i1"},
         "iCoin",
         DbValue::Integer(9),
         true},
        {"an open record with a value too many",
         "t",
         open,
         {"x", "i1"},
         "y",
         DbValue::Integer(9),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = a_->GenerateKey();
        const std::string path = c.top + "/" + name;
        const std::string key = db::redis::RecordKey("vk", c.top, name);
        std::vector<std::string> hset = {"HSET", key};
        for (const Fields* fields : {&c.full, &marks}) {
            for (const auto& [field, value] : *fields) {
                hset.push_back(field);
                hset.push_back(value);
            }
        }
        ASSERT_EQ(backend_->Ask(key, hset), std::to_string(c.full.size() + marks.size()));
        const std::string answer = *backend_->Ask(key, {"FCALL_RO", "vk_read", "1", key});
        // Each line a name or a value; framed, each takes at most 16 bytes more.
        const size_t lines = size_t(std::count(answer.begin(), answer.end(), '\n'));
        EXPECT_EQ(lines, 2 * (c.full.size() + marks.size()));
        EXPECT_LT(answer.size() + 16 * lines, 1000000u);
        EXPECT_EQ(CountLeaves(Read(*b_, path).value), c.full.size());

        ASSERT_TRUE(backend_->Raw(key, {"HSET", key, c.beyond.first, c.beyond.second}));
        LogCapture log;
        bool done = false;
        b_->ReadOnce(path, [&](const MaybeError& error, const DbSnapshot& snapshot) {
            EXPECT_NE((error ? error->message : "").find("damaged"), std::string::npos);
            EXPECT_FALSE(snapshot.Exists());
            done = true;
        });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
        EXPECT_TRUE(log.Contains("database: reading " + db::redis::LoggedPath(path) +
                                 " failed: damaged: the record holds more"))
            << ::testing::PrintToString(log.lines);
        EXPECT_EQ(Refusal(*b_, path + "/" + c.inside, c.value).rfind("refused: damaged", 0), 0u);
        if (c.top == "Waiting") {
            done = false;
            b_->RunTransaction(path + "/status", Claim,
                               [&](const MaybeError& error, bool committed, const DbSnapshot&) {
                                   EXPECT_NE((error ? error->message : "").find("damaged"),
                                             std::string::npos);
                                   EXPECT_FALSE(committed);
                                   done = true;
                               });
            ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
        }
        if (c.rewritable) {
            Put(*a_, path, backup);
            EXPECT_EQ(Read(*b_, path).value, backup);
        } else {
            EXPECT_EQ(Refusal(*a_, path, DbValue()), "");
            EXPECT_FALSE(Read(*b_, path).Exists());
            EXPECT_NE(Refusal(*a_, path, c.top == "Gaming" ? Room() : claimable)
                          .find("cannot be made again"),
                      std::string::npos);
        }
        EXPECT_FALSE(log.Contains("connection lost"));
    }
}

// Every field a call answers is one reads answer. A raw write that puts
// fields of sizes the rules do not let in under a room's inbox leaves them
// out of a read, out of what a transaction's function is handed, and out of
// the answer to a transaction that finds another value than it expected.
TEST_P(DatabaseContract, NoCallAnswersAFieldReadsLeaveOut) {
    if (!backend_->Raw("vk:{t/r}", {"PING"})) {
        GTEST_SKIP() << "nothing but the rules writes into the in-process database";
    }
    const std::string name = a_->GenerateKey();
    const std::string room = "Gaming/" + name;
    const std::string key = db::redis::RecordKey("vk", "Gaming", name);
    Put(*a_, room, Room());
    const std::string junk(3000, 'j');
    ASSERT_TRUE(backend_->Raw(
        key, {"HSET", key, "ToCreator/0", "s" + junk, "ToCreator/" + std::string(30, '7'), "sS"}));
    EXPECT_EQ(Read(*b_, room).value, Room());
    EXPECT_EQ(backend_->Ask(key, {"FCALL", "vk_cas", "1", key, room + "/ToCreator", "1",
                                  "ToCreator/5", "sX", "ToCreator/5", "sY"}),
              "0\n");  // {0}: found another value, and none of it answered

    std::vector<DbValue> handed;
    bool done = false;
    b_->RunTransaction(
        room + "/ToCreator",
        [&](const DbValue& current) {
            handed.push_back(current);
            return db::TransactionResult::Success(DbValue::Node({{"0", DbValue::String("S")}}));
        },
        [&](const MaybeError& error, bool committed, const DbSnapshot&) {
            EXPECT_FALSE(error) << error->message;
            EXPECT_TRUE(committed);
            done = true;
        });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    for (const DbValue& value : handed) {
        EXPECT_TRUE(value.IsNull()) << value.Describe().substr(0, 80);
    }
    EXPECT_EQ(Read(*b_, room + "/ToCreator").value.Describe(), R"({"0":"S"})");
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseContract,
                         ::testing::Values("memory", "redis", "cluster"),
                         [](const auto& backend) { return backend.param; });

}  // namespace
