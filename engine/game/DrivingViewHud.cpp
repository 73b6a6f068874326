// The numbers the driving HUD shows, worked out from the world.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/game/RoundScreens.h"
#include "engine/world/CMap.h"
#include "engine/world/RoundInfo.h"

namespace roundscreens {

namespace {
// This converts metres to yards for the distances in hints and gaps.
constexpr float kYardsPerMetre = 1.093613f;
constexpr float kMilesPerKm = 0.6213f;
}  // namespace

// The timer counts down from 180 s in hundredths, stops at 0 and is shown as m:ss.hh. For example,
// 61.25 s travelled gives t = 11875, shown as 1:58.75.
void FormatTimer(float travelTime, char* out, size_t size) {
    int t = static_cast<int>(18000.0f - 100.0f * travelTime);
    if (t < 0) {
        t = 0;
    }
    snprintf(out, size, "%d:%02d.%02d", t / 6000, (t % 6000) / 100, (t % 6000) % 100);
}

// The offset is clamped to the ±60 travel of the lever.
int GearLeverOffset(bool pressed, int offsetY, int gear) {
    int v = pressed ? offsetY : 40 * gear - 60;
    return v < -60 ? -60 : (v > 60 ? 60 : v);
}

GearSlotSpan GearSlotAt(float leverY) {
    const float height = static_cast<float>(atlas::hudFrames[atlas::kGearSlotFrame].h);
    // When this top is at or below the screen top, the single slot frame fits.
    const float top = leverY - kGearSlotRaise - 0.5f * height;
    if (top >= 0.0f) {
        return {true, top, top + height};
    }
    const AtlasRect* bands = atlas::gearSlotBands;
    // Otherwise the first three bands stand in for the slot, and the span starts lower by
    // bands[1].y − bands[0].h.
    const float above = static_cast<float>(bands[1].y - bands[0].h);
    float shortened = 0.0f;
    for (int i = 0; i < 3; ++i) {
        shortened += static_cast<float>(bands[i].h);
    }
    return {false, top + above, top + above + shortened};
}

float SpeedNeedleDegrees(float speed, bool yards) {
    const float s = yards ? speed * kMilesPerKm : speed;
    // The needle reads 45° at rest and adds 4.86° per unit, after scaling by 0.6213 when yards are
    // shown. Speed 20 gives 142.2°.
    return 45.0f + 4.86f * s;
}

float FuelNeedleDegrees(float gasLeft, float gasInitial) {
    // A round that never filled the tank reads empty rather than off the dial.
    const float share = gasInitial > 0.0f ? gasLeft / gasInitial : 0.0f;
    // A full tank points at 227° and an empty one at 315°.
    return 315.0f - 88.0f * share;
}

TurnHint ComputeTurnHint(const CMap& map, bool yards, bool rightDriver) {
    TurnHint hint{};
    hint.frame = -1;
    if (map.parking.bVisible || map.g_iRelDirNext < 1) {
        return hint;
    }
    const float cx = map.player.m_cx;
    const float cy = map.player.m_cy;
    const float fromCurrent =
        std::fabs(map.g_iCurX * kBlockSize - cx) + std::fabs(map.g_iCurY * kBlockSize - cy);
    const float dx = std::fabs(map.g_iDstX * kBlockSize - cx);
    const float dy = std::fabs(map.g_iDstY * kBlockSize - cy);
    // No hint is given within 20 (summed on both axes) of the current block, or while the
    // destination is 90 or more away on either axis.
    if (fromCurrent <= 20.0f || dx >= 90.0f || dy >= 90.0f) {
        return hint;
    }
    // d is the remaining distance along the axis the car travels; under 13 gives no hint.
    const int d = static_cast<int>(map.g_iDstX == map.g_iCurX ? dy : dx);
    if (d < 13) {
        return hint;
    }
    switch (map.g_iRelDirNext) {
        case Turn::Right:
            hint.frame = 30;
            break;
        case Turn::Back:
            hint.frame = 31;
            hint.mirrored = rightDriver;
            break;
        case Turn::Left:
            hint.frame = 32;
            break;
        default:
            return hint;
    }
    if (yards) {
        snprintf(hint.text, sizeof hint.text, "%dyard",
                 10 * static_cast<int>((d - 9) * kYardsPerMetre / 10.0f));
        hint.textRight = 445.0f;
    } else {
        snprintf(hint.text, sizeof hint.text, "%dm", 10 * ((d - 9) / 10));
        hint.textRight = 432.0f;
    }
    return hint;
}

void FormatOnlineGap(const CMap& map, bool yards, char* out, size_t size) {
    const float ahead = map.player.fMissionDistance - map.opponent.fMissionDistance;
    const bool started = map.g_fTravelDistance >= 10.0f;
    // The gap rounds toward zero in steps of 5, so 13.7 ahead reads "10m ahead" and 13.7 behind
    // reads "10m behind".
    const int g = started ? 5 * static_cast<int>(ahead * 0.2f) : 0;
    // Within 5 m, and before the first 10 m, the gap reads as none behind.
    if (g > 0) {
        snprintf(out, size, "%dm ahead", g);
    } else if (yards) {
        const int behind = started ? 5 * static_cast<int>(-ahead * kYardsPerMetre * 0.2f) : 0;
        snprintf(out, size, "%dyd behind", behind);
    } else {
        snprintf(out, size, "%dm behind", -g);
    }
}

// Lane missions under 12 sub-missions and drift missions under 40 distance show a filling bar (10
// per sub-mission, 3 per unit). Others, including those past those limits, show the score as 168
// at 120 (broken brake, truck) or 150 full scale.
MissionGauge ComputeMissionGauge(const CMap& map, int storedRecord) {
    MissionGauge g{};
    g.mark = -1.0f;
    const int type = map.g_iMissionType;
    if (type == MissionType::Lane && map.g_iSubMissionCount < 12) {
        g.fill = true;
        g.height = 10.0f * map.g_iSubMissionCount;
        g.label = "Lane";
        return g;
    }
    if (type == MissionType::Drift && map.g_fDriftDistance < 40.0f) {
        g.fill = true;
        g.height = 3.0f * map.g_fDriftDistance;
        g.label = "Drift";
        return g;
    }
    const float e =
        (type == MissionType::BrokenBrake || type == MissionType::Truck) ? 120.0f : 150.0f;
    g.height = map.g_fScore > 0.0f ? 168.0f * map.g_fScore / e : 0.0f;
    if (storedRecord >= 1) {
        g.mark = 168.0f * map.g_fScoreLast / e;
    }
    g.label =
        type == MissionType::Fuel ? "Fuel" : (type == MissionType::VipEscort ? "Comfort" : "Time");
    return g;
}

int CountdownFrame(float modeTime) {
    if (modeTime <= 0.6f) {
        return -1;
    }
    // The frame counts down from 6 to 4: 0.9 s → 2.5 → frame 6, 1.5 s → frame 5, 2.0 s → frame 4.
    // Later times clamp to 4.
    int k = static_cast<int>(4.0f - 5.0f * modeTime / 3.0f);
    k = k < 0 ? 0 : (k > 2 ? 2 : k);
    return 4 + k;
}

MirrorPlan PlanMirrors(bool reverse, int fps, bool back, bool left, bool right) {
    MirrorPlan p{};
    // Reverse adds the back frame above 40 fps and the side frames at 50 fps and up.
    p.frameBack = (reverse && fps > 40) || back;
    p.frameLeft = (reverse && fps > 49) || left;
    p.frameRight = (reverse && fps > 49) || right;
    if (!(reverse && fps > 40) && !back && !left && !right) {
        return p;
    }
    // At 50 fps and up, reverse shows all views. Between 41 and 49 it shows the back view plus the
    // toggled sides. Otherwise only the toggled mirrors are shown.
    if (reverse && fps >= 50) {
        p.viewBack = p.viewLeft = p.viewRight = true;
    } else if (reverse && fps > 40) {
        p.viewBack = true;
        p.viewLeft = left;
        p.viewRight = right;
    } else {
        p.viewBack = back;
        p.viewLeft = left;
        p.viewRight = right;
    }
    return p;
}

int TurnGradeFrame(int rate) {
    // The rate is clamped to 0..2, which selects frames 51..53.
    return 51 + (rate < 0 ? 0 : (rate > 2 ? 2 : rate));
}

}  // namespace roundscreens
