#pragma once
#include <functional>
#include <memory>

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
};

struct PlatformServices {
    std::unique_ptr<AdService> ads;
    std::unique_ptr<GameNetworkService> gameNetwork;
    std::unique_ptr<OnlineMatchService> online;
    std::unique_ptr<HostedServices> hosted;
};
