#pragma once
#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"

// The design both bitmap fonts share: 94 glyphs for the codes 33 (!) to 126
// (~), cut from two 30-pixel rows of an atlas, drawn left to right with the
// advance equal to the glyph's width. Every other byte (space, control
// characters, each byte of a multi-byte UTF-8 character) draws nothing and
// advances 12. Glyphs are centred vertically on y. The caller binds the
// font's atlas with SpriteBatcher::Begin first.
struct BitmapFont {
    float widths[atlas::kGlyphCount];
    SpriteFrame frames[atlas::kGlyphCount];

    // Text starting at x.
    void Draw(SpriteBatcher& batcher, const char* text, float x, float y);
    // Text centred on x + 2.
    void DrawCentered(SpriteBatcher& batcher, const char* text, float x, float y);
    // As Draw, every glyph and advance times scale.
    void DrawScaled(SpriteBatcher& batcher, const char* text, float x, float y, float scale);
    // Text centred on x + 2 x scale.
    void DrawCenteredScaled(SpriteBatcher& batcher, const char* text, float x, float y,
                            float scale);
    // Text ending at x.
    void DrawRightScaled(SpriteBatcher& batcher, const char* text, float x, float y, float scale);

    float Advance(unsigned char c) const;

protected:
    void InitRows(const me_STexture& atlas, const atlas::FontRows& rows);
    void DrawRightUnscaled(SpriteBatcher& batcher, const char* text, float x, float y);
};
