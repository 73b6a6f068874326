/*
 * Signs the player in to a local game network and, while signed in, passes scores and achievements
 * on to a ReportStore. Sign-in runs in steps: startUserInitiatedSignIn can show a confirmation
 * panel, SignIn asks the store for access, and CompleteSignIn, called back later, sets the
 * signed-in flag, reports every achievement the profile holds again and calls the observer. The
 * leaderboard and achievement views load the player's reports from the store and show them as
 * overlay lists. Every deferred callback holds a weak pointer to m_alive and does nothing once the
 * destructor has cleared it.
 */
#include "services/GameNetworkService.h"

#include <cinttypes>
#include <cstdio>

#include "engine/game/CGame.h"
#include "engine/game/GameNetwork.h"
#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "engine/world/RoundInfo.h"
#include "platform/MainQueue.h"
#include "services/Overlay.h"
#include "services/PlayerIdentity.h"

GameNetworkLocal::GameNetworkLocal(GameNetworkIdentity identity, CGame& game, Overlay& overlay,
                                   MainQueue& queue, std::unique_ptr<ReportStore> store)
    : m_identity(std::move(identity)),
      m_game(game),
      m_overlay(overlay),
      m_queue(queue),
      m_store(std::move(store)) {
    // Registers this object to receive the game's score and achievement reports through
    // ReceiveScore and ReceiveAchievement.
    SetGameNetworkReceiver(this);
}

// Clearing the flag makes every pending panel button and store callback do nothing; the receiver
// is unset only if no other object has replaced it since.
GameNetworkLocal::~GameNetworkLocal() {
    *m_alive = false;
    if (CurrentGameNetworkReceiver() == this) {
        SetGameNetworkReceiver(nullptr);
    }
}

void GameNetworkLocal::startUserInitiatedSignIn() {
    // While a sign-in is pending, the signing-in flag stops a second request from opening another
    // panel or starting another access check. The flag is cleared by CompleteSignIn or by Not now.
    if (m_bSignedIn || m_bSigningIn) {
        return;
    }
    m_bSigningIn = true;
    if (!m_identity.asks) {
        SignIn();
        return;
    }
    OverlayPanel panel;
    panel.kind = OverlayPanel::Kind::SignIn;
    panel.title = "Game network";
    panel.message = "Sign in as " + m_identity.alias +
                    " to keep your scores and achievements and to race online.";
    std::weak_ptr<bool> alive = m_alive;
    // Builds one button handler per answer, and each handler checks the alive flag first, because
    // the panel can be pressed after this object is gone.
    auto answer = [this, alive](bool granted) {
        return [this, alive, granted](const std::string&) {
            if (std::shared_ptr<bool> live = alive.lock(); !live || !*live) {
                return;
            }
            if (granted) {
                SignIn();
            } else {
                m_bSigningIn = false;
                sys::Log("game network: not signed in");
            }
        };
    };
    panel.buttons.push_back({"Not now", AlertAction::Cancel, answer(false)});
    panel.buttons.push_back({"Sign in", AlertAction::Default, answer(true)});
    // Index 0 is Not now, so Escape declines the sign-in.
    panel.escapeButton = 0;
    m_overlay.Present(std::move(panel));
}

void GameNetworkLocal::SignIn() {
    // Signed in only where the reports can be kept: a server that refuses the
    // password or does not answer leaves the player signed out, and the next
    // request that needs the network tries again.
    m_store->CheckAccess([this, alive = std::weak_ptr<bool>(m_alive)](ReportAccess access) {
        if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
            CompleteSignIn(access);
        }
    });
}

void GameNetworkLocal::CompleteSignIn(ReportAccess access) {
    // Cleared before the switch so that every outcome, failures included, lets a later request try
    // again.
    m_bSigningIn = false;
    switch (access) {
        case ReportAccess::Local:
            sys::Log("game network: signed in; scores and achievements are kept on this machine");
            break;
        case ReportAccess::Server:
            sys::Log("game network: signed in; scores and achievements are kept on the server");
            break;
        // The three failure cases return before the signed-in flag is set, so the player stays
        // signed out.
        case ReportAccess::PasswordRefused:
            sys::Log("game network: not signed in: the server refused the password");
            return;
        case ReportAccess::PasswordMissing:
            sys::Log(
                "game network: not signed in: the server wants a password and none is set "
                "(server-password or VELKURANO_REDIS_PASSWORD)");
            return;
        case ReportAccess::Unreachable:
            sys::Log("game network: not signed in: the server cannot be reached");
            return;
    }
    // Set before the achievements are reported again and before the observer runs, so both see the
    // player signed in.
    m_bSignedIn = true;
    ReportGrantedAchievements();
    if (m_observer) {
        m_observer();
    }
}

void GameNetworkLocal::ReportGrantedAchievements() {
    for (int row = 0; row < kAchieveRows; ++row) {
        if (g_Profile.bAchievement[row]) {
            GameNetworkReportAchievement(m_game.achievements.lists[row].achievementID, 100.0,
                                         false);
        }
    }
}

void GameNetworkLocal::SetAuthenticationObserver(std::function<void()> observer) {
    m_observer = std::move(observer);
}

void GameNetworkLocal::authenticationChanged() {
    if (m_bSignedIn) {
        // Copies the alias into the game's fixed-size player name buffer, limited by the buffer's
        // size.
        CopyAlias(m_identity.alias, m_game.map.player.cName, sizeof m_game.map.player.cName);
    }
}

std::string GameNetworkLocal::alias() {
    // Empty while signed out, like playerID.
    return m_bSignedIn ? m_identity.alias : std::string();
}

std::string GameNetworkLocal::playerID() {
    return m_bSignedIn ? m_identity.playerId : std::string();
}

void GameNetworkLocal::ReceiveScore(const LocalScoreReport& report) {
    if (!m_bSignedIn) {
        sys::Log("game network: not signed in; score for %s not kept",
                 report.leaderboardId.c_str());
        return;
    }
    // The id is checked here, where it enters, before it can reach the store.
    if (!UsableReportId(report.leaderboardId)) {
        sys::Log("game network: unusable leaderboard id; score dropped");
        return;
    }
    m_store->ReportScore(m_identity.playerId, report.leaderboardId, report.value);
}

void GameNetworkLocal::ReceiveAchievement(const LocalAchievementReport& report) {
    if (!m_bSignedIn) {
        sys::Log("game network: not signed in; achievement %s not kept",
                 report.achievementId.c_str());
        return;
    }
    // Written as !(percent >= 0.0) so that NaN is refused as well.
    if (!UsableReportId(report.achievementId) || !(report.percent >= 0.0) ||
        report.percent > 100.0) {
        sys::Log("game network: unusable achievement report dropped");
        return;
    }
    m_store->ReportAchievement(m_identity.playerId, report.achievementId, report.percent);
}

void GameNetworkLocal::showLeaderboards() {
    // The list appears only when the store answers, and not at all if this object is gone by then.
    m_store->Load(m_identity.playerId,
                  [this, alive = std::weak_ptr<bool>(m_alive)](PlayerReports reports) {
                      if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
                          ShowList(true, std::move(reports));
                      }
                  });
}

void GameNetworkLocal::showAchievements() {
    m_store->Load(m_identity.playerId,
                  [this, alive = std::weak_ptr<bool>(m_alive)](PlayerReports reports) {
                      if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
                          ShowList(false, std::move(reports));
                      }
                  });
}

std::string GameNetworkLocal::BoardTitle(const std::string& id) const {
    int mission = -1;
    char tail = 0;
    // sscanf returns 1 only when nothing follows the number: "velkurano.mission3" gives mission 3,
    // but "velkurano.mission3b" also fills tail and returns 2, so it falls through. The range
    // check keeps the index inside strMission.
    if (std::sscanf(id.c_str(), "velkurano.mission%d%c", &mission, &tail) == 1 && mission >= 0 &&
        mission < MissionType::Count) {
        return m_game.strMission[mission];
    }
    if (id == "velkurano.multirating") {
        return "Online rating";
    }
    if (id == "velkurano.multiwin") {
        return "Online wins";
    }
    return id;
}

void GameNetworkLocal::ShowList(bool leaderboards, PlayerReports reports) {
    OverlayPanel panel;
    panel.kind = OverlayPanel::Kind::List;
    // snprintf cuts off any row longer than the buffer.
    char row[512];
    if (leaderboards) {
        panel.title = "Leaderboards (all time)";
        panel.message = "No scores yet";
        // Board, the player's place on it, the player, the score.
        for (const auto& [id, value] : reports.scores) {
            auto rank = reports.ranks.find(id);
            // A board with no known rank shows "-".
            const std::string place =
                rank != reports.ranks.end() ? "#" + std::to_string(rank->second) : "-";
            std::snprintf(row, sizeof row, "%s   %s   %s   %" PRId64, BoardTitle(id).c_str(),
                          place.c_str(), m_identity.alias.c_str(), value);
            panel.rows.push_back(row);
        }
    } else {
        panel.title = "Achievements";
        // Every achievement row of the game is listed, earned or not, and a reported percent is
        // rounded to a whole number, e.g. 99.6 shows as 100%.
        for (int i = 0; i < kAchieveRows; ++i) {
            const Achieve& a = m_game.achievements.lists[i];
            auto found = reports.achievements.find(a.achievementID);
            if (found != reports.achievements.end()) {
                std::snprintf(row, sizeof row, "%s   %.0f%%", a.cMessage, found->second);
            } else {
                std::snprintf(row, sizeof row, "%s   -", a.cMessage);
            }
            panel.rows.push_back(row);
        }
    }
    std::weak_ptr<bool> alive = m_alive;
    // Done only logs, through gameCenterViewControllerDidFinish, and first checks that this object
    // is still alive.
    panel.buttons.push_back({"Done", AlertAction::Default, [this, alive](const std::string&) {
                                 if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
                                     gameCenterViewControllerDidFinish();
                                 }
                             }});
    panel.escapeButton = 0;
    m_overlay.Present(std::move(panel));
}

void GameNetworkLocal::gameCenterViewControllerDidFinish() {
    sys::Log("game network: view closed");
}
