/*
 * Fetches configuration numbers and holds them apart from the values that are read until activate
 * copies them over. A fetch within the minimum interval of the last successful one is throttled.
 * Without a server the local settings become the fetched values; with one, the node is read once
 * and its integer children replace them. numberValue reads only the activated set.
 */
#include "services/RemoteConfig.h"

#include "db/Database.h"
#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "platform/MainQueue.h"

RemoteConfig::RemoteConfig(db::Database* server, std::map<std::string, int64_t> local,
                           MainQueue& queue)
    : m_server(server), m_local(std::move(local)), m_queue(queue) {}

void RemoteConfig::fetchWithExpirationDuration(double, std::function<void(FetchStatus)> done) {
    const double now = sys::MonotonicTime();
    if (m_lastFetch && now - *m_lastFetch < m_minimumInterval) {
        m_queue.Post([done = std::move(done)] { done(FetchStatus::Throttled); });
        return;
    }
    if (m_server == nullptr) {
        m_fetched = m_local;
        m_lastFetch = now;
        m_queue.Post([done = std::move(done)] { done(FetchStatus::Success); });
        return;
    }
    m_server->Reference(kNode).ReadOnce(
        [this, now, done = std::move(done)](const db::MaybeError& error,
                                            const db::DbSnapshot& snapshot) {
            if (error) {
                sys::Log("remote config: fetch failed: %s", error->message.c_str());
                done(FetchStatus::Failure);
                return;
            }
            // A successful read clears earlier values, so a key removed on the server is gone
            // after the next activate; a failed read leaves them and m_lastFetch as they were, so
            // the next fetch is not throttled.
            m_fetched.clear();
            for (const auto& [key, value] : snapshot.value.children()) {
                if (value.IsInteger()) {
                    m_fetched[key] = value.AsInteger();
                } else {
                    sys::Log("remote config: %s is not a number; ignored", key.c_str());
                }
            }
            m_lastFetch = now;
            done(FetchStatus::Success);
        });
}

void RemoteConfig::activate(std::function<void()> done) {
    m_active = m_fetched;
    m_queue.Post(std::move(done));
}

int64_t RemoteConfig::numberValue(const std::string& key) const {
    auto found = m_active.find(key);
    // A key missing from the activated set reads 0.
    return found != m_active.end() ? found->second : 0;
}
