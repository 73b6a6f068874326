/*
 * Draws the overlay with GL ES 1 fixed-function calls in logical coordinates, with y pointing
 * down. Begin pushes both matrices and sets an orthographic projection with premultiplied
 * blending, and End pops them, so the drawing calls belong between the two. Rectangles and frames
 * go through untextured vertex arrays and text through the game's font. Pictures from the bundle
 * go through a per-context cache that loads each name once and remembers the opaque part of the
 * image, so a picture without a frame is fitted by its painted area. WrapLines breaks text into
 * lines by measuring it with the font.
 */
#include "services/OverlayDrawing.h"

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

// Draws count 2D positions untextured; texturing is switched off for the draw and back on after
// it, because Begin, Text and Picture all leave GL_TEXTURE_2D enabled.
void Quad(const GLfloat* vertices, GLenum mode, int count, Color c) {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Premultiplied, like everything else the game blends.
    glColor4f(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(mode, 0, count);
    glEnable(GL_TEXTURE_2D);
}

// The smallest box around the pixels that are not fully transparent, as
// fractions of the image; the whole image when all of it is.
void OpaqueBounds(const DecodedImage& image, CachedPicture* picture) {
    // The minimums start past the far edges and the maximums at -1, so any opaque pixel pulls them
    // in; if none is found x1 stays -1 and the picture keeps its default 0..1 bounds.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        // Each pixel takes 4 bytes with alpha in byte 3, and rows are packed; the size_t cast
        // makes the offset arithmetic size_t rather than int.
        const unsigned char* row = image.pixels + static_cast<size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < x0 || y1 < y0) {
        return;
    }
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    picture->x0 = static_cast<float>(x0) / w;
    picture->y0 = static_cast<float>(y0) / h;
    // Adding 1 makes the far bounds exclusive: opaque columns 10..29 of a 100-wide image give x0
    // 0.1 and x1 0.3.
    picture->x1 = static_cast<float>(x1 + 1) / w;
    picture->y1 = static_cast<float>(y1 + 1) / h;
}

// The entry is created before loading, so a failed load leaves an entry with no texture, and later
// calls for that name return null without searching the bundle again.
CachedPicture* LoadPicture(PictureCache& cache, const char* name) {
    std::map<std::string, CachedPicture>& pictures = cache.textures;
    auto found = pictures.find(name);
    if (found != pictures.end()) {
        return found->second.texture ? &found->second : nullptr;
    }
    CachedPicture& slot = pictures[name];
    const char* path = GetResourcePath(name, "png");
    if (path == nullptr) {
        // A .png is preferred; .jpg is tried only when no .png resource is found.
        path = GetResourcePath(name, "jpg");
    }
    DecodedImage image;
    if (path == nullptr || !DecodeImageFile(path, &image)) {
        sys::Log("overlay: no picture %s in the bundle", name);
        return nullptr;
    }
    auto texture = std::make_unique<Texture2D>();
    if (texture->initWithImage(&image, path)) {
        slot.texture = std::move(texture);
        // Bounds are measured only when the texture was made; otherwise the entry stays empty and
        // counts as missing.
        OpaqueBounds(image, &slot);
    }
    FreeDecodedImage(&image);
    return slot.texture ? &slot : nullptr;
}

}  // namespace

// The viewport is in pixels and the projection in logical units, with top 0 and bottom
// logicalHeight so y grows downward: a 320x480 logical screen on 640x960 pixels draws each unit as
// two pixels.
void Begin(float logicalWidth, float logicalHeight, int pixelWidth, int pixelHeight) {
    glViewport(0, 0, pixelWidth, pixelHeight);
    glMatrixMode(GL_PROJECTION);
    // Both matrices are pushed so that End can pop back to whatever the game had set.
    glPushMatrix();
    glLoadIdentity();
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
    // ONE with ONE_MINUS_SRC_ALPHA expects colours already multiplied by alpha, as Quad supplies
    // them.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}

// Resets the colour to opaque white and pops the two matrices Begin pushed; one End per Begin
// keeps both matrix stacks balanced.
void End() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Rect(float x, float y, float w, float h, Color color) {
    const GLfloat v[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    Quad(v, GL_TRIANGLE_STRIP, 4, color);
}

// Four 2-unit bars along the inside of the box (top, bottom, left, right) that overlap at the
// corners.
void Frame(float x, float y, float w, float h, Color color) {
    constexpr float t = 2.0f;
    Rect(x, y, w, t, color);
    Rect(x, y + h - t, w, t, color);
    Rect(x, y, t, h, color);
    Rect(x + w - t, y, t, h, color);
}

// Empty text draws nothing. The colour is passed without premultiplying, unlike Quad, and reset to
// white afterwards so later textured draws are not tinted.
void Text(Font& font, const std::string& text, float x, float y, float size, float maxHalfWidth,
          Color color, int align) {
    if (text.empty()) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glColor4f(color.r, color.g, color.b, color.a);
    font.DrawString(text, align, x, y, size, maxHalfWidth);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

// Fits the shown part of the picture into the w-by-h box centred on (cx, cy), keeping its aspect
// ratio.
void Picture(PictureCache& cache, const char* name, float cx, float cy, float w, float h,
             PictureFrame frame) {
    CachedPicture* picture = LoadPicture(cache, name);
    if (picture == nullptr) {
        return;
    }
    Texture2D* texture = picture->texture.get();
    const Size2D size = texture->contentSize();
    const float imageW = static_cast<float>(size.width);
    const float imageH = static_cast<float>(size.height);
    // A sheet holds more than one picture: the frame names the one shown,
    // kept inside the image.
    float x0 = picture->x0, y0 = picture->y0, x1 = picture->x1, y1 = picture->y1;
    if (!frame.Empty() && imageW > 0.0f && imageH > 0.0f) {
        x0 = std::clamp(static_cast<float>(frame.x) / imageW, 0.0f, 1.0f);
        y0 = std::clamp(static_cast<float>(frame.y) / imageH, 0.0f, 1.0f);
        x1 = std::clamp(static_cast<float>(frame.x + frame.w) / imageW, 0.0f, 1.0f);
        y1 = std::clamp(static_cast<float>(frame.y + frame.h) / imageH, 0.0f, 1.0f);
    }
    // Pixel size of the shown part; a frame clamped entirely outside the image gives zero, and
    // nothing is drawn.
    const float pw = imageW * (x1 - x0);
    const float ph = imageH * (y1 - y0);
    if (pw <= 0.0f || ph <= 0.0f) {
        return;
    }
    // The smaller ratio keeps both sides inside the box: a 200x100 part in a 100x100 box scales by
    // 0.5 to 100x50, centred with 25 units above and below.
    const float scale = std::min(w / pw, h / ph);
    const float dw = pw * scale;
    const float dh = ph * scale;
    const float x = cx - dw * 0.5f;
    const float y = cy - dh * 0.5f;
    const GLfloat v[] = {x, y, x + dw, y, x, y + dh, x + dw, y + dh};
    // Fractions of the image are scaled by the texture's maxS and maxT to get texture coordinates.
    const GLfloat s0 = x0 * texture->maxS(), s1 = x1 * texture->maxS();
    const GLfloat t0 = y0 * texture->maxT(), t1 = y1 * texture->maxT();
    const GLfloat uv[] = {s0, t0, s1, t0, s0, t1, s1, t1};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->name());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// A greedy wrap: whitespace-separated words are added to the current line until the measured line
// with the next word would be wider than width.
std::vector<std::string> WrapLines(Font& font, const std::string& text, float size, float width,
                                   int maxLines) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    std::string line;
    // Size becomes the font's measuring scale by dividing by 38, so size 19 measures at scale 0.5.
    const float scale = size / 38.0f;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word is never split, so a word wider than width still gets a line of its own.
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
    // Lines past maxLines are dropped; maxLines 0 gives no lines at all.
    if (static_cast<int>(lines.size()) > maxLines) {
        lines.resize(static_cast<size_t>(maxLines));
    }
    return lines;
}

}  // namespace overlaydraw
