#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A small raster library for the asset generator: RGBA images in linear float
// with premultiplied alpha, anti-aliased shapes, gradients, blits and PNG
// input/output. Everything is deterministic (no clocks, no global random).
namespace gen {

// A colour with straight (not premultiplied) alpha, components 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
Color Mix(Color a, Color b, float t);  // a at t = 0, b at t = 1
Color Shade(Color c, float factor);    // multiplies rgb (factor > 1 lightens)
Color Lighten(Color c, float t);       // towards white by t
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

// Paint: colour at a point (pixel centres are at x + 0.5, y + 0.5).
using Paint = std::function<Color(float x, float y)>;
Paint Solid(Color c);
// Linear gradient from c0 at (x0, y0) to c1 at (x1, y1), clamped outside.
Paint LinearGradient(float x0, float y0, Color c0, float x1, float y1, Color c1);
// Vertical gradient from top colour at y0 to bottom colour at y1.
Paint VerticalGradient(float y0, Color top, float y1, Color bottom);
// Radial gradient: inner colour at the centre, outer at radius r.
Paint RadialGradient(float cx, float cy, float r, Color inner, Color outer);

// Signed distance to a shape's edge in pixels: negative inside.
using Sdf = std::function<float(float x, float y)>;
Sdf CircleSdf(float cx, float cy, float r);
Sdf EllipseSdf(float cx, float cy, float rx, float ry);  // approximate near the edge
Sdf RoundedRectSdf(float x, float y, float w, float h, float radius);
Sdf CapsuleSdf(float x0, float y0, float x1, float y1, float halfThickness);
Sdf RingSdf(float cx, float cy, float r, float halfThickness);
// Convex or concave simple polygon (even-odd inside test, exact distance).
Sdf PolygonSdf(std::vector<float> xy);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);  // a without b
Sdf Intersect(Sdf a, Sdf b);
Sdf Inflate(Sdf a, float by);  // grows (by > 0) or shrinks the shape

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = kClear);

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }

    // Straight-alpha colour of a pixel; outside the image gives clear.
    Color Get(int x, int y) const;
    // Replaces a pixel (ignored outside the image).
    void Set(int x, int y, Color c);
    // Composites colour c over the pixel with the given coverage (0..1).
    void Blend(int x, int y, Color c, float coverage = 1.0f);
    // Premultiplied components of a pixel, for filters that need them.
    const float* Raw(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    float* Raw(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

    // Limits all drawing to a rectangle (pixel units); ClearClip restores it.
    void SetClip(int x, int y, int w, int h);
    void ClearClip();

    void Clear(Color c);
    // Replaces a rectangle with a colour (no blending).
    void ClearRect(int x, int y, int w, int h, Color c);

    // Anti-aliased shape fill of the area where sdf < 0, limited to the
    // bounding box (bx, by, bw, bh); 4x4 supersampling of the paint is not
    // needed since coverage comes from the distance.
    void FillSdf(const Sdf& sdf, const Paint& paint, float bx, float by, float bw, float bh);
    // Axis-aligned rectangle with fractional edges.
    void FillRect(float x, float y, float w, float h, Color c);
    void FillRect(float x, float y, float w, float h, const Paint& paint);
    void FillRoundedRect(float x, float y, float w, float h, float radius, Color c);
    void FillRoundedRect(float x, float y, float w, float h, float radius, const Paint& paint);
    // Outline of a rounded rectangle, thickness inside the rectangle.
    void StrokeRoundedRect(float x, float y, float w, float h, float radius, float thickness,
                           Color c);
    void FillCircle(float cx, float cy, float r, Color c);
    void FillCircle(float cx, float cy, float r, const Paint& paint);
    void FillEllipse(float cx, float cy, float rx, float ry, Color c);
    void StrokeCircle(float cx, float cy, float r, float thickness, Color c);
    void DrawLine(float x0, float y0, float x1, float y1, float thickness, Color c);
    void FillPolygon(const std::vector<float>& xy, Color c);
    void FillPolygon(const std::vector<float>& xy, const Paint& paint);

    // Composites src over this image with its top-left at (dx, dy), times
    // an opacity.
    void Blit(const Image& src, int dx, int dy, float opacity = 1.0f);
    // Copies src into this image (no blending).
    void Copy(const Image& src, int dx, int dy);
    // A rectangle of this image as a new image.
    Image Crop(int x, int y, int w, int h) const;
    // Area-filtered (box) resample to w x h; exact for any ratio.
    Image Resized(int w, int h) const;
    // Soft shadow helper: the alpha of this image blurred (box, radius r,
    // three passes) and tinted.
    Image ShadowOf(float radius, Color tint) const;
    // Multiplies every pixel's colour (alpha untouched).
    void Tint(Color c);

private:
    // Calls put(source pixel, own pixel) for every pixel of src placed with
    // its top-left at (dx, dy) that falls inside the clip.
    template <typename Put>
    void EachPlaced(const Image& src, int dx, int dy, Put put);

    int w_ = 0, h_ = 0;
    int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;  // clip, exclusive end
    std::vector<float> px_;                      // premultiplied RGBA
};

// Writes 8-bit straight-alpha RGBA PNG. Returns false on failure.
bool WritePng(const std::string& path, const Image& image);
// Reads a PNG (or any format stb_image knows). Empty image on failure.
Image ReadImage(const std::string& path);

// Deterministic pseudo-random numbers (xorshift64*), for textures and sounds.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next();
    float Uniform();                  // 0 <= u < 1
    float Range(float lo, float hi);  // lo <= v < hi
    int Int(int lo, int hiInclusive);

private:
    uint64_t s_;
};

// Smooth value noise in 0..1 at (x, y) with integer lattice, and a few octaves
// of it (fractal), for painted-in texture.
float ValueNoise(float x, float y, uint32_t seed);
float FractalNoise(float x, float y, int octaves, uint32_t seed);

}  // namespace gen
