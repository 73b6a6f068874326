#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/graphics/AtlasLayout.h"

struct BitmapFont;
struct CMap;

// Values the round screens show, kept apart from the drawing so that they
// can be checked against the world without reading pixels back. Every text
// goes into a caller's fixed buffer and is cut, never overflowed.
namespace roundscreens {

// ---- Car condition (mission select and online result) ----

// The selected model, kept within the car table.
int SelectedCar(const CMap& map);
// Condition in whole percent of damage d (0..9000).
int ConditionPercent(int damage);
// Coins a repair of `car` costs now; 0 when undamaged.
int RepairCost(int car);

// ---- Driving HUD ----

// Time left of the 180 s limit, "m:ss.hh", never below zero.
void FormatTimer(float travelTime, char* out, size_t size);
// Knob offset of the gear lever: the finger while held, else the gear's slot.
int GearLeverOffset(bool pressed, int offsetY, int gear);
// The gear lever's slot as drawn for a lever whose middle stands at y: the
// whole picture where it fits below the top edge, else the picture without
// the plain plate above and below its groove. Its top and bottom edges.
struct GearSlotSpan {
    bool whole;
    float top;
    float bottom;
};
GearSlotSpan GearSlotAt(float leverY);
// The slot's middle stands this far above the lever's.
constexpr float kGearSlotRaise = 10.0f;
// The highest the lever's middle may stand: the shortened slot's top at the
// top edge.
constexpr float kGearLeverHighest =
    kGearSlotRaise + 0.5f * static_cast<float>(atlas::hudFrames[atlas::kGearSlotFrame].h) -
    static_cast<float>(atlas::gearSlotBands[1].y - atlas::gearSlotBands[0].h);
// Needle angles of the cockpit dashboard, degrees.
float SpeedNeedleDegrees(float speed, bool yards);
float FuelNeedleDegrees(float gasLeft, float gasInitial);

// The turn arrow over the road: its frame (hudFrames index, -1 when none is
// shown), whether it is mirrored, and the distance text with its right edge.
struct TurnHint {
    int frame;
    bool mirrored;
    float textRight;
    char text[32];
};
TurnHint ComputeTurnHint(const CMap& map, bool yards, bool rightDriver);

// "%dm ahead" / "%dm behind" / "%dyd behind" of an online round.
void FormatOnlineGap(const CMap& map, bool yards, char* out, size_t size);

// The mission gauge beside the wheel.
struct MissionGauge {
    // Lane count or drift distance fills the bar (else the score does).
    bool fill;
    // Fill height, or the score bar's height when !fill (0: no bar).
    float height;
    // Record mark height above the base line; < 0: no mark.
    float mark;
    const char* label;
};
MissionGauge ComputeMissionGauge(const CMap& map, int storedRecord);

// Countdown picture (hudFrames index), -1 before the first one shows.
int CountdownFrame(float modeTime);

// What the rear-view mirrors show in the cockpit view: the dark frames
// behind them and the views drawn.
struct MirrorPlan {
    bool frameBack, frameLeft, frameRight;
    bool viewBack, viewLeft, viewRight;
    bool Any() const {
        return frameBack || frameLeft || frameRight || viewBack || viewLeft || viewRight;
    }
};
MirrorPlan PlanMirrors(bool reverse, int fps, bool back, bool left, bool right);

// ---- Result screens ----

// Driver level 0..9 of experience e, and where level n begins.
int DriverLevel(float e);
int LevelStart(int n);
// "Driver Level" percentage of the shown experience, "45.07%".
void FormatLevelPercent(float e, char* out, size_t size);
// Badge of a stored rating, on the result screens and the main menu: 0 below
// 0, then one more from 0, 1000, 2000, 3000, 4000 and 6000 on.
int RatingBadge(int rating);
// Veil over the failure screen.
float FailedVeilAlpha(float t, bool crashed);
// A name field as text, even when its terminator is missing.
std::string NameText(const char* name, size_t size);
// A flag index that is safe to draw.
int FlagIndex(int country);
// Where the success screen's four rows begin on a screen sh high: SH - 340,
// or higher where that would put the last row over the car the camera keeps
// at the middle; at least 15.
float SuccessRowsTop(float sh);
// The centre x of the cup's picture beside the success screen's title
// (scale 1.2, centred at 400 on the bottom bar): 600, or further right where
// the title would run into it.
float SuccessPictureX(const BitmapFont& font, const char* title);
constexpr float kSuccessTitleScale = 1.2f;

// ---- Effects ----
// Turn grade frame of a rate, kept within the three grades.
int TurnGradeFrame(int rate);

}  // namespace roundscreens
