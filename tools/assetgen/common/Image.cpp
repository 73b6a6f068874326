/*
 * A software rasteriser that keeps four premultiplied floats per pixel. Shapes are signed distance
 * functions (negative inside) that FillSdf turns into antialiased coverage. Paints map a pixel
 * centre to a colour. Every drawing write goes through Set or Blend, which honour the clip
 * rectangle and clamp channels to 0..1, while Get divides the premultiplication back out. The file
 * also crops, resamples, blurs shadows and converts to and from 8-bit straight-alpha PNG through
 * stb_image. It provides a small seeded generator as well, plus value and fractal noise.
 */
#include "tools/assetgen/common/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Scales and clamps only the colour channels and keeps alpha: f 1.2 on 0.9 gives 1.0.
Color Shade(Color c, float f) {
    return {Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a};
}

// Blends towards white of the same alpha, so lightening never changes opacity.
Color Lighten(Color c, float t) {
    return Mix(c, WithAlpha(kWhite, c.a), t);
}

Paint Solid(Color c) {
    return [c](float, float) { return c; };
}

// Projects the point onto the segment and clamps, so t is 0 at the start, 1 at the end and
// constant beyond. The floor on len2 makes a zero-length gradient return c0 everywhere instead of
// dividing by zero.
Paint LinearGradient(float x0, float y0, Color c0, float x1, float y1, Color c1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=](float x, float y) {
        const float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / len2);
        return Mix(c0, c1, t);
    };
}

Paint VerticalGradient(float y0, Color top, float y1, Color bottom) {
    return LinearGradient(0, y0, top, 0, y1, bottom);
}

// The inner colour is at the centre and the outer colour at distance r and beyond; r is floored so
// that r 0 does not divide by zero.
Paint RadialGradient(float cx, float cy, float r, Color inner, Color outer) {
    return [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return Mix(inner, outer, Clamp01(d / std::max(r, 1e-6f)));
    };
}

// An exact signed distance, negative inside the circle.
Sdf CircleSdf(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// With k the normalised radius and f = k - 1, the gradient of f has length g / k, so f divided by
// it is (k - 1) k / g. At the centre g is 0, and the result is -min(rx, ry), the distance to the
// nearest edge.
Sdf EllipseSdf(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        const float k = std::sqrt(nx * nx + ny * ny);
        // First-order distance: value over gradient length.
        const float gx = nx / rx, gy = ny / ry;
        const float g = std::sqrt(gx * gx + gy * gy);
        if (g < 1e-6f) {
            return -std::min(rx, ry);
        }
        return (k - 1.0f) * k / g;
    };
}

// The radius is capped at the smaller half side: width 10, height 4 and radius 5 give r 2 with
// fully round ends. q folds the point into one quadrant relative to the inner box. Outside points
// use the length of q's positive part, inside points the largest negative component.
Sdf RoundedRectSdf(float x, float y, float w, float h, float radius) {
    const float hw = w * 0.5f, hh = h * 0.5f;
    const float cx = x + hw, cy = y + hh;
    const float r = std::min(radius, std::min(hw, hh));
    return [=](float px, float py) {
        const float qx = std::fabs(px - cx) - (hw - r);
        const float qy = std::fabs(py - cy) - (hh - r);
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// t is clamped so that the ends round off, and a zero-length segment becomes a circle around (x0,
// y0).
Sdf CapsuleSdf(float x0, float y0, float x1, float y1, float halfThickness) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        const float len2 = dx * dx + dy * dy;
        float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
        t = Clamp01(t);
        return std::hypot(x - (x0 + dx * t), y - (y0 + dy * t)) - halfThickness;
    };
}

// A band 2 × halfThickness wide centred on the circle line of radius r.
Sdf RingSdf(float cx, float cy, float r, float halfThickness) {
    return
        [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfThickness; };
}

// Takes flat x,y pairs, and fewer than three vertices give a large positive value, so nothing is
// filled. The distance is the minimum over all edges, and the sign comes from an even-odd crossing
// count.
Sdf PolygonSdf(std::vector<float> xy) {
    return [p = std::move(xy)](float x, float y) {
        const size_t n = p.size() / 2;
        if (n < 3) {
            return 1e9f;
        }
        float best = 1e30f;
        bool inside = false;
        // j trails i, so the edges walked are (n-1, 0), (0, 1), and so on.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
            const float ex = xj - xi, ey = yj - yi;
            const float l2 = ex * ex + ey * ey;
            float t = l2 > 0 ? ((x - xi) * ex + (y - yi) * ey) / l2 : 0;
            t = Clamp01(t);
            const float ddx = x - (xi + ex * t), ddy = y - (yi + ey * t);
            best = std::min(best, ddx * ddx + ddy * ddy);
            // Counts crossings of a ray towards +x. The first test implies yi differs from yj, so
            // the division is never by zero.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) {
                inside = !inside;
            }
        }
        const float d = std::sqrt(best);
        return inside ? -d : d;
    };
}

// Min keeps either shape, max with -b keeps a outside b, and max keeps only the overlap. Each
// lambda captures its inputs by value.
Sdf Union(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Subtract(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf Intersect(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Moves the surface outward by `by`, and a negative value shrinks it.
Sdf Inflate(Sdf a, float by) {
    return [a, by](float x, float y) { return a(x, y) - by; };
}

// Negative sizes become 0, and the buffer starts zeroed.
Image::Image(int width, int height, Color fill) : w_(std::max(width, 0)), h_(std::max(height, 0)) {
    px_.assign(static_cast<size_t>(w_) * h_ * 4, 0.0f);
    // The clip must be reset before Clear, because Clear writes through Set and skips anything
    // outside the clip.
    ClearClip();
    Clear(fill);
}

// Out-of-range or fully transparent pixels read as kClear; any other pixel has its channels
// divided by alpha to give straight colour.
Color Image::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) {
        return kClear;
    }
    const float* p = Raw(x, y);
    if (p[3] <= 0) {
        return kClear;
    }
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Clamps the colour and stores it premultiplied, so (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
// Pixels outside the clip are ignored.
void Image::Set(int x, int y, Color c) {
    if (x < cx0_ || y < cy0_ || x >= cx1_ || y >= cy1_) {
        return;
    }
    float* p = Raw(x, y);
    const float a = Clamp01(c.a);
    p[0] = Clamp01(c.r) * a;
    p[1] = Clamp01(c.g) * a;
    p[2] = Clamp01(c.b) * a;
    p[3] = a;
}

// Source-over in premultiplied form, where coverage scales the source alpha. For example, half
// coverage of opaque red over opaque blue gives (0.5, 0, 0.5, 1).
void Image::Blend(int x, int y, Color c, float coverage) {
    if (x < cx0_ || y < cy0_ || x >= cx1_ || y >= cy1_) {
        return;
    }
    const float a = Clamp01(c.a) * Clamp01(coverage);
    if (a <= 0) {
        return;
    }
    float* p = Raw(x, y);
    const float k = 1.0f - a;
    p[0] = Clamp01(c.r) * a + p[0] * k;
    p[1] = Clamp01(c.g) * a + p[1] * k;
    p[2] = Clamp01(c.b) * a + p[2] * k;
    p[3] = a + p[3] * k;
}

// The far corner is clamped to at least the near one, so an inverted or off-image rectangle gives
// an empty clip rather than a negative one.
void Image::SetClip(int x, int y, int w, int h) {
    cx0_ = std::clamp(x, 0, w_);
    cy0_ = std::clamp(y, 0, h_);
    cx1_ = std::clamp(x + w, cx0_, w_);
    cy1_ = std::clamp(y + h, cy0_, h_);
}

void Image::ClearClip() {
    cx0_ = cy0_ = 0;
    cx1_ = w_;
    cy1_ = h_;
}

void Image::Clear(Color c) {
    ClearRect(0, 0, w_, h_, c);
}

// Overwrites rather than blends, and cells outside the clip or image are dropped by Set.
void Image::ClearRect(int x, int y, int w, int h, Color c) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            Set(i, j, c);
        }
    }
}

// Samples the SDF at pixel centres over the box grown by one pixel and cut to the clip. Coverage
// 0.5 - d is 1 half a pixel inside, 0.5 on the edge and 0 half a pixel outside. Anything outside
// the given box is never drawn.
void Image::FillSdf(const Sdf& sdf, const Paint& paint, float bx, float by, float bw, float bh) {
    const int x0 = std::max(cx0_, static_cast<int>(std::floor(bx - 1)));
    const int y0 = std::max(cy0_, static_cast<int>(std::floor(by - 1)));
    const int x1 = std::min(cx1_, static_cast<int>(std::ceil(bx + bw + 1)));
    const int y1 = std::min(cy1_, static_cast<int>(std::ceil(by + bh + 1)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = sdf(px, py);
            const float cov = Clamp01(0.5f - d);
            if (cov > 0) {
                Blend(x, y, paint(px, py), cov);
            }
        }
    }
}

void Image::FillRect(float x, float y, float w, float h, Color c) {
    FillRect(x, y, w, h, Solid(c));
}

void Image::FillRect(float x, float y, float w, float h, const Paint& paint) {
    // Exact area coverage per pixel, so fractional edges stay soft and whole
    // edges stay crisp.
    const int x0 = std::max(cx0_, static_cast<int>(std::floor(x)));
    const int y0 = std::max(cy0_, static_cast<int>(std::floor(y)));
    const int x1 = std::min(cx1_, static_cast<int>(std::ceil(x + w)));
    const int y1 = std::min(cy1_, static_cast<int>(std::ceil(y + h)));
    for (int j = y0; j < y1; ++j) {
        // Row coverage is the overlap of [j, j+1) with [y, y+h): y 2.25 with height 1.5 gives 0.75
        // for both row 2 and row 3.
        const float cy = std::min<float>(j + 1, y + h) - std::max<float>(j, y);
        for (int i = x0; i < x1; ++i) {
            const float cx = std::min<float>(i + 1, x + w) - std::max<float>(i, x);
            const float cov = Clamp01(cx) * Clamp01(cy);
            if (cov > 0) {
                Blend(i, j, paint(i + 0.5f, j + 0.5f), cov);
            }
        }
    }
}

void Image::FillRoundedRect(float x, float y, float w, float h, float radius, Color c) {
    FillRoundedRect(x, y, w, h, radius, Solid(c));
}

void Image::FillRoundedRect(float x, float y, float w, float h, float radius, const Paint& paint) {
    FillSdf(RoundedRectSdf(x, y, w, h, radius), paint, x, y, w, h);
}

// The outline is the outer shape minus one inset by the thickness, and the inner radius shrinks by
// the same amount so the stroke keeps its width around the corners.
void Image::StrokeRoundedRect(float x, float y, float w, float h, float radius, float thickness,
                              Color c) {
    Sdf outer = RoundedRectSdf(x, y, w, h, radius);
    Sdf inner = RoundedRectSdf(x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness,
                               std::max(0.0f, radius - thickness));
    FillSdf(Subtract(outer, inner), Solid(c), x, y, w, h);
}

void Image::FillCircle(float cx, float cy, float r, Color c) {
    FillCircle(cx, cy, r, Solid(c));
}

void Image::FillCircle(float cx, float cy, float r, const Paint& paint) {
    FillSdf(CircleSdf(cx, cy, r), paint, cx - r, cy - r, 2 * r, 2 * r);
}

void Image::FillEllipse(float cx, float cy, float rx, float ry, Color c) {
    FillSdf(EllipseSdf(cx, cy, rx, ry), Solid(c), cx - rx, cy - ry, 2 * rx, 2 * ry);
}

// The ring is centred on r, so the stroke lies half inside and half outside the circle. The bounds
// extend by the full thickness.
void Image::StrokeCircle(float cx, float cy, float r, float thickness, Color c) {
    const float o = r + thickness;
    FillSdf(RingSdf(cx, cy, r, thickness * 0.5f), Solid(c), cx - o, cy - o, 2 * o, 2 * o);
}

// The bounds cover both endpoints plus half the thickness on every side, so the round caps fit.
void Image::DrawLine(float x0, float y0, float x1, float y1, float thickness, Color c) {
    const float h = thickness * 0.5f;
    FillSdf(CapsuleSdf(x0, y0, x1, y1, h), Solid(c), std::min(x0, x1) - h, std::min(y0, y1) - h,
            std::fabs(x1 - x0) + thickness, std::fabs(y1 - y0) + thickness);
}

void Image::FillPolygon(const std::vector<float>& xy, Color c) {
    FillPolygon(xy, Solid(c));
}

// Fewer than three points draw nothing, and the bounds are the vertices' bounding box.
void Image::FillPolygon(const std::vector<float>& xy, const Paint& paint) {
    if (xy.size() < 6) {
        return;
    }
    float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        minx = std::min(minx, xy[i]);
        maxx = std::max(maxx, xy[i]);
        miny = std::min(miny, xy[i + 1]);
        maxy = std::max(maxy, xy[i + 1]);
    }
    FillSdf(PolygonSdf(xy), paint, minx, miny, maxx - minx, maxy - miny);
}

// Visits each source pixel whose destination (dx + x, dy + y) lies inside this image's clip and
// passes both raw premultiplied pointers to put.
template <typename Put>
void Image::EachPlaced(const Image& src, int dx, int dy, Put put) {
    for (int y = 0; y < src.h_; ++y) {
        const int ty = dy + y;
        if (ty < cy0_ || ty >= cy1_) {
            continue;
        }
        for (int x = 0; x < src.w_; ++x) {
            const int tx = dx + x;
            if (tx < cx0_ || tx >= cx1_) {
                continue;
            }
            put(src.Raw(x, y), Raw(tx, ty));
        }
    }
}

// Opacity scales all four premultiplied source channels, and source pixels that end up fully
// transparent are skipped.
void Image::Blit(const Image& src, int dx, int dy, float opacity) {
    EachPlaced(src, dx, dy, [opacity](const float* s, float* p) {
        const float a = s[3] * opacity;
        if (a <= 0) {
            return;
        }
        const float k = 1.0f - a;
        p[0] = s[0] * opacity + p[0] * k;
        p[1] = s[1] * opacity + p[1] * k;
        p[2] = s[2] * opacity + p[2] * k;
        p[3] = a + p[3] * k;
    });
}

// Replaces destination pixels outright, alpha included, within the clip.
void Image::Copy(const Image& src, int dx, int dy) {
    EachPlaced(src, dx, dy, [](const float* s, float* p) { std::copy(s, s + 4, p); });
}

// Parts of the crop that fall outside the source stay transparent zero.
Image Image::Crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_) {
                std::copy(Raw(sx, sy), Raw(sx, sy) + 4, out.Raw(i, j));
            }
        }
    }
    return out;
}

// Shrinking on either axis uses an area-weighted box filter, while enlarging on both uses
// interpolation. Working on premultiplied values stops transparent pixels from bleeding their
// colour into neighbours.
Image Image::Resized(int w, int h) const {
    Image out(w, h);
    if (empty() || w <= 0 || h <= 0) {
        return out;
    }
    const double sx = static_cast<double>(w_) / w, sy = static_cast<double>(h_) / h;
    for (int j = 0; j < h; ++j) {
        const double y0 = j * sy, y1 = (j + 1) * sy;
        for (int i = 0; i < w; ++i) {
            const double x0 = i * sx, x1 = (i + 1) * sx;
            double acc[4] = {0, 0, 0, 0};
            double area = 0;
            // Taken when the output is not larger on both axes.
            if (sx >= 1.0 || sy >= 1.0) {
                // Box filter: each source pixel weighted by its overlap.
                for (int yy = static_cast<int>(y0); yy < static_cast<int>(std::ceil(y1)) && yy < h_;
                     ++yy) {
                    const double wy = std::min<double>(yy + 1, y1) - std::max<double>(yy, y0);
                    if (wy <= 0)
                        continue;
                    for (int xx = static_cast<int>(x0);
                         xx < static_cast<int>(std::ceil(x1)) && xx < w_; ++xx) {
                        const double wx = std::min<double>(xx + 1, x1) - std::max<double>(xx, x0);
                        if (wx <= 0)
                            continue;
                        const float* s = Raw(xx, yy);
                        const double wgt = wx * wy;
                        for (int c = 0; c < 4; ++c)
                            acc[c] += s[c] * wgt;
                        area += wgt;
                    }
                }
            }
            // Reached when the box path was skipped, with both axes enlarging.
            if (area <= 0) {
                // Enlarging: bilinear on premultiplied values.
                const double fx = std::clamp((i + 0.5) * sx - 0.5, 0.0, w_ - 1.0);
                const double fy = std::clamp((j + 0.5) * sy - 0.5, 0.0, h_ - 1.0);
                const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                const int ix1 = std::min(ix + 1, w_ - 1), iy1 = std::min(iy + 1, h_ - 1);
                const double tx = fx - ix, ty = fy - iy;
                for (int c = 0; c < 4; ++c) {
                    const double a = Raw(ix, iy)[c] * (1 - tx) + Raw(ix1, iy)[c] * tx;
                    const double b = Raw(ix, iy1)[c] * (1 - tx) + Raw(ix1, iy1)[c] * tx;
                    acc[c] = a * (1 - ty) + b * ty;
                }
                area = 1;
            }
            float* d = out.Raw(i, j);
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<float>(acc[c] / area);
        }
    }
    return out;
}

// Blurs only the alpha channel with three passes of a separable box filter, then paints tint with
// that alpha, so the source colour plays no part. Samples beyond the image count as 0, which makes
// the edges fade.
Image Image::ShadowOf(float radius, Color tint) const {
    Image out(w_, h_);
    std::vector<float> a(static_cast<size_t>(w_) * h_), tmp(a.size());
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            a[static_cast<size_t>(y) * w_ + x] = Raw(x, y)[3];
    // Radius 7 gives r 3, a 7-wide box per pass.
    const int r = std::max(1, static_cast<int>(radius / 2));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) {
                    const int xx = std::clamp(x + k, 0, w_ - 1);
                    // Taps outside the image add 0 while the divisor stays 2r + 1.
                    s += (x + k < 0 || x + k >= w_) ? 0 : a[static_cast<size_t>(y) * w_ + xx];
                }
                tmp[static_cast<size_t>(y) * w_ + x] = s / (2 * r + 1);
            }
        }
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) {
                    const int yy = y + k;
                    s += (yy < 0 || yy >= h_) ? 0 : tmp[static_cast<size_t>(yy) * w_ + x];
                }
                a[static_cast<size_t>(y) * w_ + x] = s / (2 * r + 1);
            }
        }
    }
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            out.Set(x, y, WithAlpha(tint, tint.a * a[static_cast<size_t>(y) * w_ + x]));
    return out;
}

// Multiplies the stored premultiplied colour channels directly, leaving alpha alone and ignoring
// the clip.
void Image::Tint(Color c) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] *= c.r;
        px_[i + 1] *= c.g;
        px_[i + 2] *= c.b;
    }
}

// Alpha is rounded first, and colour is divided back out only when the rounded alpha is non-zero,
// so nearly transparent pixels are written black. Empty images fail without writing anything.
bool WritePng(const std::string& path, const Image& image) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) {
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float* p = image.Raw(x, y);
            unsigned char* o = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            const float a = Clamp01(p[3]);
            const int ia = static_cast<int>(std::lround(a * 255.0f));
            o[3] = static_cast<unsigned char>(ia);
            for (int c = 0; c < 3; ++c) {
                const float v = ia > 0 ? Clamp01(p[c] / a) : 0.0f;
                o[c] = static_cast<unsigned char>(std::lround(v * 255.0f));
            }
        }
    }
    return stbi_write_png(path.c_str(), w, h, 4, bytes.data(), w * 4) != 0;
}

// Asks stb for four channels whatever the file holds. A failed load returns a default Image, and
// each pixel goes through Set, which premultiplies it.
Image ReadImage(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        return Image();
    }
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* s = &data[(static_cast<size_t>(y) * w + x) * 4];
            out.Set(x, y, {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f});
        }
    }
    stbi_image_free(data);
    return out;
}

// Shifts and xors the 64-bit state in place, then returns it multiplied by a constant; the
// multiply changes only the output, not the stored state.
uint64_t Rng::Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
}

// The top 24 bits scaled by 2^-24 give values in [0, 1) on a grid a float holds exactly.
float Rng::Uniform() {
    return static_cast<float>((Next() >> 40) * (1.0 / 16777216.0));
}

float Rng::Range(float lo, float hi) {
    return lo + (hi - lo) * Uniform();
}

// The span is computed in 64 bits, so lo -5 and hi 5 give 11 values, and equal bounds return lo.
int Rng::Int(int lo, int hiInclusive) {
    const uint64_t span = static_cast<uint64_t>(hiInclusive - lo) + 1;
    return lo + static_cast<int>(Next() % span);
}

namespace {

// Mixes the lattice point and seed into 24 bits, then scales them to [0, 1].
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

}  // namespace

// Interpolates the four hashed corners bilinearly with smoothstep weights 3t² - 2t³, so the result
// is continuous with zero slope at cell edges. For example, t 0.5 stays 0.5 and t 0.25 becomes
// 0.15625.
float ValueNoise(float x, float y, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Sums octaves at doubling frequency and halving amplitude, each with its own seed offset, then
// divides by the total amplitude to stay within 0..1. Zero or negative octave counts return 0.
float FractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0, f = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x * f, y * f, seed + o * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        f *= 2;
    }
    return norm > 0 ? sum / norm : 0;
}

}  // namespace gen
