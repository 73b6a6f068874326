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

// The control table fed by the GL view's touches. Operations come with the
// controls themselves.
struct SpriteButtonList {
    int32_t touchCount;
    SpriteButton buttons[kSpriteButtonCount];

    int Add(int type, int frame, int x, int y, int halfWidth, int halfHeight, const char* name);
    void Show(int index);
    void Activate(int index);
    void Deactivate(int index);
    void Hide(int index);
    void HideAll();
    void DeactivateAll();
    bool ConsumeClick(int index);
    void TouchBegan(float x, float y);
    void TouchMoved(float x, float y);
    void TouchEnded(float x, float y);
};

extern SpriteButtonList g_SpriteButtons;
