#include "engine/game/Leaderboards.h"

#include <cstdio>

Leaderboard GameLeaderboard(int i) {
    // Every board takes a positive 32-bit count: a mission record is at
    // least 1, the rating is sent from 1 up and the wins after a win.
    Leaderboard board = {"", 1, INT32_MAX};
    if (i == MissionType::Count) {
        std::snprintf(board.id, sizeof board.id, "velkurano.multirating");
    } else if (i == MissionType::Count + 1) {
        std::snprintf(board.id, sizeof board.id, "velkurano.multiwin");
    } else {
        std::snprintf(board.id, sizeof board.id, "velkurano.mission%d", i);
    }
    return board;
}
