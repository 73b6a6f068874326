#include "platform/OnlineServices.h"

#include <charconv>
#include <cstdlib>

#include "engine/system/Log.h"
#include "platform/MemoryDatabase.h"
#include "platform/RedisDatabase.h"

std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    constexpr std::string_view kScheme = "redis://";
    // substr clamps to the text's length, so text shorter than the scheme compares unequal and is
    // refused.
    if (text.substr(0, kScheme.size()) != kScheme) {
        return std::nullopt;
    }
    text.remove_prefix(kScheme.size());
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    ServerAddress address;
    size_t colon = text.rfind(':');
    std::string_view host = text;
    // The last colon splits off the port unless the text contains a ']', in which case the whole
    // text is the host and the port stays 6379. For example, "db:7000" gives host "db" and port
    // 7000.
    if (colon != std::string_view::npos && text.find(']') == std::string_view::npos) {
        host = text.substr(0, colon);
        std::string_view port = text.substr(colon + 1);
        // from_chars must consume the whole port. An empty port, "70x0", 0 or anything above 65535
        // makes the address unusable.
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
        if (error != std::errc() || end != port.data() + port.size() || address.port < 1 ||
            address.port > 65535) {
            return std::nullopt;
        }
    }
    // Refuses an empty host and any host holding '@', '/', '?', '#' or a space.
    if (host.empty() || host.find_first_of("@/?# ") != std::string_view::npos) {
        return std::nullopt;
    }
    address.host = std::string(host);
    return address;
}

std::string ServerPassword(const std::string& configured) {
    if (configured.empty()) {
        // The environment is consulted only when no password is configured; a configured one wins.
        if (const char* fromEnvironment = std::getenv("VELKURANO_REDIS_PASSWORD")) {
            return fromEnvironment;
        }
    }
    return configured;
}

OnlineServices StartOnlineServices(const OnlineSettings& settings, MainQueue& queue) {
    OnlineServices services;
    std::optional<ServerAddress> address;
    if (!settings.serverAddress.empty()) {
        address = ParseServerAddress(settings.serverAddress);
        if (!address) {
            // Not echoed: a mistyped address may carry the password.
            sys::Log("online: the server setting is not redis://host:port; playing offline");
        }
    }
    if (!address) {
        if (settings.serverAddress.empty()) {
            sys::Log("online: no server configured; playing offline on the in-process database");
        }
        // The memory server is kept in services.memory as well as being shared with the database
        // built on it.
        services.memory = std::make_shared<db::MemoryServer>(/*layoutRules=*/true);
        services.database = std::make_unique<db::MemoryDatabase>(services.memory, queue);
        return services;
    }
    db::RedisSettings redis;
    redis.host = address->host;
    redis.port = address->port;
    redis.password = ServerPassword(settings.password);
    sys::Log("online: database at redis://%s:%d", redis.host.c_str(), redis.port);
    services.database = std::make_unique<db::RedisDatabase>(std::move(redis), queue);
    // Only the Redis path can get a cloud store; offline, cloud stays null.
    if (!settings.cloudStoreId.empty()) {
        services.cloud =
            std::make_unique<DatabaseCloudStore>(*services.database, queue, settings.cloudStoreId);
    }
    return services;
}
