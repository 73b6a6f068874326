/*
 * Immediate-mode GL ES 1.x helpers that draw an overlay in logical coordinates. Begin pushes a
 * top-left-origin orthographic projection and sets blending state, and End pops both matrices, so
 * every drawing call belongs between the two. Rectangles, frames, text and pictures draw in that
 * space. Pictures are loaded from the resource bundle on first use and kept in a PictureCache by
 * name. WrapLines splits text into lines by measured width for Text to draw.
 */
#include "platform/OverlayDrawing.h"

#include <GLES/gl.h>

#include <algorithm>
#include <sstream>

#include "engine/graphics/Font.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/Texture2D.h"
#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"

namespace overlaydraw {

namespace {

void Quad(const GLfloat* vertices, GLenum mode, int count, Color c) {
    // Texturing is switched off for flat colour and re-enabled afterwards, matching the state
    // Begin leaves.
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Premultiplied, like everything else the game blends.
    glColor4f(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(mode, 0, count);
    glEnable(GL_TEXTURE_2D);
}

Texture2D* LoadPicture(PictureCache& cache, const char* name) {
    std::map<std::string, std::unique_ptr<Texture2D>>& pictures = cache.textures;
    // Each name is loaded at most once. A failed load leaves an empty slot in the map, so later
    // calls find it and return null without searching the bundle or logging again.
    auto found = pictures.find(name);
    if (found != pictures.end()) {
        return found->second.get();
    }
    std::unique_ptr<Texture2D>& slot = pictures[name];
    // A PNG is preferred; a JPEG of the same name is tried only when no PNG exists.
    const char* path = GetResourcePath(name, "png");
    if (path == nullptr) {
        path = GetResourcePath(name, "jpg");
    }
    DecodedImage image;
    if (path == nullptr || !DecodeImageFile(path, &image)) {
        sys::Log("overlay: no picture %s in the bundle", name);
        return nullptr;
    }
    auto texture = std::make_unique<Texture2D>();
    // If no texture can be made from the decoded image, the slot stays empty, but the decoded
    // pixels are still freed.
    if (texture->initWithImage(&image)) {
        slot = std::move(texture);
    }
    FreeDecodedImage(&image);
    return slot.get();
}

}  // namespace

void Begin(float logicalWidth, float logicalHeight, int pixelWidth, int pixelHeight) {
    glViewport(0, 0, pixelWidth, pixelHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are passed as (height, 0), so y grows downward from the top-left corner, and
    // the logical size is stretched over the whole pixel viewport.
    glOrthof(0.0f, logicalWidth, logicalHeight, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    // A source factor of GL_ONE expects premultiplied colour, which is why Quad multiplies the
    // colour by alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}

void End() {
    // White is restored so later textured drawing is not tinted.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Rect(float x, float y, float w, float h, Color color) {
    // Triangle-strip order: top-left, top-right, bottom-left, bottom-right.
    const GLfloat v[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    Quad(v, GL_TRIANGLE_STRIP, 4, color);
}

void Frame(float x, float y, float w, float h, Color color) {
    // Four bars 2 units thick are drawn inside the rectangle. For example, a frame at (10,10)
    // sized 100×50 puts its bottom bar at y = 10 + 50 − 2 = 58.
    constexpr float t = 2.0f;
    Rect(x, y, w, t, color);
    Rect(x, y + h - t, w, t, color);
    Rect(x, y, t, h, color);
    Rect(x + w - t, y, t, h, color);
}

void Text(Font& font, const std::string& text, float x, float y, float size, float maxHalfWidth,
          Color color, int align) {
    if (text.empty()) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // The colour tints only this string; white is restored after it.
    glColor4f(color.r, color.g, color.b, color.a);
    font.DrawString(text, align, x, y, size, maxHalfWidth);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

void Picture(PictureCache& cache, const char* name, float cx, float cy, float w, float h) {
    Texture2D* texture = LoadPicture(cache, name);
    // Missing pictures and empty textures draw nothing, which also keeps the scale below from
    // dividing by zero.
    if (texture == nullptr || texture->contentSize().width <= 0 ||
        texture->contentSize().height <= 0) {
        return;
    }
    const Size2D size = texture->contentSize();
    // Fits the picture inside w×h, keeping its aspect ratio, and centres it on (cx,cy). For
    // example, a 200×100 picture in a 100×100 box gets scale min(0.5, 1) = 0.5 and is drawn 100×50
    // from y = cy − 25.
    const float scale =
        std::min(w / static_cast<float>(size.width), h / static_cast<float>(size.height));
    const float dw = static_cast<float>(size.width) * scale;
    const float dh = static_cast<float>(size.height) * scale;
    const float x = cx - dw * 0.5f;
    const float y = cy - dh * 0.5f;
    const GLfloat v[] = {x, y, x + dw, y, x, y + dh, x + dw, y + dh};
    const GLfloat s = texture->maxS();
    const GLfloat t = texture->maxT();
    // The strip samples the texture from (0,0) to (maxS,maxT) rather than to (1,1).
    const GLfloat uv[] = {0.0f, 0.0f, s, 0.0f, 0.0f, t, s, t};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->name());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::vector<std::string> WrapLines(Font& font, const std::string& text, float size, float width,
                                   int maxLines) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    std::string line;
    // The size is turned into a measuring scale by dividing by 38, so size 19 measures at 0.5.
    const float scale = size / 38.0f;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word joins the current line unless the line already has words and the longer text
        // would exceed the width. A single word wider than the width therefore gets a line of its
        // own and is not split.
        if (!line.empty() && static_cast<float>(font.MeasureString(longer, scale).width) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    // Lines beyond maxLines are dropped without any mark.
    if (static_cast<int>(lines.size()) > maxLines) {
        lines.resize(static_cast<size_t>(maxLines));
    }
    return lines;
}

}  // namespace overlaydraw
