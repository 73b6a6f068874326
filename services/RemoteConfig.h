#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class MainQueue;
namespace db {
class Database;
}

// The remote configuration client: fetched values become the ones read only
// after activation. With a server the values are the integer children of
// the database's "RemoteConfig/app" record, which only the server's operator
// writes; without one they come from the settings file. Completions arrive
// through the main queue.
class RemoteConfig {
public:
    enum class FetchStatus { Success, Failure, Throttled };

    // server: null when none is configured. local: values from the settings.
    RemoteConfig(db::Database* server, std::map<std::string, int64_t> local, MainQueue& queue);

    void setMinimumFetchInterval(double seconds) { m_minimumInterval = seconds; }
    // A fetch within the minimum interval of a successful one is throttled.
    void fetchWithExpirationDuration(double seconds, std::function<void(FetchStatus)> done);
    void activate(std::function<void()> done);
    // The active value as a number; absent or not a number reads 0.
    int64_t numberValue(const std::string& key) const;

    // The database node that holds the values on a server.
    static constexpr const char* kNode = "RemoteConfig/app";

private:
    db::Database* m_server;
    std::map<std::string, int64_t> m_local;
    MainQueue& m_queue;
    double m_minimumInterval = 0.0;
    std::optional<double> m_lastFetch;
    std::map<std::string, int64_t> m_fetched;
    std::map<std::string, int64_t> m_active;
};
