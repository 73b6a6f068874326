/*
 * Passes the game's score and achievement reports to whatever receiver is set, after checking,
 * logging and keeping them. The kept reports live in function-local static vectors, created on
 * first use and capped at kLocalGameNetworkKept each. The receiver is a plain global pointer that
 * may be null.
 */
#include "platform/GameNetworkRelay.h"

#include <cinttypes>

#include "engine/game/GameNetwork.h"
#include "engine/system/Log.h"

namespace {

std::vector<LocalScoreReport>& Scores() {
    static std::vector<LocalScoreReport> scores;
    return scores;
}

std::vector<LocalAchievementReport>& Achievements() {
    static std::vector<LocalAchievementReport> achievements;
    return achievements;
}

GameNetworkReceiver* g_receiver = nullptr;

// Reports are handed on as they come; only the latest few stay behind.
template <typename Report>
void Keep(std::vector<Report>& kept, Report report) {
    // With 32 kept, a 33rd report erases the oldest first, so the size stays 32.
    if (kept.size() >= kLocalGameNetworkKept) {
        kept.erase(kept.begin());
    }
    kept.push_back(std::move(report));
}

// Identifiers come from the game's own tables; a null one is dropped.
const char* Checked(const char* id, const char* what) {
    // Both a null pointer and an empty string are refused.
    if (!id || !*id) {
        sys::Log("Game network: %s report without an identifier dropped", what);
        return nullptr;
    }
    return id;
}

}  // namespace

void GameNetworkReportScore(const char* leaderboardId, int64_t value, uint64_t context) {
    if (!Checked(leaderboardId, "score")) {
        return;
    }
    Keep(Scores(), LocalScoreReport{leaderboardId, value, context});
    sys::Log("Game network: score %" PRId64 " reported to %s", value, leaderboardId);
    if (g_receiver != nullptr) {
        // The receiver gets the copy just stored, not the caller's arguments.
        g_receiver->ReceiveScore(Scores().back());
    }
}

void GameNetworkReportAchievement(const char* achievementId, double percent, bool showsBanner) {
    if (!Checked(achievementId, "achievement")) {
        return;
    }
    Keep(Achievements(), LocalAchievementReport{achievementId, percent, showsBanner});
    sys::Log("Game network: achievement %s reported at %.1f%%", achievementId, percent);
    if (g_receiver != nullptr) {
        g_receiver->ReceiveAchievement(Achievements().back());
    }
}

const std::vector<LocalScoreReport>& LocalGameNetworkScores() {
    return Scores();
}

const std::vector<LocalAchievementReport>& LocalGameNetworkAchievements() {
    return Achievements();
}

void LocalGameNetworkClear() {
    // Only the kept reports are cleared; the receiver stays set.
    Scores().clear();
    Achievements().clear();
}

void SetGameNetworkReceiver(GameNetworkReceiver* receiver) {
    g_receiver = receiver;
}

GameNetworkReceiver* CurrentGameNetworkReceiver() {
    return g_receiver;
}
