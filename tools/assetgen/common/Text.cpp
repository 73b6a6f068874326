/*
 * Wraps a FreeType face to measure UTF-8 text and rasterise it into gen::Image. Measure sums
 * kerning and unhinted linear advances. Render draws each glyph at its fractional pen position
 * into a padded image and reports where the baseline origin sits in it. Draw blits that image so
 * the origin lands on the requested baseline point, shifted for alignment. Every call changes the
 * face's char size and transform, so each method sets both before loading glyphs. BoldFont and
 * RegularFont load once, from the first listed file name that is found and loads.
 */
#include "tools/assetgen/common/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace gen {

namespace {

// Decodes UTF-8 into code points; a bad byte becomes U+FFFD.
std::vector<uint32_t> Decode(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Counts continuation bytes from the lead byte: 0xxxxxxx gives 0, 110xxxxx gives 1,
        // 1110xxxx gives 2 and 11110xxx gives 3; a stray continuation byte or 0xF8 and above gives
        // -1. For example 0xC3 >> 5 is 6, so one byte follows.
        const int extra = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        // A sequence cut off by the end of the string becomes U+FFFD and consumes one byte.
        if (extra < 0 || i + extra >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps only the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded again
            // as a new start.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

FT_Face Face(void* f) {
    return static_cast<FT_Face>(f);
}

// At 72 dpi a point is a pixel.
void SetPixelSize(FT_Face face, float size) {
    // Converts to 26.6 fixed point, so size 12.5 becomes 800.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
}

// The pen's shift between two glyphs, in pixels.
float Kerning(FT_Face face, FT_UInt prev, FT_UInt gi) {
    // Glyph index 0 is the missing glyph, and prev is 0 before the first character, so neither
    // case gets kerning.
    if (!prev || !gi || !FT_HAS_KERNING(face)) {
        return 0;
    }
    FT_Vector k;
    // Unfitted kerning keeps fractional 26.6 values; dividing by 64 gives pixels.
    FT_Get_Kerning(face, prev, gi, FT_KERNING_UNFITTED, &k);
    return k.x / 64.0f;
}

}  // namespace

Font::~Font() {
    if (face_)
        FT_Done_Face(Face(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::Load(const std::string& path) {
    FT_Library lib = nullptr;
    // Each successful Load creates its own library; on failure nothing is stored and the font
    // stays unloaded.
    if (FT_Init_FreeType(&lib) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return false;
    }
    library_ = lib;
    face_ = face;
    return true;
}

float Font::Measure(const std::string& text, float size) const {
    if (!face_)
        return 0;
    FT_Face face = Face(face_);
    SetPixelSize(face, size);
    FT_Set_Transform(face, nullptr, nullptr);
    float pen = 0;
    FT_UInt prev = 0;
    for (uint32_t cp : Decode(text)) {
        const FT_UInt gi = FT_Get_Char_Index(face, cp);
        pen += Kerning(face, prev, gi);
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING) == 0) {
            // linearHoriAdvance is unhinted 16.16 fixed point. A glyph that fails to load adds
            // only its kerning, as in Render.
            pen += face->glyph->linearHoriAdvance / 65536.0f;
        }
        prev = gi;
    }
    return pen;
}

float Font::CapHeight(float size) const {
    if (!face_)
        return 0;
    FT_Face face = Face(face_);
    SetPixelSize(face, size);
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING) == 0) {
        return face->glyph->metrics.height / 64.0f;
    }
    // Fallback used when 'H' cannot be loaded.
    return size * 0.7f;
}

float Font::FitSize(const std::string& text, float maxSize, float maxWidth) const {
    const float w = Measure(text, maxSize);
    // Also returns maxSize when the width is zero, which avoids dividing by zero. Otherwise the
    // size scales linearly: width 200 at size 40 with a limit of 150 gives 30.
    if (w <= maxWidth || w <= 0)
        return maxSize;
    return maxSize * maxWidth / w;
}

Image Font::Render(const std::string& text, float size, Color c, int* originX, int* originY) const {
    if (!face_)
        return Image();
    FT_Face face = Face(face_);
    const float width = Measure(text, size);
    // Ascent and descent are fixed fractions of the size rather than font metrics. At size 20, h =
    // ceil(22 + 7) + 4 = 33 and the baseline oy = 2 + 22 = 24.
    const float ascent = size * 1.1f, descent = size * 0.35f;
    const int pad = 2;
    const int w = static_cast<int>(std::ceil(width)) + 2 * pad + static_cast<int>(size * 0.2f);
    const int h = static_cast<int>(std::ceil(ascent + descent)) + 2 * pad;
    Image out(w, h);
    const int ox = pad, oy = pad + static_cast<int>(std::ceil(ascent));
    if (originX)
        *originX = ox;
    if (originY)
        *originY = oy;
    SetPixelSize(face, size);
    float pen = 0;
    FT_UInt prev = 0;
    for (uint32_t cp : Decode(text)) {
        const FT_UInt gi = FT_Get_Char_Index(face, cp);
        pen += Kerning(face, prev, gi);
        // Place each glyph at its fractional pen position.
        const float frac = pen - std::floor(pen);
        // The fractional part of the pen becomes a 26.6 shift applied while rendering; the integer
        // part is added through floor(pen) in gx.
        FT_Vector delta{static_cast<FT_Pos>(std::lround(frac * 64)), 0};
        FT_Set_Transform(face, nullptr, &delta);
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const int gx = ox + static_cast<int>(std::floor(pen)) + g->bitmap_left;
            // bitmap_top is measured upwards from the baseline, so it is subtracted.
            const int gy = oy - g->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    // Rows are stepped by pitch. Each 0..255 coverage byte becomes the blend
                    // coverage, and zero bytes are skipped.
                    const unsigned char v = bm.buffer[row * bm.pitch + col];
                    if (v)
                        out.Blend(gx + static_cast<int>(col), gy + static_cast<int>(row), c,
                                  v / 255.0f);
                }
            }
            pen += g->linearHoriAdvance / 65536.0f;
        }
        prev = gi;
    }
    // Clears the last glyph's shift so that later loads on this shared face are not offset.
    FT_Set_Transform(face, nullptr, nullptr);
    return out;
}

void Font::Draw(Image& dst, const std::string& text, float x, float baselineY, float size, Color c,
                Align align) const {
    int ox = 0, oy = 0;
    Image t = Render(text, size, c, &ox, &oy);
    if (t.empty())
        return;
    float left = x;
    const float width = Measure(text, size);
    if (align == Align::Center)
        left = x - width * 0.5f;
    if (align == Align::Right)
        left = x - width;
    // Subtracting the origin makes Render's baseline point land at (left, baselineY); the
    // alignment width comes from Measure and excludes the padding.
    dst.Blit(t, static_cast<int>(std::lround(left)) - ox,
             static_cast<int>(std::lround(baselineY)) - oy);
}

void Font::DrawCentered(Image& dst, const std::string& text, float x, float cy, float size, Color c,
                        Align align) const {
    // Moving the baseline down by half the cap height centres capital letters on cy.
    Draw(dst, text, x, cy + CapHeight(size) * 0.5f, size, c, align);
}

std::string FindFontFile(const std::string& fileName) {
    // Directories are searched in order and the first exact file-name match wins. An iteration
    // error ends that directory's walk.
    static const char* const kDirs[] = {"/usr/share/fonts", "/usr/local/share/fonts"};
    std::error_code ec;
    for (const char* dir : kDirs) {
        if (!std::filesystem::is_directory(dir, ec))
            continue;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (it->path().filename() == fileName)
                return it->path().string();
        }
    }
    return std::string();
}

namespace {

// If no name loads, the font stays unloaded, so Measure returns 0 and Render returns an empty
// image.
const Font& LoadFirst(Font& font, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const std::string path = FindFontFile(n);
        if (!path.empty() && font.Load(path))
            break;
    }
    return font;
}

}  // namespace

const Font& BoldFont() {
    static Font font;
    // The function-local static runs LoadFirst only on the first call.
    static const Font& f = LoadFirst(font, {"LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"});
    return f;
}

const Font& RegularFont() {
    static Font font;
    static const Font& f = LoadFirst(font, {"LiberationSans-Regular.ttf", "DejaVuSans.ttf"});
    return f;
}

}  // namespace gen
