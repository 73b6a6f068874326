#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every report the game sends is logged and handed to the running game
// network service, when one is set. The latest kLocalGameNetworkKept reports
// of each kind stay in memory in the order they were sent, so what the game
// reported last can be read back; older ones are dropped.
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

constexpr size_t kLocalGameNetworkKept = 32;
const std::vector<LocalScoreReport>& LocalGameNetworkScores();
const std::vector<LocalAchievementReport>& LocalGameNetworkAchievements();
void LocalGameNetworkClear();

// The game network service that takes the reports.
class GameNetworkReceiver {
public:
    virtual ~GameNetworkReceiver() = default;
    virtual void ReceiveScore(const LocalScoreReport& report) = 0;
    virtual void ReceiveAchievement(const LocalAchievementReport& report) = 0;
};
// Null stops forwarding. The receiver must stay alive while set.
void SetGameNetworkReceiver(GameNetworkReceiver* receiver);
GameNetworkReceiver* CurrentGameNetworkReceiver();
