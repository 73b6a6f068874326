// What only the Redis backend has: a real server that dies and comes back,
// rules the server enforces, and data written by anyone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../support/LogCapture.h"
#include "DbTestSupport.h"
#include "db/CloudKeyValueStore.h"
#include "db/DatabasePath.h"
#include "db/OnlineServices.h"
#include "db/RedisRecordCodec.h"
#include "db/RedisScripts.h"
#include "engine/system/Clock.h"
#include "services/RedisReportStore.h"

using db::DbSnapshot;
using db::DbValue;
using db::MaybeError;

namespace {

class RedisDatabaseTest : public ::testing::Test {
protected:
    MaybeError Write(db::Database& client, const std::string& path, DbValue value) {
        bool done = false;
        MaybeError result;
        client.SetValue(path, std::move(value), [&](const MaybeError& error) {
            result = error;
            done = true;
        });
        EXPECT_TRUE(PumpUntil(queue_, [&] { return done; })) << path;
        return result;
    }

    DbValue Read(db::Database& client, const std::string& path) {
        return ReadAll(queue_, client, path);
    }

    MainQueue queue_;
};

TEST_F(RedisDatabaseTest, ObserverSurvivesAServerKilledAndRestartedWithoutDuplicatesOrDisorder) {
    RedisServer server;
    db::RedisDatabase writer(server.Settings(), queue_);
    db::RedisDatabase reader(server.Settings(), queue_);
    std::vector<std::string> received;
    std::vector<bool> states;
    reader.ObserveValue(".info/connected",
                        [&](const DbSnapshot& state) { states.push_back(state.value.AsBool()); });
    reader.ObserveChildAdded("t/room/box", [&](const DbSnapshot& message) {
        received.push_back(message.value.AsString());
    });
    for (int i = 0; i < 5; ++i) {
        writer.SetValue("t/room/box/" + std::to_string(i), DbValue::String("m" + std::to_string(i)),
                        nullptr);
    }
    ASSERT_TRUE(PumpUntil(queue_, [&] { return received.size() == 5; }));

    server.Stop();
    ASSERT_TRUE(PumpUntil(queue_, [&] { return !states.empty() && !states.back(); }));
    // Written while the server is down: sent once it is back.
    int acknowledged = 0;
    for (int i = 5; i < 10; ++i) {
        writer.SetValue("t/room/box/" + std::to_string(i), DbValue::String("m" + std::to_string(i)),
                        [&](const MaybeError& error) {
                            EXPECT_FALSE(error);
                            ++acknowledged;
                        });
    }
    PumpFor(queue_, 0.1);
    EXPECT_EQ(acknowledged, 0);
    ASSERT_TRUE(server.Start());
    // The reconnect backoff may have grown while the server was down on a busy machine.
    ASSERT_TRUE(PumpUntil(
        queue_, [&] { return received.size() >= 10 && acknowledged == 5; }, 20.0));
    PumpFor(queue_, 0.1);

    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back("m" + std::to_string(i));
    }
    EXPECT_EQ(received, expected);
    ASSERT_GE(states.size(), 3u);
    EXPECT_TRUE(states.front());
    EXPECT_TRUE(states.back());
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_NE(states[i], states[i - 1]);
    }
}

DbValue Offer(int status, const std::string& room) {
    return DbValue::Node({{"channel", DbValue::Integer(1)},
                          {"status", DbValue::Integer(status)},
                          {"room", DbValue::String(room)}});
}

// A client makes its keys from the server's clock, so that the server, which
// takes an offer only under a key of its own time, lists a game's offers
// whatever the game's clock says (here a year and a half behind).
TEST_F(RedisDatabaseTest, KeysAreMadeFromTheServersClockWhateverTheClientsSays) {
    RedisServer server;
    sys::UseVirtualClock(sys::AbsoluteTime() - 540 * 24 * 3600.0);
    db::RedisDatabase client(server.Settings(false), queue_);
    // Made at once, before the client may have asked the server.
    const std::string room = client.GenerateKey();
    ASSERT_FALSE(Write(client, "Gaming/" + room, DbValue::Node({{"Live", DbValue::String("x")}})));
    const std::string offer = client.GenerateKey();
    const MaybeError written = Write(client, "Waiting/" + offer, Offer(0, room));
    const DbValue waiting = Read(client, "Waiting");
    sys::UseRealClock();
    std::istringstream time(server.Run({"TIME"}));
    int64_t seconds = 0;
    int64_t micros = 0;
    ASSERT_TRUE(time >> seconds >> micros);
    const int64_t serverMs = seconds * 1000 + micros / 1000;
    for (const std::string& key : {room, offer}) {
        EXPECT_LT(std::abs(db::GeneratedKeyTimeMs(key) - serverMs), 10 * 1000);
    }
    EXPECT_FALSE(written) << written->message;
    EXPECT_FALSE(waiting.At(offer).IsNull()) << waiting.Describe();
}

TEST_F(RedisDatabaseTest, TheServerRefusesWritesThatBreakTheLayoutAndKeepsTheData) {
    RedisServer server;
    db::RedisDatabase client(server.Settings(), queue_);
    std::string room = "Gaming/" + client.GenerateKey();
    std::string roomKey = client.GenerateKey();
    std::string offer = "Waiting/" + client.GenerateKey();
    std::string claimed = "Waiting/" + client.GenerateKey();
    ASSERT_FALSE(Write(client, room, DbValue::Node({{"Live", DbValue::String("20261212093000")}})));
    ASSERT_FALSE(Write(client, room + "/ToJoiner/0", DbValue::String(std::string(2048, 'x'))));
    ASSERT_FALSE(Write(client, offer, Offer(0, roomKey)));
    ASSERT_FALSE(Write(client, claimed, Offer(0, roomKey)));
    ASSERT_FALSE(Write(client, claimed + "/status", DbValue::Integer(1)));

    struct Case {
        const char* what;
        std::string path;
        DbValue value;
    };
    std::string ghost = "Gaming/" + client.GenerateKey();
    Case cases[] = {
        {"status back to open", claimed + "/status", DbValue::Integer(0)},
        {"status beyond taken", offer + "/status", DbValue::Integer(2)},
        {"offer taken from the start", "Waiting/" + client.GenerateKey(), Offer(1, roomKey)},
        {"offer under a made-up key", "Waiting/myoffer", Offer(0, roomKey)},
        {"offer moved to another room", offer + "/room", DbValue::String(client.GenerateKey())},
        {"offer without a channel", offer + "/channel", DbValue()},
        {"offer naming no room key", "Waiting/" + client.GenerateKey(), Offer(0, "lobby")},
        {"room under a made-up key", "Gaming/room1",
         DbValue::Node({{"Live", DbValue::String("x")}})},
        {"inbox key not a number", room + "/ToJoiner/x", DbValue::String("T")},
        {"inbox key negative", room + "/ToCreator/-1", DbValue::String("T")},
        {"message too long", room + "/ToJoiner/1", DbValue::String(std::string(2049, 'x'))},
        {"message not a text", room + "/ToJoiner/1", DbValue::Integer(5)},
        {"unknown part of a room", room + "/Extra", DbValue::String("x")},
        {"room losing its Live", room + "/Live", DbValue()},
        {"message into a room that is gone", ghost + "/ToJoiner/0", DbValue::String("S")},
        {"inbox replaced by a text", room + "/ToJoiner", DbValue::String("x")},
    };
    DbValue gaming = Read(client, "Gaming");
    DbValue waiting = Read(client, "Waiting");
    for (const Case& c : cases) {
        MaybeError error = Write(client, c.path, c.value);
        ASSERT_TRUE(error) << c.what;
        EXPECT_NE(error->message.find("refused"), std::string::npos) << c.what;
    }
    // A transaction that breaks a rule fails too.
    bool done = false;
    client.RunTransaction(
        claimed + "/status",
        [](const DbValue&) { return db::TransactionResult::Success(DbValue::Integer(0)); },
        [&](const MaybeError& error, bool committed, const DbSnapshot&) {
            EXPECT_TRUE(error);
            EXPECT_FALSE(committed);
            done = true;
        });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    EXPECT_EQ(Read(client, "Gaming"), gaming);
    EXPECT_EQ(Read(client, "Waiting"), waiting);
    EXPECT_EQ(Read(client, claimed + "/status"), DbValue::Integer(1));

    // What the online code does stays allowed: handled messages and rooms go.
    EXPECT_FALSE(Write(client, room + "/ToJoiner/0", DbValue()));
    EXPECT_FALSE(Write(client, room, DbValue()));
    EXPECT_FALSE(Write(client, offer, DbValue()));
    EXPECT_FALSE(Read(client, room).IsNode());
}

TEST_F(RedisDatabaseTest, AStrictServerHoldsOnlyTheLayoutsTrees) {
    RedisServer server;
    db::RedisDatabase client(server.Settings(/*openLayout=*/false), queue_);
    MaybeError error = Write(client, "t/r/x", DbValue::Integer(1));
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("no tree"), std::string::npos);
    EXPECT_FALSE(Write(client, "Profiles/someone/iCoin", DbValue::Integer(10)));
}

TEST_F(RedisDatabaseTest, RecordsWrittenByAnyoneNeverCrashAClientAndBadPartsAreDropped) {
    RedisServer server;
    db::RedisDatabase client(server.Settings(), queue_);
    LogCapture log;
    std::string key = db::redis::RecordKey("vk", "t", "r");
    server.Run({"HSET", key, "good", "i5", "bad.path", "i1", "num", "i12x", "nokind", "", "a//b",
                "s", "#v", "10"});
    std::vector<DbValue> seen;
    client.ObserveValue("t/r", [&](const DbSnapshot& s) { seen.push_back(s.value); });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].Describe(), R"({"good":5})");
    EXPECT_TRUE(log.Contains("dropped 4 bad values in t/r"));

    // Published garbage is dropped; a later real change still arrives.
    for (const char* message : {"", "x", "99999999999999999 1:", "20 3:abc", "20 0:3:abc2:i"}) {
        server.Run({"SPUBLISH", key, message});
    }
    ASSERT_FALSE(Write(client, "t/r/other", DbValue::String("y")));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].Describe(), R"({"good":5,"other":"y"})");
    EXPECT_TRUE(log.Contains("unreadable change"));

    // A tree listing a record that is gone leaves it out and forgets it.
    std::string index = db::redis::IndexKey("vk", "t");
    server.Run({"ZADD", index, "0", "Sghost"});
    server.Run({"ZADD", index, "0", db::redis::IndexMember("r")});
    EXPECT_EQ(Read(client, "t").Describe(), R"({"r":{"good":5,"other":"y"}})");
    EXPECT_EQ(server.Run({"ZCARD", index}), "1");
}

TEST_F(RedisDatabaseTest, APasswordProtectedServerNeedsThePasswordWhichIsNeverLogged) {
    RedisServer server({"--requirepass", "s3cret-pass"});
    server.SetAdminPassword("s3cret-pass");
    LogCapture log;
    db::RedisSettings settings = server.Settings();
    db::RedisDatabase without(settings, queue_);
    settings.password = "s3cret-pass";
    db::RedisDatabase with(settings, queue_);
    std::vector<bool> withoutStates;
    without.ObserveValue(".info/connected",
                         [&](const DbSnapshot& s) { withoutStates.push_back(s.value.AsBool()); });
    ASSERT_FALSE(Write(with, "t/r/x", DbValue::Integer(1)));
    EXPECT_EQ(Read(with, "t/r/x"), DbValue::Integer(1));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return !withoutStates.empty(); }));
    EXPECT_FALSE(withoutStates.back());
    EXPECT_TRUE(log.Contains("the server wants a password"));
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

// The log names a server as its address is typed: an IPv6 host in brackets,
// which the user can copy back into --server.
TEST_F(RedisDatabaseTest, AnUnreachableServerIsLoggedAsItsAddressIsTyped) {
    const std::string port = std::to_string(RedisServer::FreePort());
    for (const std::string& typed :
         {"redis://[::1]:" + port, "redis-cluster://[::1]:" + port + ",127.0.0.1:" + port,
          "redis-sentinel://[::1]:" + port + "/velkurano"}) {
        SCOPED_TRACE(typed);
        const std::optional<ServerAddress> address = ParseServerAddress(typed);
        ASSERT_TRUE(address);
        db::RedisSettings settings = RedisSettingsFor(*address, "");
        settings.timeoutSeconds = 2.0;
        LogCapture log;
        db::RedisDatabase client(settings, queue_);
        ASSERT_TRUE(PumpUntil(queue_, [&] { return log.Contains("database: not connected"); }));
        EXPECT_TRUE(log.Contains("database: not connected to " + typed + " ("))
            << ::testing::PrintToString(log.lines);
    }
}

// A published change spells out the length of each part it carries:
// messages of every size, under numbers of every width, reach an observer
// whole, and so do their deletions.
TEST_F(RedisDatabaseTest, InboxMessagesOfEverySizeAndNumberReachTheObserverWhole) {
    RedisServer server;
    db::RedisDatabase client(server.Settings(), queue_);
    db::RedisDatabase observer(server.Settings(), queue_);
    std::string room = "Gaming/" + client.GenerateKey();
    ASSERT_FALSE(Write(client, room, DbValue::Node({{"Live", DbValue::String("20261212093000")}})));
    DbValue inbox;
    int changes = 0;
    observer.ObserveValue(room + "/ToJoiner", [&](const DbSnapshot& s) {
        inbox = s.value;
        ++changes;
    });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return changes == 1; }));
    const struct {
        std::string number;
        size_t length;
    } messages[] = {{"0", 1},     {"7", 253},     {"42", 254},
                    {"999", 255}, {"65536", 256}, {"2147483647", 2048}};
    for (const auto& m : messages) {
        std::string text(m.length, char('a' + m.length % 26));
        std::string path = room + "/ToJoiner/" + m.number;
        ASSERT_FALSE(Write(client, path, DbValue::String(text)));
        ASSERT_TRUE(PumpUntil(queue_, [&] { return inbox.At(m.number).IsString(); })) << path;
        EXPECT_EQ(inbox.At(m.number).AsString(), text);
        ASSERT_FALSE(Write(client, path, DbValue()));
        ASSERT_TRUE(PumpUntil(queue_, [&] { return inbox.At(m.number).IsNull(); })) << path;
    }
}

// A raw write (any player holds the credentials) may leave anything in a
// record's version; a write then either fails and changes nothing, or is
// stored and reaches the observers.
TEST_F(RedisDatabaseTest, AWriteThatFailsChangesNothing) {
    RedisServer server;
    db::RedisDatabase client(server.Settings(), queue_);
    db::RedisDatabase observer(server.Settings(), queue_);
    for (const char* version : {"abc", "-5", "99999999999999999999", "1e400", "", "12 "}) {
        std::string room = "Gaming/" + client.GenerateKey();
        ASSERT_FALSE(Write(client, room,
                           DbValue::Node({
                               {"Live", DbValue::String("x")},
                           })));
        ASSERT_FALSE(Write(client, room + "/ToJoiner/0", DbValue::String("kept")));
        std::vector<std::string> seen;
        observer.ObserveChildAdded(room + "/ToJoiner",
                                   [&](const DbSnapshot& message) { seen.push_back(message.key); });
        ASSERT_TRUE(PumpUntil(queue_, [&] { return seen.size() == 1; })) << version;
        std::string key = db::redis::RecordKey("vk", "Gaming", db::LastKey(room));
        server.Run({"HSET", key, "#v", version});

        MaybeError added = Write(client, room + "/ToJoiner/1", DbValue::String("new"));
        MaybeError removed = Write(client, room + "/ToJoiner/0", DbValue());
        DbValue stored = Read(client, room + "/ToJoiner");
        EXPECT_EQ(stored.At("1").IsNull(), bool(added)) << version;
        EXPECT_EQ(stored.At("0").IsNull(), !removed) << version;
        if (!added) {
            EXPECT_TRUE(PumpUntil(queue_, [&] { return seen.size() == 2; })) << version;
        }
        observer.RemoveAllObservers(room + "/ToJoiner");
    }
}

// Every player logs in with the same password, so what the player's user
// may run is what anyone may run: nothing a game does not need.
TEST_F(RedisDatabaseTest, ThePlayersUserRunsWhatTheGameNeedsAndNothingElse) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    const std::string player = TestPassword("default");
    // The operator loaded the functions.
    ASSERT_EQ(server.Run({"FCALL_RO", "vk_version", "0"}),
              std::string(db::redis::kLibraryVersion) + " strict");
    const std::string board = "vk:gn:board:{velkurano.multirating}";
    server.Run({"ZADD", board, "10500", "G:0000000001"});
    server.Run({"HSET", "vk:{RemoteConfig/app}", "iAppVersion", "i69"});

    const std::vector<std::vector<std::string>> denied = {
        {"FUNCTION", "LOAD", "REPLACE",
         "#!lua name=velkurano\nredis.register_function('vk_set', "
         "function() return 1 end)"},
        {"FUNCTION", "DELETE", "velkurano"},
        {"FUNCTION", "FLUSH"},
        {"FUNCTION", "RESTORE", "x"},
        {"FUNCTION", "LIST"},
        {"FUNCTION", "DUMP"},
        {"KEYS", "*"},
        {"SCAN", "0"},
        {"RANDOMKEY"},
        {"FLUSHALL"},
        {"FLUSHDB"},
        {"CONFIG", "GET", "*"},
        {"CONFIG", "SET", "save", "1 1"},
        {"ACL", "LIST"},
        {"ACL", "SETUSER", "default", "+@all"},
        {"PUBSUB", "SHARDCHANNELS"},
        {"PUBSUB", "CHANNELS"},
        {"CLIENT", "LIST"},
        {"CLIENT", "KILL", "TYPE", "normal"},
        {"MONITOR"},
        {"SHUTDOWN", "NOSAVE"},
        {"SAVE"},
        {"BGSAVE"},
        {"SWAPDB", "0", "1"},
        {"REPLICAOF", "127.0.0.1", "1"},
        {"MODULE", "LIST"},
        {"SLOWLOG", "GET"},
        {"EVAL", "return redis.call('FLUSHALL')", "0"},
        {"SCRIPT", "FLUSH"},
        {"DEL", "vk:{Gaming/x}"},
        {"SET", "vk:x", "1"},
        {"EXPIRE", "vk:x", "1"},
        {"PSUBSCRIBE", "*"},
        {"HSET", "other:key", "a", "b"},
        {"PING"},
        // Online play switched off for everybody ("a new version is out").
        {"HSET", "vk:{RemoteConfig/app}", "iAppVersion", "i999"},
        {"HDEL", "vk:{RemoteConfig/app}", "iAppVersion"},
        {"FCALL", "vk_set", "1", "vk:{RemoteConfig/app}", "RemoteConfig/app/iAppVersion",
         "iAppVersion", "i999"},
        {"SPUBLISH", "vk:{RemoteConfig/app}", "x"},
        // Scores are only ever raised, and never removed.
        {"ZREM", board, "G:0000000001"},
        {"ZREMRANGEBYRANK", board, "0", "-1"},
        {"ZINCRBY", board, "-10000", "G:0000000001"},
        // Keys the game never writes, and commands on keys they are not for.
        {"HSET", "vk:junk:1", "a", "b"},
        {"ZADD", "vk:junk:1", "0", "a"},
        {"ZADD", "vk:{Gaming/abc}", "0", "a"},
        {"HSET", "vk:{Waiting}:index", "a", "b"},
        // What the functions no longer run on the lists.
        {"ZRANGEBYSCORE", "vk:{Waiting}:room-times", "-inf", "+inf"},
        {"ZREM", "vk:{Waiting}:room-times", "a"},
        {"HGET", "vk:{Waiting}:offers", "a"},
        {"ZADD", "vk:gn:boards:{G:0000000001}", "0", "a"},
        {"SADD", "vk:gn:boards:{G:0000000001}", "a"},
        {"ZRANGE", "vk:gn:achievements:{G:0000000001}", "0", "-1"},
        {"MULTI"},
        {"SADD", board, "a"},
        {"ZRANGEBYLEX", "vk:{Profiles}:index", "-", "+"},
        {"SSUBSCRIBE", "vk:junk:1"},
    };
    for (const std::vector<std::string>& command : denied) {
        std::string reply = server.RunAs("", player, command);
        EXPECT_EQ(reply.rfind("NOPERM", 0), 0u)
            << command[0] << " " << command[1 % command.size()] << ": " << reply;
    }
    EXPECT_EQ(server.RunAs("", player, {"FCALL_RO", "vk_version", "0"}),
              std::string(db::redis::kLibraryVersion) + " strict");
    EXPECT_EQ(server.Run({"HGET", "vk:{RemoteConfig/app}", "iAppVersion"}), "i69");
    EXPECT_EQ(server.Run({"ZSCORE", board, "G:0000000001"}), "10500");

    // Values larger than any the game sends are refused before they are
    // read whole, whatever key they are meant for.
    const std::string huge(2 << 20, 'x');
    const std::vector<std::vector<std::string>> oversized = {
        {"HSET", "vk:{Gaming/0123456789abcdefghij}", "Live", huge},
        {"ZADD", "vk:{Waiting}:index", "0", huge},
        {"FCALL", "vk_set", "1", "vk:{Gaming/0123456789abcdefghij}", "Gaming/0123456789abcdefghij",
         "Live", "s" + huge},
    };
    for (const std::vector<std::string>& command : oversized) {
        std::string reply = server.RunAs("", player, command);
        EXPECT_EQ(server.Run({"EXISTS", command[command[0] == "FCALL" ? 3 : 1]}), "0")
            << command[0] << ": " << reply;
    }

    // The game plays: a room, its offer, the claim, messages both ways, the
    // leave; a cloud copy; scores and achievements.
    db::RedisSettings settings = server.Settings(/*openLayout=*/false);
    settings.password = player;
    db::RedisDatabase creator(settings, queue_);
    db::RedisDatabase joiner(settings, queue_);
    std::string room = "Gaming/" + creator.GenerateKey();
    std::string offer = "Waiting/" + creator.GenerateKey();
    ASSERT_FALSE(
        Write(creator, room, DbValue::Node({{"Live", DbValue::String("20261212093000")}})));
    // A player may write the list of offers raw: junk where no search reads
    // goes at the next listing, and an offer with no room where searches
    // read goes at the next search.
    const std::string index = "vk:{Waiting}:index";
    for (const std::string& junk :
         {std::string(1000000, 'S'), std::string("Sshort"), "S" + creator.GenerateKey()}) {
        EXPECT_EQ(server.RunAs("", player, {"ZADD", index, "0", junk}), "1");
    }
    ASSERT_FALSE(Write(creator, offer, Offer(0, db::LastKey(room))));
    EXPECT_EQ(server.Run({"ZCARD", index}), "2");
    std::vector<std::string> toCreator;
    creator.ObserveChildAdded(room + "/ToCreator", [&](const DbSnapshot& message) {
        toCreator.push_back(message.value.AsString());
        creator.RemoveValue(room + "/ToCreator/" + message.key);
    });
    EXPECT_EQ(Read(joiner, "RemoteConfig/app"),
              DbValue::Node({{"iAppVersion", DbValue::Integer(69)}}));
    EXPECT_EQ(Read(joiner, "Waiting").children().size(), 1u);
    EXPECT_EQ(server.Run({"ZRANGE", index, "0", "-1"}), "S" + db::LastKey(offer) + "\n");
    // A player may flood an offer raw, one field more than an offer holds:
    // searches pass it over, and it goes when removed as the game removes
    // it, leaving only its version.
    const std::string flooded = "Waiting/" + joiner.GenerateKey();
    const std::string floodedKey = db::redis::RecordKey("vk", "Waiting", db::LastKey(flooded));
    std::vector<std::string> flood = {"HSET",   floodedKey, "channel", "i0",
                                      "status", "i0",       "room",    "s" + db::LastKey(room)};
    for (const char* mark : {"#v", "#j", "#n", "x"}) {
        flood.insert(flood.end(), {mark, "1"});
    }
    EXPECT_EQ(server.RunAs("", player, flood), "7");
    EXPECT_EQ(server.RunAs("", player,
                           {"ZADD", index, "0", db::redis::IndexMember(db::LastKey(flooded))}),
              "1");
    EXPECT_EQ(Read(joiner, "Waiting").children().size(), 1u);
    ASSERT_FALSE(Write(joiner, flooded, DbValue()));
    EXPECT_EQ(server.Run({"HKEYS", floodedKey}), "#v\n");
    bool claimed = false;
    joiner.RunTransaction(
        offer + "/status",
        [](const DbValue& status) {
            return status.AsInteger() == 0 ? db::TransactionResult::Success(DbValue::Integer(1))
                                           : db::TransactionResult::Abort();
        },
        [&](const MaybeError& error, bool committed, const DbSnapshot&) {
            EXPECT_FALSE(error);
            claimed = committed;
        });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return claimed; }));
    joiner.RemoveValue(offer);
    ASSERT_FALSE(Write(joiner, room + "/ToCreator/0", DbValue::String("S")));
    ASSERT_FALSE(Write(joiner, room + "/ToCreator/1", DbValue::String("R 69")));
    ASSERT_TRUE(PumpUntil(queue_, [&] { return toCreator.size() == 2; }));
    ASSERT_FALSE(Write(creator, room + "/ToJoiner/0", DbValue::String("P 1 2 3 4")));
    EXPECT_EQ(Read(joiner, room + "/ToJoiner/0"), DbValue::String("P 1 2 3 4"));
    joiner.RemoveValue(room);
    ASSERT_TRUE(PumpUntil(queue_, [&] { return Read(creator, room).IsNull(); }));
    EXPECT_TRUE(Read(creator, "Waiting").IsNull());

    // The remote configuration reads.
    EXPECT_EQ(Read(joiner, "RemoteConfig/app/iAppVersion"), DbValue::Integer(69));

    // The largest write the game makes: a whole profile copy, full.
    DatabaseCloudStore mine(creator, queue_, "0123456789abcdef0123");
    DatabaseCloudStore other(joiner, queue_, "0123456789abcdef0123");
    for (int i = 0; i < 511; ++i) {
        mine.SetObject("key" + std::to_string(i), DbValue::String(std::string(1024, 'a' + i % 26)));
    }
    mine.SetObject("iCoin", DbValue::Integer(77));
    EXPECT_TRUE(PumpUntil(queue_, [&] { return other.ObjectForKey("iCoin").AsInteger() == 77; }));
    EXPECT_EQ(other.ObjectForKey("key510").AsString(), std::string(1024, 'a' + 510 % 26));

    RedisReportStore reports("127.0.0.1", server.port(), player, queue_);
    reports.ReportScore("L:01", "velkurano.mission1", 120);
    reports.ReportScore("L:02", "velkurano.mission1", 150);
    reports.ReportAchievement("L:01", "velkurano.travel10", 100.0);
    reports.Flush();
    PlayerReports loaded;
    bool done = false;
    reports.Load("L:01", [&](PlayerReports got) {
        loaded = std::move(got);
        done = true;
    });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return done; }));
    EXPECT_EQ(loaded.scores["velkurano.mission1"], 120);
    EXPECT_EQ(loaded.ranks["velkurano.mission1"], 2);
    EXPECT_EQ(loaded.achievements["velkurano.travel10"], 100.0);

    // A client that finds other functions cannot put its own in their place.
    server.Run({"FUNCTION", "LOAD", "REPLACE",
                "#!lua name=velkurano\nredis.register_function{function_name='vk_version', "
                "flags={'no-writes'}, callback=function() return 'old' end}"});
    LogCapture log;
    db::RedisDatabase late(settings, queue_);
    std::vector<bool> states;
    late.ObserveValue(".info/connected",
                      [&](const DbSnapshot& state) { states.push_back(state.value.AsBool()); });
    ASSERT_TRUE(PumpUntil(queue_, [&] { return !states.empty(); }));
    EXPECT_FALSE(states.back());
    EXPECT_EQ(server.Run({"FCALL_RO", "vk_version", "0"}), "old");
}

// Sends one command as the player over a socket of its own (the server may
// drop it half way, which must not raise SIGPIPE here); the answer, or ""
// when the server closed the connection instead.
std::string SendAsPlayer(int port, const std::vector<std::string>& args) {
    auto resp = [](const std::vector<std::string>& command) {
        std::string out = "*" + std::to_string(command.size()) + "\r\n";
        for (const std::string& arg : command) {
            out += "$" + std::to_string(arg.size()) + "\r\n" + arg + "\r\n";
        }
        return out;
    };
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "";
    }
    const std::string wire = resp({"AUTH", TestPassword("default")}) + resp(args);
    for (size_t sent = 0; sent < wire.size();) {
        ssize_t n = send(fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += size_t(n);
    }
    // Both answers are one line each; a closed connection ends the wait.
    std::string answer;
    char buffer[256];
    auto lines = [&] { return std::count(answer.begin(), answer.end(), '\n'); };
    for (ssize_t n; lines() < 2 && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, size_t(n));
    }
    close(fd);
    return answer.rfind("+OK\r\n", 0) == 0 ? answer.substr(5) : answer;
}

// No single command of a player holds more than a few MB of the server: one
// of thirty 1 MB arguments is disconnected before it runs, and the server
// goes on serving the others.
TEST_F(RedisDatabaseTest, APlayersCommandOfManyLargeArgumentsIsDroppedAndOthersPlayOn) {
    RedisServer server(ServerSetUp::Shipped);
    ASSERT_TRUE(server.running());
    db::RedisDatabase game(server.Settings(/*openLayout=*/false), queue_);
    const std::string room = "Gaming/" + game.GenerateKey();
    ASSERT_FALSE(Write(game, room, DbValue::Node({{"Live", DbValue::String("20261212093000")}})));
    std::vector<std::string> seen;
    game.ObserveChildAdded(room + "/ToJoiner", [&](const DbSnapshot& message) {
        seen.push_back(message.value.AsString());
    });

    const std::string junk = "vk:{Gaming/0123456789abcdefghij}";
    std::vector<std::string> hset = {"HSET", junk};
    for (int i = 0; i < 30; ++i) {
        hset.push_back("f" + std::to_string(i));
        hset.push_back(std::string((1 << 20) - 64, 'x'));
    }
    const std::string answer = SendAsPlayer(server.port(), hset);
    EXPECT_EQ(answer.rfind(":30", 0), std::string::npos) << answer;
    EXPECT_EQ(server.Run({"EXISTS", junk}), "0");

    ASSERT_FALSE(Write(game, room + "/ToJoiner/0", DbValue::String("P 1 2 3 4")));
    EXPECT_TRUE(PumpUntil(queue_, [&] { return seen.size() == 1; }));
}

}  // namespace

// A player who quits right after leaving a room: the writes asked for just
// before the client closes still reach the server, so no room is left behind.
TEST_F(RedisDatabaseTest, WritesAskedForJustBeforeClosingStillReachTheServer) {
    RedisServer server;
    db::RedisDatabase reader(server.Settings(), queue_);
    std::string kept;
    std::string removed;
    {
        db::RedisDatabase leaver(server.Settings(), queue_);
        kept = "Gaming/" + leaver.GenerateKey();
        removed = "Gaming/" + leaver.GenerateKey();
        ASSERT_FALSE(Write(leaver, removed + "/Live", DbValue::String("20261212100000")));
        leaver.SetValue(kept + "/Live", DbValue::String("20261212100001"),
                        [](const MaybeError&) {});
        leaver.RemoveValue(removed);
    }
    EXPECT_EQ("20261212100001", Read(reader, kept + "/Live").AsString());
    EXPECT_TRUE(Read(reader, removed).IsNull());
}
