#pragma once
#include "engine/graphics/BitmapFont.h"

// The bitmap font of "menu.png": main menu, garage, store and options screens.
struct MenuFont : BitmapFont {
    // Cuts the 94 glyph frames and fills the widths.
    void Init(const me_STexture& atlas);
};
