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

// A dark edge around every glyph keeps text readable over any part of the 3D
// scene. The face is narrowed by a pixel on each side so that the edge fits
// inside the glyph's own box: advances and frames stay as they are.
constexpr int kEdgePad = 1;
constexpr float kEdgeRadius = 2.0f;
constexpr float kEdgeAlpha = 1.0f;

// The glyph's face (white, alpha carrying the shape) over its dark edge.
gen::Image WithDarkEdge(const gen::Image& face) {
    const int w = face.width(), h = face.height();
    gen::Image out(w, h, gen::kClear);
    const int reach = static_cast<int>(std::ceil(kEdgeRadius + 1));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Edge coverage: the face widened by the radius, softened over
            // its last pixel.
            float edge = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                        continue;
                    }
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    const float fall = std::clamp(kEdgeRadius + 1 - d, 0.0f, 1.0f);
                    edge = std::max(edge, face.Raw(sx, sy)[3] * fall);
                }
            }
            const float a = std::min(1.0f, face.Raw(x, y)[3]);
            const float e = edge * kEdgeAlpha * (1 - a);
            const float total = a + e;
            if (total <= 0) {
                continue;
            }
            // Straight alpha: white where the face is, black for the edge.
            const float v = a / total;
            out.Set(x, y, gen::Color{v, v, v, std::min(1.0f, total)});
        }
    }
    return out;
}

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
        // Each glyph fills its own width (the advance of the font tables),
        // less the room for its edge.
        const int faceW = std::max(1, r.w - 2 * kEdgePad);
        gen::Image fitted = box.Resized(faceW, atlas::kGlyphHeight);
        gen::Image face(r.w, atlas::kGlyphHeight, gen::kClear);
        for (int y = 0; y < fitted.height(); ++y) {
            for (int x = 0; x < faceW; ++x) {
                const float a = std::min(1.0f, fitted.Raw(x, y)[3]);
                face.Set(x + kEdgePad, y, gen::WithAlpha(gen::kWhite, a));
            }
        }
        img.Copy(WithDarkEdge(face), r.x, r.y);
    }
}

}  // namespace sprites
