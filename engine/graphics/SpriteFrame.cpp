/*
 * Builds and draws one textured quad per atlas frame. Set turns a pixel rectangle into texture
 * coordinates and a w × h quad. Draw places that quad with the GL matrix stack and leaves the
 * matrix as it found it.
 */
#include "engine/graphics/SpriteFrame.h"

#include <GLES/gl.h>

void SpriteFrame::Set(const me_STexture& atlas, int x, int y, int width, int height) {
    w = width;
    h = height;
    float uLeft = 0.0f;
    float vTop = 0.0f;
    float uRight = 0.0f;
    float vBottom = 0.0f;
    // An atlas that failed to load has no size: its frames get zero
    // coordinates rather than a division by zero.
    if (atlas.Width > 0 && atlas.Height > 0) {
        const float W = static_cast<float>(atlas.Width);
        const float H = static_cast<float>(atlas.Height);
        uLeft = static_cast<float>(x) / W;
        vTop = static_cast<float>(y) / H;
        uRight = static_cast<float>(x + width) / W;
        vBottom = static_cast<float>(y + height) / H;
    }
    // Corners in triangle-strip order, so two triangles cover the rectangle; x 64 and width 128 in
    // a 512-wide atlas give u from 0.125 to 0.375.
    const float tc[8] = {uLeft, vTop, uRight, vTop, uLeft, vBottom, uRight, vBottom};
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    const float v[8] = {0.0f, 0.0f, fw, 0.0f, 0.0f, fh, fw, fh};
    for (int i = 0; i < 8; ++i) {
        texcoords[i] = tc[i];
        vertices[i] = v[i];
    }
}

void SpriteFrame::Draw(bool centreX, float x, float y, float degrees, float sx, float sy) const {
    // The calls act on the vertices last first: shift by half the size, scale, rotate, then move
    // to (x, y), so the reference point stays fixed under scale and rotation.
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glRotatef(degrees, 0.0f, 0.0f, 1.0f);
    glScalef(sx, sy, 1.0f);
    const float tx = centreX ? static_cast<float>(-w) * 0.5f : 0.0f;
    // Always centred vertically, whatever centreX is.
    const float ty = static_cast<float>(-h) * 0.5f;
    glTranslatef(tx, ty, 0.0f);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopMatrix();
}
