/*
 * Draws ASCII text from a bitmap font atlas. InitRows cuts one sprite frame per glyph and stores
 * the frame's width as that glyph's advance. Draw walks the bytes, drawing a sprite for each glyph
 * and moving the pen by Advance. The centred and right-aligned variants first total the advances
 * to move the start x, then hand off to Draw or DrawScaled. A null text is drawn as empty text.
 */
#include "engine/graphics/BitmapFont.h"

namespace {

constexpr float kOtherAdvance = 12.0f;

bool IsGlyph(unsigned char c) {
    // Half-open range, so the last glyph is kFirstGlyph + kGlyphCount - 1; any byte outside it has
    // no frame.
    return c >= atlas::kFirstGlyph && c < atlas::kFirstGlyph + atlas::kGlyphCount;
}

const unsigned char* Bytes(const char* text) {
    // Null becomes an empty string, so every loop stops on its first byte.
    return reinterpret_cast<const unsigned char*>(text == nullptr ? "" : text);
}

}  // namespace

void BitmapFont::InitRows(const me_STexture& texture, const atlas::FontRows& rows) {
    for (int i = 0; i < atlas::kGlyphCount; ++i) {
        // Glyph i's rectangle gives both its frame and its advance, so advance always equals the
        // cut width.
        const AtlasRect r = atlas::GlyphFrame(rows, i);
        widths[i] = static_cast<float>(r.w);
        frames[i].Set(texture, r.x, r.y, r.w, r.h);
    }
}

float BitmapFont::Advance(unsigned char c) const {
    return IsGlyph(c) ? widths[c - atlas::kFirstGlyph] : kOtherAdvance;
}

void BitmapFont::Draw(SpriteBatcher& batcher, const char* text, float x, float y) {
    for (const unsigned char* c = Bytes(text); *c != 0; ++c) {
        if (IsGlyph(*c)) {
            batcher.DrawLeft(frames[*c - atlas::kFirstGlyph], x, y);
        }
        // Non-glyph bytes also move the pen, so a space leaves a gap of kOtherAdvance.
        x += Advance(*c);
    }
}

void BitmapFont::DrawRightUnscaled(SpriteBatcher& batcher, const char* text, float x, float y) {
    for (const unsigned char* c = Bytes(text); *c != 0; ++c) {
        // Subtracting the whole width makes the text end exactly at x.
        x -= Advance(*c);
    }
    Draw(batcher, text, x, y);
}

void BitmapFont::DrawCentered(SpriteBatcher& batcher, const char* text, float x, float y) {
    x += 2.0f;
    for (const unsigned char* c = Bytes(text); *c != 0; ++c) {
        // Half of each advance adds up to half the width. With advances 10 and 14 and x = 100: x
        // becomes 102, then 102 - 5 - 7 = 90, so the text spans 90 to 114, centred on 102.
        x -= Advance(*c) / 2.0f;
    }
    Draw(batcher, text, x, y);
}

void BitmapFont::DrawScaled(SpriteBatcher& batcher, const char* text, float x, float y,
                            float scale) {
    for (const unsigned char* c = Bytes(text); *c != 0; ++c) {
        if (IsGlyph(*c)) {
            const int i = *c - atlas::kFirstGlyph;
            batcher.DrawLeftScaled(frames[i], x, y, scale, scale);
            // Works out the same step as Advance(*c) * scale, inline, because the glyph index is
            // already known.
            x += widths[i] * scale;
        } else {
            x += kOtherAdvance * scale;
        }
    }
}

void BitmapFont::DrawCenteredScaled(SpriteBatcher& batcher, const char* text, float x, float y,
                                    float scale) {
    x += 2.0f * scale;
    for (const unsigned char* c = Bytes(text); *c != 0; ++c) {
        x -= Advance(*c) * scale / 2.0f;
    }
    DrawScaled(batcher, text, x, y, scale);
}

void BitmapFont::DrawRightScaled(SpriteBatcher& batcher, const char* text, float x, float y,
                                 float scale) {
    const unsigned char* bytes = Bytes(text);
    // Empty text returns before both passes.
    if (*bytes == 0) {
        return;
    }
    for (const unsigned char* c = bytes; *c != 0; ++c) {
        x -= Advance(*c) * scale;
    }
    DrawScaled(batcher, text, x, y, scale);
}
