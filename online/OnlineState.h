#pragma once
#include <cstdint>

// Values of CGame::gameState: where this device stands in an online match.
// Only the online match writes them; the engine reads them.
namespace OnlineState {
enum : int32_t {
    Idle = 0,
    Searching = 1,
    // 2 is never used.
    Ready = 3,
    Racing = 4,
    Over = 5,
    RematchAsked = 6,
    RematchOffered = 7,
};
}  // namespace OnlineState
