#pragma once
#include <cstdint>

// The game's screen modes. The world's physics step behaves differently in
// the countdown, driving and round-end modes, so the values live down here.
namespace GameMode {
enum : int32_t {
    None = 0,
    MissionSelect = 1,
    Countdown = 2,
    Driving = 3,
    Paused = 4,
    MissionSuccess = 5,
    MissionFailed = 6,
    OnlineResult = 7,
    MainMenu = 8,
    Cargo = 9,
    Store = 10,
    Options = 11,
    Dialog = 12,
};
}  // namespace GameMode
