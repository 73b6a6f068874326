#pragma once
#include <functional>
#include <memory>
#include <string>

#include "controller/PlatformServices.h"
#include "db/OnlineServices.h"
#include "services/Analytics.h"

class velkuranoViewController;
class Overlay;
class MainQueue;

struct HostedSettings {
    OnlineSettings online;
    // The latest released version from the settings file; -1: not set.
    int appVersion = -1;
    // Where the analytics file goes; empty: no analytics.
    std::string dataDir;
    // The game's store page; empty opens nothing.
    std::string storePage;
};

// The hosted clients the game starts with: the realtime database (memory
// or a server, as configured), its connection observer, the remote
// configuration with the latest released version, and the analytics file.
// Also the update prompt and the opening of addresses.
class HostedClients final : public HostedServices {
public:
    // Opens an address on the desktop; false when it could not.
    using UrlOpener = std::function<bool(const std::string& address)>;

    HostedClients(velkuranoViewController& controller, Overlay& overlay, MainQueue& queue,
                  HostedSettings settings, UrlOpener opener = nullptr);
    ~HostedClients() override;

    void createFireBase() override;
    void dialogUpdate() override;
    void openScheme(const std::string& address) override;
    void logEvent(const std::string& name, const std::string& textKey, const std::string& text,
                  const std::string& numberKey, int64_t number) override;

    // Null before createFireBase.
    db::Database* DatabaseClient() { return m_services.database.get(); }
    const Analytics* AnalyticsLog() const { return m_analytics.get(); }

    // The remote configuration key of the latest released version.
    static constexpr const char* kAppVersionKey = "iAppVersion";
    static constexpr double kFetchInterval = 3600.0;

private:
    velkuranoViewController& m_c;
    Overlay& m_overlay;
    MainQueue& m_queue;
    HostedSettings m_settings;
    UrlOpener m_opener;
    OnlineServices m_services;
    std::unique_ptr<Analytics> m_analytics;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The store page address the game was built with (empty without one).
std::string BuiltStorePage();
