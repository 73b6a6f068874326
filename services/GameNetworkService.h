#pragma once
#include <functional>
#include <memory>
#include <string>

#include "controller/PlatformServices.h"
#include "platform/GameNetworkRelay.h"
#include "services/GameNetworkReports.h"

struct CGame;
class MainQueue;
class Overlay;

struct GameNetworkIdentity {
    std::string alias;
    std::string playerId;
    // Sign-in shows the sign-in panel instead of completing by itself.
    bool asks = false;
};

// The game network on this machine: the player signs in as the alias of the
// settings, reports go to the report store while signed in (the network
// refuses them otherwise), and the two views are overlay lists. Sign-in
// completes later, through the main queue, once the report store has said it
// can keep the reports (a server that refuses the password or cannot be
// reached leaves the player signed out); after each one every achievement
// the profile holds is reported again, so none earned while signed out is
// lost.
class GameNetworkLocal final : public GameNetworkService, public GameNetworkReceiver {
public:
    GameNetworkLocal(GameNetworkIdentity identity, CGame& game, Overlay& overlay, MainQueue& queue,
                     std::unique_ptr<ReportStore> store);
    ~GameNetworkLocal() override;

    bool isSignedIn() override { return m_bSignedIn; }
    void startUserInitiatedSignIn() override;
    void showLeaderboards() override;
    void showAchievements() override;
    void SetAuthenticationObserver(std::function<void()> observer) override;
    void authenticationChanged() override;
    std::string alias() override;
    std::string playerID() override;

    // The view's Done.
    void gameCenterViewControllerDidFinish();

    void ReceiveScore(const LocalScoreReport& report) override;
    void ReceiveAchievement(const LocalAchievementReport& report) override;

    ReportStore& Store() { return *m_store; }

private:
    // Asks the report store whether the player's reports can be kept.
    void SignIn();
    void CompleteSignIn(ReportAccess access);
    void ReportGrantedAchievements();
    void ShowList(bool leaderboards, PlayerReports reports);
    // What a player reads for a leaderboard id: the mission's name for a
    // mission's board; an id of no known board as it stands.
    std::string BoardTitle(const std::string& id) const;

    GameNetworkIdentity m_identity;
    CGame& m_game;
    Overlay& m_overlay;
    MainQueue& m_queue;
    std::unique_ptr<ReportStore> m_store;
    std::function<void()> m_observer;
    bool m_bSignedIn = false;
    bool m_bSigningIn = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
