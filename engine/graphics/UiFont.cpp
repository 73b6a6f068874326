/*
 * Sets up the font's glyphs from its atlas with atlas::uiFontRows.
 */
#include "engine/graphics/UiFont.h"

void UiFont::Init(const me_STexture& texture) {
    InitRows(texture, atlas::uiFontRows);
}
