/*
 * Inline forms of the button-list operations acting directly on g_SpriteButtons.buttons: a click
 * read and cleared with its sound, activation that leaves an active button untouched, and hiding
 * of one or all buttons.
 */
#pragma once
#include "engine/game/SpriteButton.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/world/PlayerProfile.h"

// Control operations the round screens use.
namespace ctl {

inline bool Click(int i) {
    SpriteButton& b = g_SpriteButtons.buttons[i];
    // A click is reported once; the sound plays only when sound is on.
    if (!b.bClicked) {
        return false;
    }
    b.bClicked = false;
    if (!g_Profile.soundDisabled) {
        PlaySystemSound(g_Resources.sndClick);
    }
    return true;
}

inline void Activate(int i) {
    SpriteButton& b = g_SpriteButtons.buttons[i];
    if (!b.bActive) {
        b.bShown = b.bActive = true;
        b.bPressed = b.bClicked = false;
    }
}

inline void Hide(int i) {
    SpriteButton& b = g_SpriteButtons.buttons[i];
    b.bPressed = b.bActive = b.bShown = b.bClicked = false;
}

inline void HideAll() {
    for (SpriteButton& b : g_SpriteButtons.buttons) {
        b.bPressed = b.bActive = b.bShown = b.bClicked = false;
        b.fRotation = 0.0f;
    }
}

}  // namespace ctl
