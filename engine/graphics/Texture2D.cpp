/*
 * Makes GL textures from raw pixels, rasterised text and decoded images, and draws them as quads.
 * initWithImage and initWithString both build a buffer with power-of-two sides and pass it to
 * initWithData. initWithData uploads it and records how much of the texture the content fills
 * (_maxS, _maxT), and the draw methods use those shares so only the content shows. Each successful
 * init replaces any texture the object held, and the destructor deletes the last one.
 */
#include "engine/graphics/Texture2D.h"

#include <cstdio>
#include <vector>

#include "engine/system/Log.h"

namespace {

// Larger text boxes are a caller's mistake, not something to allocate for.
constexpr unsigned kMaxStringSide = 4096;
// An image whose power-of-two side would exceed this is halved until it fits.
constexpr unsigned kMaxImageSide = 1024;

unsigned TruncatedSide(double d) {
    // Zero and negative sizes give 0, and so does NaN, because !(d > 0) is true for it.
    if (!(d > 0)) {
        return 0;
    }
    // Sizes too big for unsigned are held at 2^31, which the size check that follows then rejects.
    if (d >= 1u << 31) {
        return 1u << 31;
    }
    return static_cast<unsigned>(d);
}

}  // namespace

unsigned Texture2D::RoundUpToPowerOfTwo(unsigned d) {
    // 0, 1 and powers of two come back as they are; 300 goes to 512.
    if (d <= 1 || (d & (d - 1)) == 0) {
        return d;
    }
    // Above 2^31 no power of two fits in unsigned, so 0 signals failure.
    if (d > 1u << 31) {
        return 0;
    }
    unsigned p = 1;
    while (p < d) {
        p <<= 1;
    }
    return p;
}

Texture2D::~Texture2D() {
    if (_name != 0) {
        glDeleteTextures(1, &_name);
    }
}

bool Texture2D::initWithData(const void* data, int format, unsigned width, unsigned height,
                             Size2D contentSize) {
    GLenum glFormat;
    GLenum glType;
    switch (static_cast<PixelFormat>(format)) {
        case PixelFormat::RGBA8:
            glFormat = GL_RGBA;
            glType = GL_UNSIGNED_BYTE;
            break;
        case PixelFormat::RGB565:
            glFormat = GL_RGB;
            glType = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case PixelFormat::Alpha8:
            glFormat = GL_ALPHA;
            glType = GL_UNSIGNED_BYTE;
            break;
        default:
            sys::Log("Invalid pixel format");
            return false;
    }
    // Only after the format is known, so a bad format leaves the old texture in place.
    if (_name != 0) {
        glDeleteTextures(1, &_name);
        _name = 0;
    }
    // The previous binding is put back at the end, so an upload does not disturb what a caller had
    // bound.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &_name);
    glBindTexture(GL_TEXTURE_2D, _name);
    // Without mipmaps, the default minifying filter would leave the texture incomplete; linear
    // avoids that.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Rows of 1- and 2-byte pixels need not be 4-byte aligned.
    GLint unpack = 4;
    // The old alignment is read here and restored after the upload.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, glFormat, glType, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

    // _size keeps the unrounded content size; content 300 wide in a 512 texture gives _maxS ≈
    // 0.586.
    _size = contentSize;
    _width = width;
    _height = height;
    _format = format;
    // An empty texture has no content window rather than a division by zero.
    _maxS = width == 0 ? 0.0f : static_cast<float>(contentSize.width / width);
    _maxT = height == 0 ? 0.0f : static_cast<float>(contentSize.height / height);
    return true;
}

bool Texture2D::initWithString(const char* text, size_t length, Size2D dimensions,
                               TextAlignment alignment, const char* fontName, double fontSize) {
    // A 300 × 40.5 box becomes a 512 × 64 buffer, and the text is laid out in the unrounded box at
    // its top left.
    const unsigned w = RoundUpToPowerOfTwo(TruncatedSide(dimensions.width));
    const unsigned h = RoundUpToPowerOfTwo(TruncatedSide(dimensions.height));
    if (w == 0 || h == 0) {
        return false;  // nothing measured, nothing to show
    }
    if (w > kMaxStringSide || h > kMaxStringSide) {
        sys::Log("Texture2D: text box %.0f x %.0f is too large", dimensions.width,
                 dimensions.height);
        return false;
    }
    // One zeroed coverage byte per texel, uploaded as an alpha-only texture.
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h, 0);
    RasterizeText(text, length, fontName, fontSize, alignment, dimensions.width, dimensions.height,
                  coverage.data(), static_cast<int>(w), static_cast<int>(h));
    return initWithData(coverage.data(), static_cast<int>(PixelFormat::Alpha8), w, h, dimensions);
}

bool Texture2D::initWithImage(const DecodedImage* image, const char* source) {
    // Rejects a missing image or a non-positive size before any pixel is read; source, when given,
    // is appended to the log line.
    if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0) {
        sys::Log("Image is Null%s%s", source ? " " : "", source ? source : "");
        return false;
    }
    const int sw = image->width;
    const int sh = image->height;
    const uint8_t* src = image->pixels;

    // The decoder does not say whether the file had alpha; any see-through pixel does.
    bool hasAlpha = false;
    // Reads every fourth byte, the alpha of each RGBA pixel, and stops at the first that is not
    // 255.
    for (size_t i = 3; i < static_cast<size_t>(sw) * sh * 4 && !hasAlpha; i += 4) {
        hasAlpha = src[i] != 255;
    }
    // Fully opaque images go up as 16-bit RGB565, half the bytes of RGBA; the others keep full
    // RGBA.
    const PixelFormat format = hasAlpha ? PixelFormat::RGBA8 : PixelFormat::RGB565;

    unsigned w = RoundUpToPowerOfTwo(static_cast<unsigned>(sw));
    unsigned h = RoundUpToPowerOfTwo(static_cast<unsigned>(sh));
    Size2D content = {static_cast<double>(sw), static_cast<double>(sh)};
    int shift = 0;
    // Halves both sides together: a 2048 × 1536 image rounds to 2048 × 2048, then halves once to
    // 1024 × 1024 with content 1024 × 768 and shift 1.
    while (w > kMaxImageSide || h > kMaxImageSide) {
        w /= 2;
        h /= 2;
        content.width /= 2;
        content.height /= 2;
        ++shift;
    }

    // Each texel of the content averages a (2^shift)-square block of the image;
    // the content sits against the top-left of the texture, the rest is clear.
    const int block = 1 << shift;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    // Content texels are rounded up, so a partial block at the right or bottom edge is kept; there
    // n counts only the pixels that exist.
    const int cw = (sw + block - 1) / block;
    const int ch = (sh + block - 1) / block;
    for (int y = 0; y < ch && y < static_cast<int>(h); ++y) {
        for (int x = 0; x < cw && x < static_cast<int>(w); ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned n = 0;
            for (int by = y * block; by < (y + 1) * block && by < sh; ++by) {
                for (int bx = x * block; bx < (x + 1) * block && bx < sw; ++bx) {
                    const uint8_t* p = src + (static_cast<size_t>(by) * sw + bx) * 4;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                    ++n;
                }
            }
            uint8_t* d = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Rounded to nearest: (sum + n/2) / n.
                d[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
            }
        }
    }

    if (format == PixelFormat::RGB565) {
        std::vector<uint16_t> packed(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < packed.size(); ++i) {
            const uint8_t* p = rgba.data() + i * 4;
            // Keeps the top 5, 6 and 5 bits of red, green and blue: (255, 128, 0) packs to 31 <<
            // 11 | 32 << 5.
            packed[i] =
                static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        }
        return initWithData(packed.data(), static_cast<int>(format), w, h, content);
    }
    return initWithData(rgba.data(), static_cast<int>(format), w, h, content);
}

void Texture2D::DrawQuad(float x0, float y0, float x1, float y1) const {
    // Vertex (x0, y0) takes t = _maxT, the last content row, and y1 takes t = 0, the first row, so
    // the image stands upright when y grows upward.
    const GLfloat vertices[] = {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
    const GLfloat coordinates[] = {0, _maxT, _maxS, _maxT, 0, 0, _maxS, 0};
    // Binds its own texture but enables neither the vertex nor the texture-coordinate array: the
    // caller must have both on.
    glBindTexture(GL_TEXTURE_2D, _name);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2D::drawAtPoint(float x, float y) const {
    // _width × _maxS is the content width, so text 300 wide in a 512 texture is drawn 300 units
    // wide, centred on x.
    const float halfW = static_cast<float>(_width) * _maxS / 2;
    const float halfH = static_cast<float>(_height) * _maxT / 2;
    DrawQuad(x - halfW, y - halfH, x + halfW, y + halfH);
}

// Stretches the content to the given rectangle, whatever its own size.
void Texture2D::drawInRect(float x, float y, float width, float height) const {
    DrawQuad(x, y, x + width, y + height);
}

std::string Texture2D::description() const {
    char text[160];
    // Address, GL name, texture size and content shares, for logging.
    std::snprintf(text, sizeof text,
                  "<Texture2D = %08lX | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, "
                  "%.2f)>",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                  static_cast<int>(_name), static_cast<int>(_width), static_cast<int>(_height),
                  _maxS, _maxT);
    return text;
}
