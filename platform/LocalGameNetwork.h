#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The game network kept in this process: every report is logged and kept in
// memory in the order it was sent, so tests can read what the game reported.
struct LocalScoreReport {
    std::string leaderboardId;
    int64_t value;
    uint64_t context;
};

struct LocalAchievementReport {
    std::string achievementId;
    double percent;
    bool showsBanner;
};

const std::vector<LocalScoreReport>& LocalGameNetworkScores();
const std::vector<LocalAchievementReport>& LocalGameNetworkAchievements();
void LocalGameNetworkClear();
