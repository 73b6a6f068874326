/*
 * Runs the table of on-screen controls. Add claims free records, and Show, Activate, Deactivate
 * and Hide switch their flags. Each touch event is handed to every active record whose box, grown
 * by 64 units, holds the finger. Wheels turn the finger's bearing into a clamped rotation, while
 * hold, click and lever controls press while the finger is strictly inside. A click latches when
 * the finger lifts inside the edges and stays until ConsumeClick reads it. Release keeps the
 * finger count, and the vector helpers supply the wheel's direction and bearing.
 */
#include <cmath>
#include <cstdio>

#include "engine/game/SpriteButton.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/world/PlayerProfile.h"

SpriteButtonList g_SpriteButtons;

namespace {

// Every record free and without a frame before anything runs.
const bool s_buttonsReady = [] {
    // g_SpriteButtons is defined above in this file, so it already exists when this initialiser
    // runs.
    for (SpriteButton& b : g_SpriteButtons.buttons) {
        b.iType = ButtonType::Free;
        b.iFrame = -1;
        b.bPressed = b.bActive = b.bShown = b.bClicked = false;
    }
    return true;
}();

// Touches this far outside a control still reach it (to release it).
constexpr float kGrowMargin = 64.0f;
// A finger landing within 24 units of a wheel's centre latches a click.
constexpr float kHubRadius = 24.0f;
// Fingers 180 units or more from the centre do not turn the wheel.
constexpr float kWheelRadius = 180.0f;
// The rotation limit is one and a half turns each way.
constexpr float kMaxRotation = 540.0f;
constexpr float kMaxTurnPerMove = 40.0f;

// The test is inclusive: a control at x=400 with half width 50 is reached from 286 to 514.
bool InGrownBox(const SpriteButton& b, float x, float y) {
    return x >= b.fX - b.fHalfWidth - kGrowMargin && x <= b.fX + b.fHalfWidth + kGrowMargin &&
           y >= b.fY - b.fHalfHeight - kGrowMargin && y <= b.fY + b.fHalfHeight + kGrowMargin;
}

// Pressing needs the finger strictly inside, so a finger on an edge does not press.
bool StrictlyInside(const SpriteButton& b, float x, float y) {
    return b.fX - b.fHalfWidth < x && x < b.fX + b.fHalfWidth && b.fY - b.fHalfHeight < y &&
           y < b.fY + b.fHalfHeight;
}

// Edges count here, so a finger lifting exactly on an edge still clicks.
bool InsideWithEdges(const SpriteButton& b, float x, float y) {
    return b.fX - b.fHalfWidth <= x && x <= b.fX + b.fHalfWidth && b.fY - b.fHalfHeight <= y &&
           y <= b.fY + b.fHalfHeight;
}

// A single step is enough: both angles lie in 0..360, so their difference lies in -360..360. For
// example, 350-10 = 340 wraps to -20.
float WrapDegrees(float d) {
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d < -180.0f) {
        d += 360.0f;
    }
    return d;
}

float ClampRotation(float r) {
    return fminf(fmaxf(r, -kMaxRotation), kMaxRotation);
}

// Only Click controls shift their drawing, 3 units right and down, while pressed.
void SetPressedDraw(SpriteButton& b, bool pressed) {
    if (b.iType == ButtonType::Click) {
        b.fDrawX = pressed ? b.fX + 3.0f : b.fX;
        b.fDrawY = pressed ? b.fY + 3.0f : b.fY;
    }
}

// The wheel's finger tracking shared by began and moved. A move may turn the
// wheel by at most 40 degrees; a second finger landing on it is not limited.
void TrackWheel(SpriteButton& b, float x, float y, bool limited) {
    const float centre[2] = {b.fX, b.fY};
    const float finger[2] = {x, y};
    SubtractVec(b.fDir, finger, centre);
    // The callers reach this point only for lengths above 1, which NormalizeVec needs.
    NormalizeVec(b.fDir);
    const float a = GetVecAngle(centre, finger);
    // The first contact only records the bearing, so the wheel does not jump to the finger.
    if (b.bPressed) {
        float d = WrapDegrees(a - b.fTouchAngle);
        if (limited) {
            // A 70-degree swing in one move turns the wheel by only 40 degrees.
            d = fminf(fmaxf(d, -kMaxTurnPerMove), kMaxTurnPerMove);
        }
        b.fRotation = ClampRotation(b.fRotation + d);
    }
    b.fTouchAngle = a;
    b.bPressed = true;
}

// One record's reaction to a finger going down, moving and going up; the
// touch operations apply them to every record whose grown box holds the
// finger.
void FingerDown(SpriteButton& b, float x, float y) {
    if (!b.bActive || !InGrownBox(b, x, y)) {
        return;
    }
    if (b.iType == ButtonType::Wheel) {
        const float v[2] = {x - b.fX, y - b.fY};
        const float l = GetVecLength(v);
        if (l < kHubRadius) {
            b.bClicked = true;
        }
        // A finger between 1 and 24 units from the centre both clicks the hub and grabs the wheel.
        if (l > 1.0f && l < kWheelRadius) {
            TrackWheel(b, x, y, false);
        }
    } else if (b.iType == ButtonType::Hold || b.iType == ButtonType::Click ||
               b.iType == ButtonType::Lever) {
        if (StrictlyInside(b, x, y)) {
            b.bPressed = true;
            // The grab point is kept in iStart; moves update only iOffset.
            b.iOffsetX = b.iStartX = static_cast<int32_t>(x - b.fX);
            b.iOffsetY = b.iStartY = static_cast<int32_t>(y - b.fY);
            SetPressedDraw(b, true);
        } else {
            b.bPressed = false;
            SetPressedDraw(b, false);
        }
    }
}

void FingerMoved(SpriteButton& b, float x, float y) {
    if (!b.bActive || !InGrownBox(b, x, y)) {
        return;
    }
    if (b.iType == ButtonType::Wheel) {
        const float v[2] = {x - b.fX, y - b.fY};
        const float l = GetVecLength(v);
        if (l > 1.0f && l < kWheelRadius) {
            // Moving the finger is not a tap on the hub.
            b.bClicked = false;
            TrackWheel(b, x, y, true);
        }
    } else if (b.iType == ButtonType::Hold || b.iType == ButtonType::Click) {
        if (StrictlyInside(b, x, y)) {
            b.bPressed = true;
            b.iOffsetX = static_cast<int32_t>(x - b.fX);
            b.iOffsetY = static_cast<int32_t>(y - b.fY);
            SetPressedDraw(b, true);
        } else {
            b.bPressed = false;
            SetPressedDraw(b, false);
        }
    } else if (b.iType == ButtonType::Lever) {
        // The lever must be grabbed by a touch that began on it.
        if (StrictlyInside(b, x, y)) {
            // The offset follows the finger, but a move never sets bPressed here.
            b.iOffsetX = static_cast<int32_t>(x - b.fX);
            b.iOffsetY = static_cast<int32_t>(y - b.fY);
        } else {
            b.bPressed = false;
        }
    }
}

void FingerUp(SpriteButton& b, float x, float y, bool latchClicks) {
    if (!b.bActive || !InGrownBox(b, x, y)) {
        return;
    }
    // Every control type within reach is released and drawn at rest again, whether or not the
    // finger lifts inside it.
    b.bPressed = false;
    b.fDrawX = b.fX;
    b.fDrawY = b.fY;
    if (InsideWithEdges(b, x, y)) {
        if (b.iType == ButtonType::Click && latchClicks) {
            b.bClicked = true;
        } else if (b.iType == ButtonType::Wheel) {
            // Lifting inside a wheel clears its hub click, so the click must be read before the
            // finger lifts.
            b.bClicked = false;
        }
    }
}

}  // namespace

float GetVecLength(const float v[2]) {
    return sqrtf(v[0] * v[0] + v[1] * v[1]);
}

void CopyVec(float dst[2], const float src[2]) {
    dst[0] = src[0];
    dst[1] = src[1];
}

void SubtractVec(float dst[2], const float a[2], const float b[2]) {
    dst[0] = a[0] - b[0];
    dst[1] = a[1] - b[1];
}

void NormalizeVec(float v[2]) {
    const float l = GetVecLength(v);
    v[0] /= l;
    v[1] /= l;
}

float GetVecAngle(const float from[2], const float to[2]) {
    const float dx = to[0] - from[0];
    const float dy = to[1] - from[1];
    const float len = sqrtf(dx * dx + dy * dy);
    // Two equal points have no bearing, and 0 is returned.
    if (len == 0.0f) {
        return 0.0f;
    }
    float ux = dx / len;
    const float uy = dy / len;
    // This nudge keeps the division below from dividing by zero when the finger is straight above
    // or below.
    if (ux == 0.0f) {
        ux = 0.0001f;
    }
    // 57.32484 is 180 / 3.14, which the wheel has always turned by.
    float angle = (atanf(uy / ux) + (ux < 0.0f ? 1.570796f : -1.570796f)) * 57.32484f;
    // The multiplier makes results land slightly outside 0..360, and these loops bring them back
    // into range.
    while (angle < 0.0f) {
        angle += 360.0f;
    }
    while (angle > 360.0f) {
        angle -= 360.0f;
    }
    return angle;
}

int SpriteButtonList::Add(int type, int frame, int x, int y, int halfWidth, int halfHeight,
                          const char* name) {
    // The first Free record is taken. The name is cut to 31 characters, and a null name is stored
    // empty.
    for (int i = 0; i < kSpriteButtonCount; ++i) {
        SpriteButton& b = buttons[i];
        if (b.iType != ButtonType::Free) {
            continue;
        }
        b.iType = type;
        // A new control is hidden and inactive: touches reach it only after Show or Activate.
        b.bActive = false;
        b.bShown = false;
        b.bClicked = false;
        b.fX = b.fDrawX = static_cast<float>(x);
        b.fY = b.fDrawY = static_cast<float>(y);
        b.fHalfWidth = static_cast<float>(halfWidth);
        b.fHalfHeight = static_cast<float>(halfHeight);
        b.iFrame = frame;
        snprintf(b.cName, sizeof b.cName, "%s", name ? name : "");
        return i;
    }
    return -1;
}

void SpriteButtonList::Show(int index) {
    SpriteButton& b = buttons[index];
    // Show acts only on a hidden record, so a control that is shown but deactivated needs
    // Activate.
    if (!b.bShown) {
        b.bShown = b.bActive = true;
        b.bPressed = b.bClicked = false;
    }
}

void SpriteButtonList::Activate(int index) {
    SpriteButton& b = buttons[index];
    if (!b.bActive) {
        b.bShown = b.bActive = true;
        b.bPressed = b.bClicked = false;
    }
}

void SpriteButtonList::Deactivate(int index) {
    SpriteButton& b = buttons[index];
    // Deactivate leaves the control shown and keeps its wheel rotation.
    b.bPressed = b.bActive = b.bClicked = false;
}

void SpriteButtonList::Hide(int index) {
    SpriteButton& b = buttons[index];
    b.bPressed = b.bActive = b.bShown = b.bClicked = false;
}

void SpriteButtonList::HideAll() {
    for (SpriteButton& b : buttons) {
        b.bPressed = b.bActive = b.bShown = b.bClicked = false;
        // Unlike Hide, this also returns every wheel's rotation to zero.
        b.fRotation = 0.0f;
    }
}

void SpriteButtonList::DeactivateAll() {
    for (SpriteButton& b : buttons) {
        b.bPressed = b.bActive = b.bClicked = false;
        b.fRotation = 0.0f;
    }
}

bool SpriteButtonList::ConsumeClick(int index) {
    SpriteButton& b = buttons[index];
    if (!b.bClicked) {
        return false;
    }
    b.bClicked = false;
    if (!g_Profile.soundDisabled) {
        PlaySystemSound(g_Resources.sndClick);
    }
    return true;
}

void SpriteButtonList::TouchBegan(float x, float y) {
    // The finger is counted before the records react to it.
    touchCount += 1;
    for (SpriteButton& b : buttons) {
        FingerDown(b, x, y);
    }
}

void SpriteButtonList::TouchMoved(float x, float y) {
    for (SpriteButton& b : buttons) {
        FingerMoved(b, x, y);
    }
}

void SpriteButtonList::Release(int only, float x, float y, bool latchClicks) {
    // c is the count before this finger is released.
    const int32_t c = touchCount;
    touchCount = c - 1;
    if (only >= 0) {
        FingerUp(buttons[only], x, y, latchClicks);
    } else {
        for (SpriteButton& b : buttons) {
            FingerUp(b, x, y, latchClicks);
        }
    }
    // When the last finger lifts, or the count was already off, the count resets to 0 and every
    // pressed flag is cleared. With two fingers down, ending one leaves 1 and the other presses
    // intact.
    if (c <= 1) {
        touchCount = 0;
        for (SpriteButton& b : buttons) {
            b.bPressed = false;
        }
    }
}

void SpriteButtonList::TouchEnded(float x, float y) {
    Release(-1, x, y, true);
}

void SpriteButtonList::TouchCancelled(float x, float y) {
    Release(-1, x, y, false);
}

void SpriteButtonList::TouchBeganOn(int index, float x, float y) {
    // A finger on one control still counts toward the shared total that Release brings back down.
    touchCount += 1;
    FingerDown(buttons[index], x, y);
}

void SpriteButtonList::TouchMovedOn(int index, float x, float y) {
    FingerMoved(buttons[index], x, y);
}

void SpriteButtonList::TouchEndedOn(int index, float x, float y) {
    // Only this record reacts, but the shared count still drops.
    Release(index, x, y, true);
}
