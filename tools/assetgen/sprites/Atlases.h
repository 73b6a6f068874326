#pragma once

#include <string>

#include "engine/graphics/AtlasLayout.h"
#include "tools/assetgen/common/Image.h"

// Painters of the four atlases of the bundle. Each returns the whole atlas at
// the size the layout gives it.
namespace sprites {

gen::Image PaintUiAtlas();
gen::Image PaintMenuAtlas();
gen::Image PaintWorldAtlas(const std::string& flagDir, bool* flagsOk);
gen::Image PaintBackground();

// The 94 glyphs of a bitmap font, white with alpha, each filling its box.
void PaintGlyphRows(gen::Image& img, const atlas::FontRows& rows);

}  // namespace sprites
