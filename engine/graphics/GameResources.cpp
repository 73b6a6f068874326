/*
 * Defines the global g_Resources and fills it. Load first loads the four atlas textures, then cuts
 * the named frames from them, taking each group's rectangles and atlas id from the atlas layout.
 * It then sets up both bitmap fonts and registers the effect sounds. Atlas maps an atlas id to its
 * loaded texture.
 */
#include "engine/graphics/GameResources.h"

#include "engine/graphics/TextureCache.h"

// The single instance; Load must run before anything reads its frames or textures.
GameResources g_Resources;

namespace {

void Cut(SpriteFrame& frame, const me_STexture& texture, const AtlasRect& r) {
    frame.Set(texture, r.x, r.y, r.w, r.h);
}

}  // namespace

const me_STexture& GameResources::Atlas(atlas::AtlasId id) const {
    // Ids without their own case end on the Background path.
    switch (id) {
        case atlas::AtlasId::Ui:
            return texUi;
        case atlas::AtlasId::Menu:
            return texMenu;
        case atlas::AtlasId::World:
            return texWorld;
        case atlas::AtlasId::Background:
            // Background breaks out so that every path reaches the return below.
            break;
    }
    return texBackground;
}

void GameResources::Load() {
    // The frames need the atlas sizes, so the atlases come first.
    texUi = LoadTexture(atlas::Info(atlas::AtlasId::Ui).file);
    texMenu = LoadTexture(atlas::Info(atlas::AtlasId::Menu).file);
    texWorld = LoadTexture(atlas::Info(atlas::AtlasId::World).file);
    texBackground = LoadTexture(atlas::Info(atlas::AtlasId::Background).file);

    // Atlas(...) picks the texture each group's layout names, so moving a group to another atlas
    // needs no change here.
    Cut(backgroundFrame, Atlas(atlas::backgroundAtlas), atlas::backgroundFrame);
    Cut(creditsBoardFrame, Atlas(atlas::backgroundAtlas), atlas::creditsBoardFrame);
    for (int n = 0; n < atlas::kButtonCount; ++n) {
        Cut(buttonFrames[n], Atlas(atlas::buttonAtlas), atlas::buttonFrames[n]);
    }
    for (int i = 0; i < atlas::kBadgeCount; ++i) {
        Cut(badgeFrames[i], Atlas(atlas::badgeAtlas), atlas::badgeFrames[i]);
    }
    for (int n = 0; n < atlas::kUiFrameCount; ++n) {
        Cut(uiFrames[n], Atlas(atlas::uiAtlas), atlas::uiFrames[n]);
    }
    // Each font takes the atlas named by its own rows record.
    uiFont.Init(Atlas(atlas::uiFontRows.atlas));
    menuFont.Init(Atlas(atlas::menuFontRows.atlas));
    for (int k = 0; k < atlas::kHudFrameCount; ++k) {
        Cut(hudFrames[k], Atlas(atlas::HudAtlas(k)), atlas::hudFrames[k]);
    }
    // Band rectangles are relative to the gear slot frame and are added to its origin. A slot at
    // (200, 40) and a band at (0, 10, 50, 8) give a cut at (200, 50, 50, 8).
    const AtlasRect& slot = atlas::hudFrames[atlas::kGearSlotFrame];
    for (int i = 0; i < 3; ++i) {
        const AtlasRect& band = atlas::gearSlotBands[i];
        Cut(gearSlotBands[i], Atlas(atlas::HudAtlas(atlas::kGearSlotFrame)),
            {slot.x + band.x, slot.y + band.y, band.w, band.h});
    }
    for (int i = 0; i < atlas::kFlagCount; ++i) {
        Cut(flagFrames[i], Atlas(atlas::flagAtlas), atlas::flagFrames[i]);
    }

    // The sounds come after the frames, since nothing above depends on them.
    sndClick = LoadSystemSound("click1.wav");
    sndStart = LoadSystemSound("start2.mp3");
    sndCrash = LoadSystemSound("Crash2.wav");
    sndHorn = LoadSystemSound("horn.wav");
    sndClap = LoadSystemSound("clap.wav");
    sndSubmission = LoadSystemSound("submission2.wav");
    sndBrake = LoadSystemSound("brake.wav");
}
