#pragma once
#include <cstdint>

// Kinds of on-screen control.
namespace ButtonType {
enum : int32_t { Free = 0, Wheel = 1, Hold = 2, Click = 3, Lever = 4 };
}

constexpr int kSpriteButtonCount = 70;

// One on-screen control. Coordinates are logical units (800 across, y down).
struct SpriteButton {
    bool bPressed;
    bool bActive;
    bool bShown;
    // Latched until read.
    bool bClicked;
    int32_t iType;
    float fX;
    float fY;
    float fHalfWidth;
    float fHalfHeight;
    float fDrawX;
    float fDrawY;
    int32_t iOffsetX;
    int32_t iOffsetY;
    int32_t iStartX;
    int32_t iStartY;
    // Index into the resource set's buttonFrames; -1: the screen draws it.
    int32_t iFrame;
    // Wheel only: bearing of the finger at the last event, degrees 0..360.
    float fTouchAngle;
    // Wheel only: accumulated rotation, -540..540, clockwise positive.
    float fRotation;
    char cName[32];
    // Wheel only: unit vector from the centre to the finger.
    float fDir[2];
};

// The control table fed by the GL view's touches, in logical units. A touch
// is not followed across events: every record reacts to each event by
// geometry alone. Indices are not checked; pass only ones Add returned.
struct SpriteButtonList {
    int32_t touchCount;
    SpriteButton buttons[kSpriteButtonCount];

    // Takes the first free record; -1 when all are taken.
    int Add(int type, int frame, int x, int y, int halfWidth, int halfHeight, const char* name);
    void Show(int index);
    void Activate(int index);
    void Deactivate(int index);
    void Hide(int index);
    void HideAll();
    void DeactivateAll();
    // Reads and clears the latched click; a click sounds unless effects are off.
    bool ConsumeClick(int index);

    void TouchBegan(float x, float y);
    void TouchMoved(float x, float y);
    void TouchEnded(float x, float y);
    // A touch the system took away: it releases like an end but latches no
    // click, so the finger count and the pressed flags stay right.
    void TouchCancelled(float x, float y);
    // A finger meant for one control (a key or a controller button): the
    // same rules, but no other control sees it, wherever the controls lie.
    // It counts as a finger like any other.
    void TouchBeganOn(int index, float x, float y);
    void TouchMovedOn(int index, float x, float y);
    void TouchEndedOn(int index, float x, float y);

private:
    // Releases the records the finger reaches: every one, or only `only`.
    void Release(int only, float x, float y, bool latchClicks);
};

extern SpriteButtonList g_SpriteButtons;

// Two-component vectors of the wheel.
float GetVecLength(const float v[2]);
void CopyVec(float dst[2], const float src[2]);
void SubtractVec(float dst[2], const float a[2], const float b[2]);
// No guard: only for lengths above 1.
void NormalizeVec(float v[2]);
// Bearing of `to` seen from `from` in degrees 0..360, growing clockwise on
// screen: down about 360, left 90, up 180, right 270.
float GetVecAngle(const float from[2], const float to[2]);
