#pragma once
#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/MenuFont.h"
#include "engine/graphics/Sound.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/UiFont.h"

// The game's one set of 2D assets and effect sounds: the four atlases, the two
// bitmap fonts, the named frames cut from the atlases and the effect ids.
// Filled once by Load, then only read. A frame does not record its atlas: the
// drawing code binds the atlas its group lives on.
struct GameResources {
    UiFont uiFont;
    MenuFont menuFont;
    me_STexture texUi;
    me_STexture texMenu;
    me_STexture texWorld;
    me_STexture texBackground;
    SystemSoundID sndClick = 0;
    SystemSoundID sndStart = 0;
    SystemSoundID sndCrash = 0;
    SystemSoundID sndHorn = 0;
    SystemSoundID sndClap = 0;
    SystemSoundID sndSubmission = 0;
    SystemSoundID sndBrake = 0;
    SpriteFrame badgeFrames[atlas::kBadgeCount];
    SpriteFrame buttonFrames[atlas::kButtonCount];
    SpriteFrame uiFrames[atlas::kUiFrameCount];
    SpriteFrame backgroundFrame;
    SpriteFrame creditsBoardFrame;
    SpriteFrame flagFrames[atlas::kFlagCount];
    SpriteFrame hudFrames[atlas::kHudFrameCount];
    SpriteFrame gearSlotBands[3];

    // Loads the atlases, cuts every frame and registers the effects. Main
    // thread, GL context current, once.
    void Load();

    // The record of one of the four atlases.
    const me_STexture& Atlas(atlas::AtlasId id) const;
};

extern GameResources g_Resources;
