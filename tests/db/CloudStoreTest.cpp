// The profile's cloud store on the server, and how the services start.
#include <gtest/gtest.h>

#include "../support/LogCapture.h"
#include "DbTestSupport.h"
#include "platform/OnlineServices.h"

using db::DbValue;

namespace {

struct Change {
    int reason;
    std::vector<std::string> keys;
};

TEST(CloudStore, OtherDevicesChangesArriveOnTheMainQueueAndOwnOnesDoNot) {
    RedisServer server;
    MainQueue queue;
    db::RedisDatabase first(server.Settings(/*openLayout=*/false), queue);
    db::RedisDatabase second(server.Settings(false), queue);
    DatabaseCloudStore mine(first, "player-7f3a9c");
    DatabaseCloudStore other(second, "player-7f3a9c");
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
    second.ReadOnce("Profiles/player-7f3a9c",
                    [&](const db::MaybeError&, const db::DbSnapshot&) { ready = true; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return ready; }));
    mine.SetObject("iCoin", DbValue::Integer(500));
    mine.SetObject("bHasCar3", DbValue::Integer(1));
    mine.SetObject("com.example.key", DbValue::Integer(1));  // cannot be stored: dropped
    EXPECT_EQ(mine.ObjectForKey("iCoin"), DbValue::Integer(500));
    ASSERT_TRUE(PumpUntil(queue, [&] {
        return other.ObjectForKey("iCoin") == DbValue::Integer(500) &&
               other.ObjectForKey("bHasCar3") == DbValue::Integer(1);
    }));
    PumpFor(queue, 0.05);
    EXPECT_TRUE(mineChanges.empty());
    ASSERT_FALSE(otherChanges.empty());
    for (const Change& change : otherChanges) {
        EXPECT_EQ(change.reason, CloudKeyValueStore::ServerChange);
    }

    // A device that starts later gets everything as its initial sync.
    db::RedisDatabase third(server.Settings(false), queue);
    DatabaseCloudStore late(third, "player-7f3a9c");
    std::vector<Change> lateChanges;
    late.SetChangeCallback([&](int reason, const std::vector<std::string>& keys) {
        lateChanges.push_back({reason, keys});
    });
    ASSERT_TRUE(PumpUntil(queue, [&] { return !lateChanges.empty(); }));
    EXPECT_EQ(lateChanges[0].reason, CloudKeyValueStore::InitialSync);
    EXPECT_EQ(lateChanges[0].keys, (std::vector<std::string>{"bHasCar3", "iCoin"}));
}

TEST(OnlineServices, WithoutAServerTheGamePlaysOfflineAndSaysSoOnce) {
    LogCapture log;
    MainQueue queue;
    OnlineSettings settings;
    settings.cloudStoreId = "player";
    OnlineServices services = StartOnlineServices(settings, queue);
    ASSERT_TRUE(services.database);
    EXPECT_FALSE(services.cloud);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("playing offline"));
    bool connected = false;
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
    services.database->SetValue("Profiles/player/iGold", DbValue::Integer(3),
                                [&](const db::MaybeError& error) { written = !error; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return written; }));
    ASSERT_TRUE(PumpUntil(
        queue, [&] { return services.cloud->ObjectForKey("iGold") == DbValue::Integer(3); }));
}

}  // namespace
