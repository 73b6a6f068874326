#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "engine/graphics/Texture2D.h"

// Text of any script on the 2D screen: one cached texture per distinct
// character, made on first use and kept for the life of the font; a string
// is drawn as one quad per character. Glyphs are measured in the bold system
// font and drawn in `family`.
struct Font {
    // One UTF-8 sequence (at most 5 bytes), zero-padded; compared as a
    // zero-terminated byte string.
    struct Utf8 {
        char bytes[6];
        bool operator<(const Utf8& other) const { return std::strcmp(bytes, other.bytes) < 0; }
    };

    struct Char {
        uint32_t name;  // GL texture; 0 for a character that measures zero
        uint32_t width;
        uint32_t height;
        uint32_t pixelsWide;
        uint32_t pixelsHigh;
        Texture2D* texture;  // owned by the font, released with it
    };

    struct Measure {
        int32_t width;
        int32_t height;
    };

    // One glyph quad of a laid-out string, in screen units, with the top-left
    // texture window (s0, t0) .. (s1, t1).
    struct Quad {
        float left, top, right, bottom;
        float s0, t0, s1, t1;
        uint32_t texture;
    };

    std::map<Utf8, Char> chars;
    std::string family;
    int32_t size;

    Font(const std::string& family, int size);
    // Releases every glyph texture; the GL context must still be current.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // x is the centre (align 0), the right end (align >= 1) or the left end
    // (align < 0); y is the vertical centre. size 38 draws the glyphs at their
    // rasterised size; maxHalfWidth caps half the drawn width. The colour is
    // the current GL colour.
    void DrawString(const std::string& text, int align, float x, float y, float size,
                    float maxHalfWidth);
    // Bold-font size of the text times scale, truncated toward zero.
    Measure MeasureString(const std::string& text, float scale);
    // Glyph of the UTF-8 sequence at utf8, made if needed; its length in bytes
    // (from the lead byte, up to 7) goes to byteCount.
    Char GetChar(const char* utf8, int* byteCount);

    // Places the string as DrawString does and hands every quad that shows
    // something to visit(const Char&, const Quad&), in order.
    template <typename Visit>
    void LayoutString(const std::string& text, int align, float x, float y, float size,
                      float maxHalfWidth, Visit&& visit);
};

template <typename Visit>
void Font::LayoutString(const std::string& text, int align, float x, float y, float textSize,
                        float maxHalfWidth, Visit&& visit) {
    float scale = textSize / 38.0f;
    const char* bytes = text.c_str();
    const TextExtent whole = MeasureSystemBoldText(bytes, std::strlen(bytes), size);
    const float W = static_cast<float>(whole.width);
    const float H = static_cast<float>(whole.height);
    if (W > 0 && W * scale * 0.5f > maxHalfWidth) {
        scale = maxHalfWidth / (W * 0.5f);
    }
    float pen = align == 0 ? x - W * scale / 2 : (align >= 1 ? x - W * scale : x);
    const float top = y - H * scale / 2;
    size_t index = 0;
    while (index < text.size()) {
        int count = 1;
        const Char c = GetChar(bytes + index, &count);
        // A character that measures zero has no texture and no width.
        if (c.name != 0 && c.pixelsWide != 0 && c.pixelsHigh != 0) {
            Quad q;
            q.left = pen;
            q.right = pen + scale * static_cast<float>(c.width);
            q.top = top;
            q.bottom = top + scale * static_cast<float>(c.height);
            // The window is shifted by 0.006 to keep clear of the neighbouring texel row.
            q.s0 = 0.006f;
            q.t0 = 0.006f;
            q.s1 = static_cast<float>(c.width) / static_cast<float>(c.pixelsWide) + 0.006f;
            q.t1 = static_cast<float>(c.height) / static_cast<float>(c.pixelsHigh) + 0.006f;
            q.texture = c.name;
            visit(c, q);
        }
        pen += scale * static_cast<float>(c.width);
        index += static_cast<size_t>(count);
    }
}
