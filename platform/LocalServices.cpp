/*
 * Builds the desktop platform services: the ads, game-network, hosted and alert classes here
 * answer with log lines and empty or false results and start no work, while the online slot gets
 * an OnlineMatch made from the view controller and online::ConfiguredAdministratorId(). Each call
 * returns new instances, owned through unique_ptr by the returned PlatformServices.
 */
#include "platform/LocalServices.h"

#include "engine/system/Log.h"
#include "online/ChannelDialog.h"
#include "online/OnlineMatch.h"
#include "platform/velkuranoViewController.h"

namespace {

class LocalAds final : public AdService {
public:
    void initAds() override { sys::Log("ads: no ad service yet; the game runs without ads"); }
    void showInterstitial(bool afterOnline) override {
        sys::Log("ads: no interstitial to show (%s)", afterOnline ? "online" : "offline");
    }
    void showVideo() override { sys::Log("ads: no rewarded video to show"); }
    // The poll asks three times a second; only a change is worth a line.
    void showAd() override { SetBanner(true); }
    void hideAd() override { SetBanner(false); }
    void loadRewardedVideoAd() override { sys::Log("ads: no rewarded video to load"); }

private:
    // m_bKnown starts false, so the first call always logs; after that only a change does, e.g.
    // show, show, hide writes two lines.
    void SetBanner(bool shown) {
        if (m_bKnown && m_bShown == shown) {
            return;
        }
        m_bKnown = true;
        m_bShown = shown;
        sys::Log("ads: banner %s (no ad service yet)", shown ? "shown" : "hidden");
    }
    bool m_bKnown = false;
    bool m_bShown = false;
};

// Reports signed out with an empty alias and player ID; the observer passed in is discarded, so
// this class never calls it.
class LocalGameNetwork final : public GameNetworkService {
public:
    bool isSignedIn() override { return false; }
    void startUserInitiatedSignIn() override {
        sys::Log("game network: sign-in is not available yet");
    }
    void showLeaderboards() override { sys::Log("game network: no leaderboards view yet"); }
    void showAchievements() override { sys::Log("game network: no achievements view yet"); }
    void SetAuthenticationObserver(std::function<void()>) override {}
    void authenticationChanged() override {}
    std::string alias() override { return {}; }
    std::string playerID() override { return {}; }
};

class LocalHostedServices final : public HostedServices {
public:
    void createFireBase() override {
        sys::Log("services: no database or remote configuration yet; playing offline");
    }
    void dialogUpdate() override { sys::Log("services: no update prompt yet"); }
    void openScheme(const std::string& address) override {
        sys::Log("services: cannot open %s yet", address.c_str());
    }
    // Only the event name reaches the log; the three other strings and the number are ignored.
    void logEvent(const std::string& name, const std::string&, const std::string&,
                  const std::string&, int64_t) override {
        sys::Log("analytics: no logger yet for %s", name.c_str());
    }
};

// Picks the cancel action, or nothing, as a player who cannot see the alert.
class LocalAlerts final : public AlertService {
public:
    // No action of the request is run and nothing is shown; only the title is logged.
    void presentAlert(AlertRequest alert) override {
        sys::Log("alert: no overlay yet for \"%s\"; dismissed", alert.title.c_str());
    }
};

}  // namespace

// The caller owns every service; only OnlineMatch is built with the controller passed here.
PlatformServices MakeLocalServices(velkuranoViewController& controller) {
    PlatformServices services;
    services.ads = std::make_unique<LocalAds>();
    services.gameNetwork = std::make_unique<LocalGameNetwork>();
    services.online =
        std::make_unique<OnlineMatch>(controller, online::ConfiguredAdministratorId());
    services.hosted = std::make_unique<LocalHostedServices>();
    services.alerts = std::make_unique<LocalAlerts>();
    return services;
}
