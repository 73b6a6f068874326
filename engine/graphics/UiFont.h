#pragma once
#include "engine/graphics/BitmapFont.h"

// The bitmap font of "ui.png": driving HUD, mission select, pause and result
// screens.
struct UiFont : BitmapFont {
    // Cuts the 94 glyph frames and fills the widths.
    void Init(const me_STexture& atlas);
    // Text ending at x.
    void DrawRight(SpriteBatcher& batcher, const char* text, float x, float y) {
        DrawRightUnscaled(batcher, text, x, y);
    }
};
