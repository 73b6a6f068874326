/*
 * Starts the hosted clients the game depends on and connects them to the view controller.
 * createFireBase brings up the online services, installs the cloud store, opens the analytics
 * file, gives the controller a database root, watches the connection flag and fetches the remote
 * configuration for the latest released version. The update prompt and openScheme open the store
 * page through a replaceable opener, and logEvent passes events to the analytics file when there
 * is one. Callbacks check the m_alive flag, which the destructor clears before it detaches the
 * cloud store and the controller's references.
 */
#include "services/HostedClients.h"

#include <SDL.h>

#include <limits>

#include "controller/velkuranoViewController.h"
#include "db/DatabasePath.h"
#include "engine/system/Log.h"
#include "engine/system/StringTable.h"
#include "platform/MainQueue.h"
#include "services/Overlay.h"
#include "services/RemoteConfig.h"
#include "storage/DefaultCloudStore.h"

#ifndef VELKURANO_STORE_PAGE_URL
// A build without the macro gets an empty store page, which openScheme refuses to open.
#define VELKURANO_STORE_PAGE_URL ""
#endif

namespace {

constexpr const char* kAnalyticsFile = "analytics.jsonl";
constexpr const char* kUpdateTitleKey = "YouHaveOldVersionPleaseUpdateToTheLatestVersion";

std::string Localized(const char* key) {
    char text[256];
    LocalizedString(key, text, sizeof text);
    // A key with no localized text is shown as the key itself.
    return text[0] != '\0' ? std::string(text) : std::string(key);
}

bool OpenWithDesktop(const std::string& address) {
    // SDL_OpenURL returns 0 on success and a negative value on failure.
    if (SDL_OpenURL(address.c_str()) != 0) {
        sys::Log("open: cannot open the address (%s)", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

std::string BuiltStorePage() {
    return VELKURANO_STORE_PAGE_URL;
}

HostedClients::HostedClients(velkuranoViewController& controller, Overlay& overlay,
                             MainQueue& queue, HostedSettings settings, UrlOpener opener)
    : m_c(controller),
      m_overlay(overlay),
      m_queue(queue),
      m_settings(std::move(settings)),
      m_opener(std::move(opener)) {
    // Without an opener, addresses go to the desktop's default handler.
    if (!m_opener) {
        m_opener = OpenWithDesktop;
    }
}

HostedClients::~HostedClients() {
    *m_alive = false;
    // Detached only while it is still this object's store, so a store someone else installed is
    // left in place.
    if (m_services.cloud && DefaultCloudStore() == m_services.cloud.get()) {
        SetDefaultCloudStore(nullptr);
    }
    // The controller's database reference and remote configuration were created for these
    // services, so they are dropped with them.
    m_c._ref.reset();
    m_c._remoteConfig.reset();
}

void HostedClients::createFireBase() {
    m_services = StartOnlineServices(m_settings.online, m_queue);
    if (m_services.cloud) {
        // The profile's cloud copy: start-up synchronises it right after.
        SetDefaultCloudStore(m_services.cloud.get());
    }
    if (!m_settings.dataDir.empty()) {
        // The online password is passed as the secret that must never appear in the analytics
        // file.
        m_analytics =
            std::make_unique<Analytics>(m_settings.dataDir + "/" + kAnalyticsFile,
                                        std::vector<std::string>{m_settings.online.password});
    }
    // Neither backend keeps a copy on this machine between runs.
    db::Database& database = *m_services.database;
    // The controller's reference is rooted at whichever database was started; that database must
    // exist here, since it is dereferenced just above.
    m_c._ref = std::make_shared<db::DatabaseReference>(database.Root());

    std::weak_ptr<bool> alive = m_alive;
    velkuranoViewController* c = &m_c;
    database.ObserveValue(std::string(db::kConnectedPath),
                          [alive, c](const db::DbSnapshot& snapshot) {
                              std::shared_ptr<bool> live = alive.lock();
                              // Only a false value marks the game disconnected, and a later true
                              // does not clear the flag.
                              if (live && *live && !snapshot.value.AsBool()) {
                                  c->bDisconnectedOnGame = true;
                              }
                          });

    std::map<std::string, int64_t> local;
    // A version of -1 means unset and adds no local default.
    if (m_settings.appVersion >= 0) {
        local[kAppVersionKey] = m_settings.appVersion;
    }
    // Without an in-memory database the services talk to a server, and only then does the
    // configuration read from the database; otherwise it has only the local defaults.
    const bool server = m_services.memory == nullptr;
    auto config =
        std::make_shared<RemoteConfig>(server ? &database : nullptr, std::move(local), m_queue);
    m_c._remoteConfig = config;
    config->setMinimumFetchInterval(kFetchInterval);
    std::weak_ptr<RemoteConfig> weak = config;
    config->fetchWithExpirationDuration(
        kFetchInterval, [alive, c, weak](RemoteConfig::FetchStatus status) {
            std::shared_ptr<bool> live = alive.lock();
            std::shared_ptr<RemoteConfig> remote = weak.lock();
            // Nothing happens when the fetch fails or once this object or the configuration is
            // gone.
            if (!live || !*live || !remote || status != RemoteConfig::FetchStatus::Success) {
                return;
            }
            remote->activate([alive, c, weak] {
                std::shared_ptr<bool> stillLive = alive.lock();
                std::shared_ptr<RemoteConfig> active = weak.lock();
                if (!stillLive || !*stillLive || !active) {
                    return;
                }
                const int64_t value = active->numberValue(kAppVersionKey);
                // The value is range-checked before narrowing, so 3000000000, for example, is
                // logged and ignored instead of wrapping.
                if (value < std::numeric_limits<int32_t>::min() ||
                    value > std::numeric_limits<int32_t>::max()) {
                    sys::Log("remote config: %s out of range; ignored", kAppVersionKey);
                    return;
                }
                c->iFBAppVersion = static_cast<int32_t>(value);
            });
        });
}

void HostedClients::dialogUpdate() {
    OverlayPanel panel;
    panel.kind = OverlayPanel::Kind::UpdatePrompt;
    panel.title = Localized(kUpdateTitleKey);
    std::weak_ptr<bool> alive = m_alive;
    panel.buttons.push_back(
        {Localized("Ok"), AlertAction::Default, [this, alive](const std::string&) {
             // Ok opens the configured store page, and an empty address only logs.
             if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
                 openScheme(m_settings.storePage);
             }
         }});
    // A desktop may have no store: Escape lets the player out without it.
    panel.escapeDismisses = true;
    m_overlay.Present(std::move(panel));
}

void HostedClients::openScheme(const std::string& address) {
    if (address.empty()) {
        sys::Log("open: no store page address configured");
        return;
    }
    sys::Log("open: %s", address.c_str());
    // The opener's result is not used.
    m_opener(address);
}

void HostedClients::logEvent(const std::string& name, const std::string& textKey,
                             const std::string& text, const std::string& numberKey,
                             int64_t number) {
    if (!m_analytics) {
        return;
    }
    m_analytics->logEvent(name, textKey, text, numberKey, number);
}
