#pragma once
#include <cstdint>

#include "engine/world/RoundInfo.h"

// A leaderboard the game reports to and the scores it can send there: a row
// a store holds outside them was not written by the game.
struct Leaderboard {
    char id[32];
    int64_t lowest;
    int64_t highest;
};

// The mission boards in mission order, then the online rating and wins.
constexpr int kLeaderboardCount = MissionType::Count + 2;

// The board at i, 0 <= i < kLeaderboardCount.
Leaderboard GameLeaderboard(int i);
