#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CloudKeyValueStore.h"
#include "platform/Database.h"
#include "platform/MainQueue.h"

namespace db {
class MemoryServer;
}

// Where the online services live, from the settings file or a flag.
struct OnlineSettings {
    // "redis://host:port"; empty means offline.
    std::string serverAddress;
    // Falls back to the environment variable VELKURANO_REDIS_PASSWORD. Never logged.
    std::string password;
    // Names the player's cloud copy of the profile; empty: no cloud store.
    std::string cloudStoreId;
};

struct ServerAddress {
    std::string host;
    int port = 6379;
};
// The configured password, or VELKURANO_REDIS_PASSWORD when none is.
std::string ServerPassword(const std::string& configured);

// "redis://host[:port]"; nullopt for anything else.
std::optional<ServerAddress> ParseServerAddress(std::string_view text);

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
