#pragma once
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"

// The 2D drawer of atlas frames on the logical screen (800 units wide, y
// down). Begin binds an atlas; the draws that follow must use frames cut from
// it. Nothing is accumulated: each draw is one call of four vertices.
struct SpriteBatcher {
    void Begin(const me_STexture& atlas);
    void End();

    // Centred on (x, y).
    void Draw(const SpriteFrame& frame, float x, float y);
    // Left edge at x, centred on y.
    void DrawLeft(const SpriteFrame& frame, float x, float y);
    void DrawLeftScaled(const SpriteFrame& frame, float x, float y, float sx, float sy);
    void DrawScaled(const SpriteFrame& frame, float x, float y, float sx, float sy);
    void DrawRotated(const SpriteFrame& frame, float x, float y, float degrees);
    void DrawScaledRotated(const SpriteFrame& frame, float x, float y, float sx, float sy,
                           float degrees);
};
