/*
 * A thin drawer over SpriteFrame. Begin binds the atlas texture, and each Draw variant passes its
 * position, scale and rotation straight to SpriteFrame::Draw, centred or left-aligned. End has
 * nothing to flush, since each draw is sent at once.
 */
#include "engine/graphics/SpriteBatcher.h"

#include <GLES/gl.h>

void SpriteBatcher::Begin(const me_STexture& atlas) {
    glBindTexture(GL_TEXTURE_2D, atlas.TexID);
}

void SpriteBatcher::End() {}

void SpriteBatcher::Draw(const SpriteFrame& frame, float x, float y) {
    frame.Draw(true, x, y, 0.0f, 1.0f, 1.0f);
}

// Left-aligned: centreX is false, with no scale or turn.
void SpriteBatcher::DrawLeft(const SpriteFrame& frame, float x, float y) {
    frame.Draw(false, x, y, 0.0f, 1.0f, 1.0f);
}

void SpriteBatcher::DrawLeftScaled(const SpriteFrame& frame, float x, float y, float sx, float sy) {
    frame.Draw(false, x, y, 0.0f, sx, sy);
}

void SpriteBatcher::DrawScaled(const SpriteFrame& frame, float x, float y, float sx, float sy) {
    frame.Draw(true, x, y, 0.0f, sx, sy);
}

void SpriteBatcher::DrawRotated(const SpriteFrame& frame, float x, float y, float degrees) {
    frame.Draw(true, x, y, degrees, 1.0f, 1.0f);
}

void SpriteBatcher::DrawScaledRotated(const SpriteFrame& frame, float x, float y, float sx,
                                      float sy, float degrees) {
    frame.Draw(true, x, y, degrees, sx, sy);
}
