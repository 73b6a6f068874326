// The profile's cloud store on the server, and how the services start.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/LogCapture.h"
#include "DbTestSupport.h"
#include "db/OnlineServices.h"
#include "db/RedisRecordCodec.h"

using db::DbValue;

namespace {

// One change callback's reason and keys, recorded for checking.
struct Change {
    int reason;
    std::vector<std::string> keys;
};

// Two clients of one server share the same copy id and one main queue; callbacks arrive only as
// the queue is pumped.
TEST(CloudStore, OtherDevicesChangesArriveOnTheMainQueueAndOwnOnesDoNot) {
    RedisServer server;
    MainQueue queue;
    db::RedisDatabase first(server.Settings(/*openLayout=*/false), queue);
    db::RedisDatabase second(server.Settings(false), queue);
    DatabaseCloudStore mine(first, queue, "player-7f3a9c");
    DatabaseCloudStore other(second, queue, "player-7f3a9c");
    std::vector<Change> mineChanges;
    std::vector<Change> otherChanges;
    mine.SetChangeCallback([&](int reason, const std::vector<std::string>& keys) {
        mineChanges.push_back({reason, keys});
    });
    other.SetChangeCallback([&](int reason, const std::vector<std::string>& keys) {
        otherChanges.push_back({reason, keys});
    });
    // Both devices are online before the first write.
    bool ready = false;
    // A completed read on the second client marks it online before the first one writes.
    second.ReadOnce("Profiles/" + CloudCopyName("player-7f3a9c"),
                    [&](const db::MaybeError&, const db::DbSnapshot&) { ready = true; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return ready; }));
    mine.SetObject("iCoin", DbValue::Integer(500));
    mine.SetObject("bHasCar3", DbValue::Integer(1));
    mine.SetObject("com.example.key", DbValue::Integer(1));  // cannot be stored: dropped
    // The writer reads its own value back at once, before any pumping.
    EXPECT_EQ(mine.ObjectForKey("iCoin"), DbValue::Integer(500));
    ASSERT_TRUE(PumpUntil(queue, [&] {
        return other.ObjectForKey("iCoin") == DbValue::Integer(500) &&
               other.ObjectForKey("bHasCar3") == DbValue::Integer(1);
    }));
    // Pumping a little longer gives stray callbacks time to arrive before checking that the writer
    // got none.
    PumpFor(queue, 0.05);
    EXPECT_TRUE(mineChanges.empty());
    ASSERT_FALSE(otherChanges.empty());
    for (const Change& change : otherChanges) {
        EXPECT_EQ(change.reason, CloudKeyValueStore::ServerChange);
    }

    // A device that starts later gets everything as its initial sync.
    db::RedisDatabase third(server.Settings(false), queue);
    DatabaseCloudStore late(third, queue, "player-7f3a9c");
    std::vector<Change> lateChanges;
    late.SetChangeCallback([&](int reason, const std::vector<std::string>& keys) {
        lateChanges.push_back({reason, keys});
    });
    ASSERT_TRUE(PumpUntil(queue, [&] { return !lateChanges.empty(); }));
    EXPECT_EQ(lateChanges[0].reason, CloudKeyValueStore::InitialSync);
    // The initial sync lists the keys in sorted order. The dropped key is absent.
    EXPECT_EQ(lateChanges[0].keys, (std::vector<std::string>{"bHasCar3", "iCoin"}));
}

// Every player holds the server's credentials: a copy must not be found,
// read or changed by anyone who does not know its id.
TEST(CloudStore, NothingOnTheServerOrInTheLogGivesTheIdAway) {
    RedisServer server;
    MainQueue queue;
    LogCapture log;
    const std::string id = "5e1f0c2a9b8d7e6f5e1f0c2a9b8d7e6f";
    db::RedisDatabase client(server.Settings(/*openLayout=*/false), queue);
    DatabaseCloudStore store(client, queue, id);
    // 205 keys, then one oversized 5000-character value whose failure must be logged exactly once.
    for (int i = 0; i < 205; ++i) {
        store.SetObject("key" + std::to_string(i), DbValue::Integer(i));
    }
    // A copy that cannot be stored: its error is logged, the id is not.
    store.SetObject("big", DbValue::String(std::string(5000, 'x')));
    ASSERT_TRUE(PumpUntil(queue, [&] { return log.Contains("cloud store"); }));
    PumpFor(queue, 0.1);
    // Sets "big" to an empty DbValue before the second client reads the copy.
    store.SetObject("big", DbValue());
    db::RedisDatabase reader(server.Settings(false), queue);
    DatabaseCloudStore again(reader, queue, id);
    // A second client that knows the id reads back all 205 values.
    ASSERT_TRUE(PumpUntil(queue, [&] { return again.ObjectForKey("key204").AsInteger() == 204; }));

    // A server-side script lists every key, so the test sees exactly what is stored.
    std::string keys =
        server.Run({"EVAL", "return table.concat(redis.call('KEYS', '*'), ' ')", "0"});
    EXPECT_NE(keys.find("Profiles"), std::string::npos) << keys;
    EXPECT_EQ(keys.find(id), std::string::npos) << keys;
    EXPECT_EQ(keys.find("index"), std::string::npos) << "no listing of copies: " << keys;
    bool listed = true;
    reader.ReadOnce("Profiles", [&](const db::MaybeError& error, const db::DbSnapshot& snapshot) {
        // listed turns false only if the read of the Profiles root returns an error and no data.
        listed = !error || snapshot.Exists();
    });
    ASSERT_TRUE(PumpUntil(queue, [&] { return !listed; }));
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) {
                                return line.find("cloud store") != std::string::npos;
                            }),
              1);
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        // Neither the raw id nor its copy name may appear in any log line.
        EXPECT_EQ(line.find(CloudCopyName(id)), std::string::npos) << line;
    }
}

// Whatever the copy holds (too many keys, keys of the wrong shape), the
// owner's next backup replaces it whole.
TEST(CloudStore, AFullOrDamagedCopyNeverBlocksTheOwnersBackup) {
    RedisServer server;
    MainQueue queue;
    LogCapture log;
    const std::string id = "9a8b7c6d5e4f3a2b1c0d9a8b7c6d5e4f";
    // The server key under which the record codec keeps this id's copy.
    const std::string key = db::redis::RecordKey("vk", "Profiles", CloudCopyName(id));
    // The hash is pre-filled with a version field, a key containing a slash, a malformed value,
    // and 512 extra entries, before the store starts.
    std::vector<std::string> junk = {"HSET", key, "#v", "1", "x/y", "s1", "bad", "zz"};
    for (int i = 0; i < 512; ++i) {
        junk.push_back("junk" + std::to_string(i));
        junk.push_back("i1");
    }
    server.Run(junk);
    db::RedisDatabase client(server.Settings(/*openLayout=*/false), queue);
    DatabaseCloudStore store(client, queue, id);
    PumpFor(queue, 0.2);
    for (int i = 0; i < 205; ++i) {
        store.SetObject("key" + std::to_string(i), DbValue::Integer(i));
    }
    db::RedisDatabase reader(server.Settings(false), queue);
    DbValue copy;
    // The copy is read again until it has exactly 205 children, which means the junk was replaced
    // rather than merged.
    ASSERT_TRUE(PumpUntil(queue, [&] {
        bool done = false;
        reader.ReadOnce("Profiles/" + CloudCopyName(id),
                        [&](const db::MaybeError&, const db::DbSnapshot& snapshot) {
                            copy = snapshot.value;
                            done = true;
                        });
        PumpUntil(queue, [&] { return done; });
        return copy.children().size() == 205;
    }));
    EXPECT_EQ(copy.At("key17"), DbValue::Integer(17));
    // An old entry is gone after the backup.
    EXPECT_TRUE(copy.At("junk3").IsNull());
    EXPECT_FALSE(log.Contains("failed"));
}

TEST(OnlineServices, WithoutAServerTheGamePlaysOfflineAndSaysSoOnce) {
    LogCapture log;
    MainQueue queue;
    OnlineSettings settings;
    settings.cloudStoreId = "player";
    // With no server address set, the services start offline: a database is given, no cloud store
    // is created, and one log line says so.
    OnlineServices services = StartOnlineServices(settings, queue);
    ASSERT_TRUE(services.database);
    EXPECT_FALSE(services.cloud);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("playing offline"));
    bool connected = false;
    // Even offline, the database reports itself as connected.
    services.database->ObserveValue(".info/connected",
                                    [&](const db::DbSnapshot& s) { connected = s.value.AsBool(); });
    ASSERT_TRUE(PumpUntil(queue, [&] { return connected; }));
}

TEST(OnlineServices, AServerAddressGivesTheRedisDatabaseAndTheCloudStore) {
    RedisServer server;
    MainQueue queue;
    OnlineSettings settings;
    settings.serverAddress = "redis://127.0.0.1:" + std::to_string(server.port());
    settings.cloudStoreId = "player";
    OnlineServices services = StartOnlineServices(settings, queue);
    ASSERT_TRUE(services.cloud);
    bool written = false;
    // A value written through the database at Profiles/<copy name>/iGold shows up in the cloud
    // store under the key iGold.
    services.database->SetValue("Profiles/" + CloudCopyName("player") + "/iGold",
                                DbValue::Integer(3),
                                [&](const db::MaybeError& error) { written = !error; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return written; }));
    ASSERT_TRUE(PumpUntil(
        queue, [&] { return services.cloud->ObjectForKey("iGold") == DbValue::Integer(3); }));
}

}  // namespace
