#pragma once
#include <cstdint>

#include "engine/graphics/Texture.h"

// One rectangle of a sprite atlas: its size in atlas pixels (= logical units
// at scale 1), the texture coordinates of its corners and a ready-made quad,
// both in the order top left, top right, bottom left, bottom right. A frame
// does not know its atlas: whoever draws it binds the atlas first.
struct SpriteFrame {
    int32_t w;
    int32_t h;
    float texcoords[8];
    float vertices[8];

    // Cuts the w x h rectangle whose top-left pixel is (x, y) out of the atlas.
    void Set(const me_STexture& atlas, int x, int y, int w, int h);
    // Draws with the reference point at (x, y): the frame's centre, or the
    // middle of its left edge when centreX is false. Scales, then rotates
    // (clockwise on the y-down screen) about that point.
    void Draw(bool centreX, float x, float y, float degrees, float sx, float sy) const;
};
