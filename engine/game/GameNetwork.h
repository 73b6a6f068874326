#pragma once
#include <cstdint>

// Reports to the game network's leaderboards and achievements. Served by the
// platform; each call sends one report at once and returns, the outcome is
// never given back (no retry, no queue), signed in or not.

// One score to the leaderboard `leaderboardId` with the report's context.
void GameNetworkReportScore(const char* leaderboardId, int64_t value, uint64_t context);
// One achievement at `percent` complete; `showsBanner` asks the network to
// show its completion banner.
void GameNetworkReportAchievement(const char* achievementId, double percent, bool showsBanner);
