/*
 * Turns the configured server text into the services the game runs on. ParseServerAddress picks
 * the topology from the scheme prefix, splits off a Sentinel primary name, then hands each
 * comma-separated entry to ParseHost; the first node also fills host and port. StartOnlineServices
 * falls back to an in-process MemoryServer with its layout rules on whenever the address is empty
 * or fails to parse. Otherwise it builds the Redis settings with the configured or environment
 * password and logs only the address as parsed.
 */
#include "db/OnlineServices.h"

#include <charconv>
#include <cstdlib>

#include "db/MemoryDatabase.h"
#include "db/RedisDatabase.h"
#include "engine/system/Log.h"

namespace {

// "host[:port]", an IPv6 host in brackets ("[::1]:6379"); false for anything
// else, an IPv6 host without brackets among it (its last group would be
// taken for the port).
bool ParseHost(std::string_view text, int defaultPort, db::redis::NodeAddress* address) {
    address->port = defaultPort;
    std::string_view host = text;
    std::string_view port;
    bool hasPort = false;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        // For "[::1]:6379" the close is at 4, so host is "::1" and rest is ":6379".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return false;
            }
            port = rest.substr(1);
            hasPort = true;
        }
        // Brackets are only for IPv6: "[localhost]" has no colon inside and is refused.
        if (host.find(':') == std::string_view::npos) {
            return false;
        }
    } else if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        hasPort = true;
    }
    if (hasPort) {
        // The whole port must be digits and within 1..65535: "63a9", "0", "70000" and an empty
        // "host:" all fail.
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address->port);
        if (error != std::errc() || end != port.data() + port.size() || address->port < 1 ||
            address->port > 65535) {
            return false;
        }
    }
    if (host.empty() || host.find_first_of("@/?#, []") != std::string_view::npos) {
        return false;
    }
    address->host = std::string(host);
    return true;
}

// 1 to 64 characters from letters, digits, '-', '_' and '.'.
bool ValidPrimaryName(std::string_view name) {
    return !name.empty() && name.size() <= 64 &&
           name.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") ==
               std::string_view::npos;
}

}  // namespace

std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    using Topology = db::RedisSettings::Topology;
    struct Scheme {
        std::string_view prefix;
        Topology topology;
        int defaultPort;
    };
    constexpr Scheme kSchemes[] = {{"redis://", Topology::Single, 6379},
                                   {"redis-cluster://", Topology::Cluster, 6379},
                                   {"redis-sentinel://", Topology::Sentinel, 26379}};
    const Scheme* scheme = nullptr;
    // The three prefixes differ by their sixth character, so at most one matches.
    for (const Scheme& candidate : kSchemes) {
        if (text.substr(0, candidate.prefix.size()) == candidate.prefix) {
            scheme = &candidate;
        }
    }
    if (!scheme) {
        return std::nullopt;
    }
    text.remove_prefix(scheme->prefix.size());
    ServerAddress address;
    address.topology = scheme->topology;
    if (scheme->topology == Topology::Sentinel) {
        // The name is everything after the first '/': "a:1/x/y" gives "x/y", which the '/' makes
        // invalid, and a trailing '/' gives an empty name, also refused.
        size_t slash = text.find('/');
        if (slash == std::string_view::npos || !ValidPrimaryName(text.substr(slash + 1))) {
            return std::nullopt;
        }
        address.primaryName = std::string(text.substr(slash + 1));
        text = text.substr(0, slash);
    } else {
        while (!text.empty() && text.back() == '/') {
            text.remove_suffix(1);
        }
    }
    // One server for redis://, a list for the others.
    for (;;) {
        size_t comma =
            scheme->topology == Topology::Single ? std::string_view::npos : text.find(',');
        db::redis::NodeAddress node;
        if (!ParseHost(text.substr(0, comma), scheme->defaultPort, &node)) {
            return std::nullopt;
        }
        address.nodes.push_back(std::move(node));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    // The loop pushes a node before it can break, so nodes is never empty here.
    address.host = address.nodes.front().host;
    address.port = address.nodes.front().port;
    return address;
}

db::RedisSettings RedisSettingsFor(const ServerAddress& address, std::string password) {
    db::RedisSettings settings;
    settings.topology = address.topology;
    settings.host = address.host;
    settings.port = address.port;
    settings.nodes = address.nodes;
    settings.primaryName = address.primaryName;
    settings.password = std::move(password);
    return settings;
}

std::string ServerPassword(const std::string& configured) {
    if (configured.empty()) {
        // The environment is consulted only when the setting is empty.
        if (const char* fromEnvironment = std::getenv("VELKURANO_REDIS_PASSWORD")) {
            return fromEnvironment;
        }
    }
    return configured;
}

bool AddressHoldsPassword(std::string_view text) {
    // No address the game takes has an '@': one is the user-information
    // part of a URL, "user:password@".
    return text.find('@') != std::string_view::npos;
}

OnlineServices StartOnlineServices(const OnlineSettings& settings, MainQueue& queue) {
    OnlineServices services;
    std::optional<ServerAddress> address;
    if (!settings.serverAddress.empty()) {
        address = ParseServerAddress(settings.serverAddress);
        // An address with '@' gets a message saying where the password belongs; neither message
        // echoes the address text.
        if (!address && AddressHoldsPassword(settings.serverAddress)) {
            sys::Log(
                "online: the server setting takes no password in the address (%s); playing "
                "offline",
                kWhereThePasswordGoes);
        } else if (!address) {
            // Not echoed: a mistyped address may carry the password.
            sys::Log(
                "online: the server setting is not redis://host:port; playing offline "
                "(a cluster: redis-cluster://host:port,...; under Sentinel: "
                "redis-sentinel://host:port,.../name)");
        }
    }
    // Reached both with no address and with one that failed to parse; the latter was already
    // logged above.
    if (!address) {
        if (settings.serverAddress.empty()) {
            sys::Log("online: no server configured; playing offline on the in-process database");
        }
        // The in-process server keeps the layout rules, and memory is set only on this path; no
        // cloud store is made offline.
        services.memory = std::make_shared<db::MemoryServer>(/*layoutRules=*/true);
        services.database = std::make_unique<db::MemoryDatabase>(services.memory, queue);
        return services;
    }
    db::RedisSettings redis = RedisSettingsFor(*address, ServerPassword(settings.password));
    // The address as parsed: a password typed into it never gets this far.
    std::string where = address->nodes.front().Written();
    for (size_t i = 1; i < address->nodes.size(); ++i) {
        where += "," + address->nodes[i].Written();
    }
    const char* scheme = address->topology == db::RedisSettings::Topology::Cluster ? "redis-cluster"
                         : address->topology == db::RedisSettings::Topology::Sentinel
                             ? "redis-sentinel"
                             : "redis";
    sys::Log("online: database at %s://%s%s%s", scheme, where.c_str(),
             address->primaryName.empty() ? "" : "/", address->primaryName.c_str());
    services.database = std::make_unique<db::RedisDatabase>(std::move(redis), queue);
    // The cloud store is made only when an id is configured and runs over the same database.
    if (!settings.cloudStoreId.empty()) {
        services.cloud =
            std::make_unique<DatabaseCloudStore>(*services.database, queue, settings.cloudStoreId);
    }
    return services;
}
