// Driver level, rating badge and veil of the result screens, and the car
// condition shared with mission select.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/game/RoundScreens.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace roundscreens {

namespace {
constexpr int kTopLevel = 9;
constexpr int kFlagCount = 237;
constexpr int kUnknownFlag = 156;
// The success camera keeps the car at the screen's middle, seen from 16 m
// beside its path: its roof stays below a tenth of the screen's height above
// the middle. The last row's plate (34 high) ends 90 below the first row.
constexpr float kCarRoofAboveMiddle = 0.1f;
constexpr float kRowsTopToPlateEnd = 90.0f + 17.0f;
// The cup's picture is 212 wide, its podium 200 of that, in the middle. The
// podium keeps this far from the title's end, the picture left of the Race
// button (52 wide at 768).
constexpr float kPictureHalfWidth = 106.0f;
constexpr float kPodiumHalfWidth = 100.0f;
constexpr float kTitleToPodium = 12.0f;
constexpr float kRaceButtonLeft = 742.0f;
}  // namespace

float SuccessRowsTop(float sh) {
    const float roof = sh * (0.5f - kCarRoofAboveMiddle);
    return std::max(std::min(sh - 340.0f, roof - kRowsTopToPlateEnd), 15.0f);
}

float SuccessPictureX(const BitmapFont& font, const char* title) {
    float width = 0.0f;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(title); *c != 0; ++c) {
        width += font.Advance(*c);
    }
    // Centred text starts 2 units right of its half width (BitmapFont).
    const float titleEnd = 400.0f + (0.5f * width + 2.0f) * kSuccessTitleScale;
    return std::clamp(titleEnd + kTitleToPodium + kPodiumHalfWidth, 600.0f,
                      kRaceButtonLeft - kPictureHalfWidth);
}

int SelectedCar(const CMap& map) {
    const int c = map.g_iCarMode;
    return c < 0 ? 0 : (c >= kCarModelCount ? kCarModelCount - 1 : c);
}

int ConditionPercent(int damage) {
    return (10000 - damage) / 100;
}

int RepairCost(int car) {
    return g_CarSpecs[car].RepairCost(g_Profile.iCarDamage[car]);
}

int LevelStart(int n) {
    int start = 0;
    int step = 4096;
    for (int k = 0; k < n; ++k) {
        start += step;
        step = step * 5 / 4;
    }
    return start;
}

int DriverLevel(float e) {
    int level = 0;
    while (level < kTopLevel && static_cast<float>(LevelStart(level + 1)) <= e) {
        ++level;
    }
    return level;
}

void FormatLevelPercent(float e, char* out, size_t size) {
    const int n = DriverLevel(e);
    int o = 0;
    if (n < kTopLevel) {
        const float from = static_cast<float>(LevelStart(n));
        const float to = static_cast<float>(LevelStart(n + 1));
        o = static_cast<int>((e - from) * 10000.0f / (to - from));
    }
    if (o % 100 < 10) {
        snprintf(out, size, "%d.0%d%%", o / 100, o % 100);
    } else {
        snprintf(out, size, "%d.%d%%", o / 100, o % 100);
    }
}

int RatingBadge(int rating) {
    if (rating < 0) {
        return 0;
    }
    if (rating >= 6000) {
        return 6;
    }
    if (rating >= 4000) {
        return 5;
    }
    return 1 + rating / 1000;
}

float FailedVeilAlpha(float t, bool crashed) {
    if (!crashed) {
        const float a = 0.1f * t;
        return a < 0.6f ? a : 0.6f;
    }
    if (t < 0.2f) {
        return 1.0f;
    }
    if (t < 2.2f) {
        return 1.1f - 0.5f * t;
    }
    if (t < 3.0f) {
        return 0.0f;
    }
    const float a = 0.05f * t - 0.15f;
    return a < 0.6f ? a : 0.6f;
}

std::string NameText(const char* name, size_t size) {
    return std::string(name, strnlen(name, size));
}

int FlagIndex(int country) {
    return (country < 0 || country >= kFlagCount) ? kUnknownFlag : country;
}

}  // namespace roundscreens
