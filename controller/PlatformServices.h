#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The services the shell hands requests to. Each has a local stand-in until
// its real one is built (LocalServices.h); tests put recording fakes here.

// Banner, interstitial and rewarded ads.
class AdService {
public:
    virtual ~AdService() = default;
    virtual void initAds() = 0;
    // afterOnline: leaving an online result rather than a mission result.
    virtual void showInterstitial(bool afterOnline) = 0;
    virtual void showVideo() = 0;
    virtual void showAd() = 0;
    virtual void hideAd() = 0;
    // At every online round start; sets the game's g_bVideoAvailable.
    virtual void loadRewardedVideoAd() = 0;
};

// Game-network sign-in and its leaderboards and achievements views.
class GameNetworkService {
public:
    virtual ~GameNetworkService() = default;
    virtual bool isSignedIn() = 0;
    virtual void startUserInitiatedSignIn() = 0;
    virtual void showLeaderboards() = 0;
    virtual void showAchievements() = 0;
    // Called on the main thread whenever the sign-in state changes.
    virtual void SetAuthenticationObserver(std::function<void()> observer) = 0;
    // Copies the signed-in player's alias into the game (nothing when signed out).
    virtual void authenticationChanged() = 0;
    // The signed-in player's display name and stable id; empty when signed out.
    virtual std::string alias() = 0;
    virtual std::string playerID() = 0;
};

// The online match: rooms, matchmaking and the messages of a running match.
class OnlineMatchService {
public:
    virtual ~OnlineMatchService() = default;
    virtual void setGameState(int state) = 0;
    // Always ends in the idle state; harmless without a room.
    virtual void leaveRoom() = 0;
    virtual void startQuickOnlineGame(int channel) = 0;
    virtual void dialogChannel() = 0;
    virtual void sendMove() = 0;
    virtual void sendPing() = 0;
    virtual void onDisconnected() = 0;
    virtual void sendGameOver(bool finished) = 0;
    virtual void sendRequestRematch() = 0;
};

// Start-up of the hosted clients: database, remote configuration, analytics.
class HostedServices {
public:
    virtual ~HostedServices() = default;
    virtual void createFireBase() = 0;
    // The update prompt; its Ok opens the store page.
    virtual void dialogUpdate() = 0;
    virtual void openScheme(const std::string& address) = 0;
    // One analytics event with a text and a number parameter.
    virtual void logEvent(const std::string& name, const std::string& textKey,
                          const std::string& text, const std::string& numberKey,
                          int64_t number) = 0;
};

// An alert over the game frame: title, message, buttons and an optional text
// field. Each button's handler gets the field's text ("" without a field).
struct AlertAction {
    enum Style { Default, Cancel, Destructive };
    std::string title;
    Style style = Default;
    std::function<void(const std::string& text)> handler;
};
struct AlertRequest {
    std::string title;
    std::string message;
    bool hasTextField = false;
    bool numberPad = false;
    std::vector<AlertAction> actions;
};
class AlertService {
public:
    virtual ~AlertService() = default;
    virtual void presentAlert(AlertRequest alert) = 0;
};

class Overlay;

struct PlatformServices {
    // What the services draw over the game; null when nothing draws.
    std::shared_ptr<Overlay> overlay;
    std::unique_ptr<AdService> ads;
    std::unique_ptr<GameNetworkService> gameNetwork;
    std::unique_ptr<OnlineMatchService> online;
    std::unique_ptr<HostedServices> hosted;
    std::unique_ptr<AlertService> alerts;
};
