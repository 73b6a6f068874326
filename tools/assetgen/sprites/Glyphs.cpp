#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/common/Text.h"
#include "tools/assetgen/sprites/Atlases.h"

namespace sprites {

namespace {

// Glyphs are set at this size on a baseline 24 pixels below the row top, so
// capitals sit in the upper part of the 30-pixel row and descenders fit.
constexpr float kGlyphSize = 28.0f;
constexpr int kBaseline = 23;

}  // namespace

void PaintGlyphRows(gen::Image& img, const atlas::FontRows& rows) {
    const gen::Font& font = gen::BoldFont();
    for (int i = 0; i < atlas::kGlyphCount; ++i) {
        const AtlasRect r = atlas::GlyphFrame(rows, i);
        img.ClearRect(r.x, r.y, r.w, r.h, gen::kClear);
        const std::string ch(1, static_cast<char>(atlas::kFirstGlyph + i));
        int ox = 0, oy = 0;
        gen::Image g = font.Render(ch, kGlyphSize, gen::kWhite, &ox, &oy);
        if (g.empty()) {
            continue;
        }
        // Horizontal extent: the advance box, widened to any ink outside it.
        const int adv = std::max(1, static_cast<int>(std::lround(font.Measure(ch, kGlyphSize))));
        int inkL = g.width(), inkR = -1;
        for (int y = 0; y < g.height(); ++y) {
            for (int x = 0; x < g.width(); ++x) {
                if (g.Raw(x, y)[3] > 0.02f) {
                    inkL = std::min(inkL, x);
                    inkR = std::max(inkR, x);
                }
            }
        }
        int left = ox, right = ox + adv;
        if (inkR >= 0) {
            left = std::min(left, inkL);
            right = std::max(right, inkR + 1);
        }
        // Rows from the top of the 30-pixel box relative to the baseline.
        const int top = oy - kBaseline;
        gen::Image box = g.Crop(left, top, right - left, atlas::kGlyphHeight);
        // Each glyph fills its own width (the advance of the font tables).
        gen::Image fitted = box.Resized(r.w, atlas::kGlyphHeight);
        // Keep glyphs pure white: only the alpha carries the shape.
        for (int y = 0; y < fitted.height(); ++y) {
            for (int x = 0; x < fitted.width(); ++x) {
                const float a = std::min(1.0f, fitted.Raw(x, y)[3]);
                fitted.Set(x, y, gen::WithAlpha(gen::kWhite, a));
            }
        }
        img.Copy(fitted, r.x, r.y);
    }
}

}  // namespace sprites
