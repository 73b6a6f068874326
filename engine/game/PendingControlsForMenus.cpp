// Stand-in for the control table's operations until the controls land, so
// that the menu screens build and can be driven by touches. Click and hold
// controls only.
#include <cstring>

#include "engine/game/SpriteButton.h"
#include "engine/graphics/GameResources.h"
#include "engine/world/PlayerProfile.h"

namespace {
// Tests a point against the button's box widened by grow on every side; strict leaves the edges
// out, so a point exactly on an edge counts only when strict is false.
bool InBox(const SpriteButton& b, float x, float y, float grow, bool strict) {
    const float l = b.fX - b.fHalfWidth - grow, r = b.fX + b.fHalfWidth + grow;
    const float t = b.fY - b.fHalfHeight - grow, d = b.fY + b.fHalfHeight + grow;
    return strict ? (l < x && x < r && t < y && y < d) : (l <= x && x <= r && t <= y && y <= d);
}
}  // namespace

// Takes the first slot whose iType is 0 and returns its index, or -1 when all kSpriteButtonCount
// slots are taken; the button starts hidden and inactive, drawn at its own position.
int SpriteButtonList::Add(int type, int frame, int x, int y, int hw, int hh, const char* name) {
    for (int i = 0; i < kSpriteButtonCount; ++i) {
        SpriteButton& b = buttons[i];
        if (b.iType != 0) continue;
        b.iType = type;
        b.bActive = b.bShown = b.bClicked = false;
        b.fX = b.fDrawX = float(x);
        b.fY = b.fDrawY = float(y);
        b.fHalfWidth = float(hw);
        b.fHalfHeight = float(hh);
        b.iFrame = frame;
        // A null name is stored as empty, and at most sizeof cName - 1 characters are copied.
        strncpy(b.cName, name ? name : "", sizeof b.cName - 1);
        return i;
    }
    return -1;
}
// Show acts only on a hidden button and Activate only on an inactive one; either leaves both flags
// set and drops any press or pending click.
void SpriteButtonList::Show(int i) {
    SpriteButton& b = buttons[i];
    if (!b.bShown) b.bShown = b.bActive = true, b.bPressed = b.bClicked = false;
}
void SpriteButtonList::Activate(int i) {
    SpriteButton& b = buttons[i];
    if (!b.bActive) b.bShown = b.bActive = true, b.bPressed = b.bClicked = false;
}
// Unlike Hide, this keeps the button shown.
void SpriteButtonList::Deactivate(int i) {
    buttons[i].bPressed = buttons[i].bActive = buttons[i].bClicked = false;
}
void SpriteButtonList::Hide(int i) {
    buttons[i].bPressed = buttons[i].bActive = buttons[i].bShown = buttons[i].bClicked = false;
}
void SpriteButtonList::HideAll() {
    for (SpriteButton& b : buttons) b.bPressed = b.bActive = b.bShown = b.bClicked = false, b.fRotation = 0;
}
void SpriteButtonList::DeactivateAll() {
    for (SpriteButton& b : buttons) b.bPressed = b.bActive = b.bClicked = false, b.fRotation = 0;
}
// Reading clears the click, so only the first caller in a frame sees it; the sound plays only for
// a real click with sound on.
bool SpriteButtonList::ConsumeClick(int i) {
    const bool c = buttons[i].bClicked;
    buttons[i].bClicked = false;
    if (c && !g_Profile.soundDisabled) PlaySystemSound(g_Resources.sndClick);
    return c;
}
void SpriteButtonList::TouchBegan(float x, float y) {
    ++touchCount;
    for (SpriteButton& b : buttons) {
        // Touches within 64 of the box reach the button: inside they press it, in the margin they
        // release it, so a finger slid off lets go; touches further out leave it alone.
        if (!b.bActive || !InBox(b, x, y, 64, false)) continue;
        if (InBox(b, x, y, 0, true)) {
            b.bPressed = true;
            // The start offset comes from the first touch; TouchMoved updates only the current
            // offset.
            b.iOffsetX = b.iStartX = int(x - b.fX);
            b.iOffsetY = b.iStartY = int(y - b.fY);
            // Only type 3 buttons are drawn 3 right and 3 down while held.
            if (b.iType == 3) b.fDrawX = b.fX + 3, b.fDrawY = b.fY + 3;
        } else {
            b.bPressed = false;
            if (b.iType == 3) b.fDrawX = b.fX, b.fDrawY = b.fY;
        }
    }
}
void SpriteButtonList::TouchMoved(float x, float y) {
    for (SpriteButton& b : buttons) {
        if (!b.bActive || !InBox(b, x, y, 64, false)) continue;
        if (InBox(b, x, y, 0, true)) {
            b.bPressed = true;
            b.iOffsetX = int(x - b.fX);
            b.iOffsetY = int(y - b.fY);
            if (b.iType == 3) b.fDrawX = b.fX + 3, b.fDrawY = b.fY + 3;
        } else {
            b.bPressed = false;
            if (b.iType == 3) b.fDrawX = b.fX, b.fDrawY = b.fY;
        }
    }
}
void SpriteButtonList::TouchEnded(float x, float y) {
    const int c = touchCount--;
    for (SpriteButton& b : buttons) {
        if (!b.bActive || !InBox(b, x, y, 64, false)) continue;
        b.bPressed = false;
        b.fDrawX = b.fX, b.fDrawY = b.fY;
        // Only type 3 buttons become clicked, when the finger lifts inside the box or on its edge.
        if (InBox(b, x, y, 0, false) && b.iType == 3) b.bClicked = true;
    }
    // c is the count before this touch; when it was the last finger, every press is cleared, even
    // on buttons the finger never reached.
    if (c <= 1) {
        touchCount = 0;
        for (SpriteButton& b : buttons) b.bPressed = false;
    }
}
