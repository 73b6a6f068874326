#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/CloudKeyValueStore.h"
#include "db/Database.h"
#include "db/RedisDatabase.h"
#include "platform/MainQueue.h"

namespace db {
class MemoryServer;
}

// Where the online services live, from the settings file or a flag.
struct OnlineSettings {
    // "redis://host:port", "redis-cluster://host:port[,host:port...]" or
    // "redis-sentinel://host:port[,host:port...]/primary-name"; empty means
    // offline.
    std::string serverAddress;
    // Falls back to the environment variable VELKURANO_REDIS_PASSWORD. Never logged.
    std::string password;
    // Names the player's cloud copy of the profile; empty: no cloud store.
    std::string cloudStoreId;
};

struct ServerAddress {
    db::RedisSettings::Topology topology = db::RedisSettings::Topology::Single;
    // The first server listed.
    std::string host;
    int port = 6379;
    // Every server listed: the cluster nodes to start from, or the sentinels.
    std::vector<db::redis::NodeAddress> nodes;
    std::string primaryName;  // under Sentinel
};
// The configured password, or VELKURANO_REDIS_PASSWORD when none is.
std::string ServerPassword(const std::string& configured);
// An address with a password in it ("redis://:secret@host") is refused like
// any other that is no address; the message says where the password goes.
bool AddressHoldsPassword(std::string_view text);
inline constexpr const char* kWhereThePasswordGoes =
    "put it in server-password in the settings file or in VELKURANO_REDIS_PASSWORD";

// "redis://host[:port]", "redis-cluster://host[:port][,...]" or
// "redis-sentinel://host[:port][,...]/name" (ports default to 6379, for
// sentinels 26379; an IPv6 host in brackets, "[::1]:6379"); nullopt for
// anything else.
std::optional<ServerAddress> ParseServerAddress(std::string_view text);
// The database client's settings for that address.
db::RedisSettings RedisSettingsFor(const ServerAddress& address, std::string password);

// The realtime database and the cloud store as the settings ask for them.
struct OnlineServices {
    std::shared_ptr<db::MemoryServer> memory;
    std::unique_ptr<db::Database> database;
    // Null without a server.
    std::unique_ptr<CloudKeyValueStore> cloud;
};
// With no (or no usable) server address the game plays offline on the
// in-process database and says so once in the log.
OnlineServices StartOnlineServices(const OnlineSettings& settings, MainQueue& queue);
