#pragma once
#include <cstdint>

// The StageStart button's frame: drawn as three animated arrows.
constexpr int32_t kStageStartFrame = 8;

// The three button frames of the StageStart arrows, left to right, at app
// time `appTime`; the pattern repeats every 2.5 s.
void StageStartFrames(float appTime, int32_t out[3]);
