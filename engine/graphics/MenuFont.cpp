/*
 * Cuts the menu font's glyphs from its atlas by the menu row layout.
 */
#include "engine/graphics/MenuFont.h"

void MenuFont::Init(const me_STexture& texture) {
    InitRows(texture, atlas::menuFontRows);
}
