#pragma once
#include <GLES/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/TextRasterizer.h"

// Content size in pixels; fractional for measured text.
struct Size2D {
    double width;
    double height;
};

// Pixel layouts a Texture2D uploads.
enum class PixelFormat : int32_t { RGBA8 = 1, RGB565 = 2, Alpha8 = 3 };

// One GL texture, power-of-two sized, made from raw pixels, a decoded image or
// a piece of text, remembering how much of it the content covers. Owns its GL
// texture. The initialisers return false, and make no texture, on failure.
struct Texture2D {
    uint32_t _name = 0;
    Size2D _size = {0, 0};
    uint64_t _width = 0;
    uint64_t _height = 0;
    int32_t _format = 0;
    float _maxS = 0;
    float _maxT = 0;

    Texture2D() = default;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    ~Texture2D();

    // Uploads width x height pixels of `format` (1..3) as they are; the
    // previously bound texture stays bound.
    bool initWithData(const void* data, int format, unsigned width, unsigned height,
                      Size2D contentSize);
    // White coverage of the text in an Alpha8 texture, set in fontName at
    // fontSize inside a box of `dimensions`, top-aligned.
    bool initWithString(const char* text, size_t length, Size2D dimensions, TextAlignment alignment,
                        const char* fontName, double fontSize);
    // At most 1024 pixels a side: larger images are halved until they fit.
    // RGBA8 when any pixel is not opaque, else RGB565. `source` names the
    // image's file in the log.
    bool initWithImage(const DecodedImage* image, const char* source = nullptr);

    // Vertex and texture-coordinate arrays and 2D texturing enabled by the caller.
    void drawAtPoint(float x, float y) const;
    void drawInRect(float x, float y, float width, float height) const;

    uint32_t name() const { return _name; }
    Size2D contentSize() const { return _size; }
    int32_t pixelFormat() const { return _format; }
    uint64_t pixelsWide() const { return _width; }
    uint64_t pixelsHigh() const { return _height; }
    float maxS() const { return _maxS; }
    float maxT() const { return _maxT; }
    std::string description() const;

    // 0 and powers of two stay; anything else becomes the next power of two.
    static unsigned RoundUpToPowerOfTwo(unsigned d);

private:
    void DrawQuad(float x0, float y0, float x1, float y1) const;
};
