/*
 * Paints reusable sprite pieces into an Image using the gen primitives: rounded rectangles,
 * polygons, circles, signed-distance fills, gradients and the bold font. Most painters stack
 * shapes back to front, a dark rim or outline first and a lighter inset body over it, so the order
 * of the fill calls decides what shows. The low-level painters take a Box or a centre and size.
 * The AtlasRect painters at the end convert with ToBox and compose the lower ones: CounterPlate
 * builds on Plate and then Coin or GoldBar, and ArrowButton wraps FatArrow.
 */
#include "tools/assetgen/sprites/Painters.h"

#include <algorithm>
#include <cmath>

namespace sprites {

using gen::Mix;
using gen::Rgb;
using gen::Shade;
using gen::Solid;
using gen::WithAlpha;

// Passes the atlas rectangle's integer fields straight to ClearRect, without converting to a Box.
void ClearFrame(Image& img, const AtlasRect& r) {
    img.ClearRect(r.x, r.y, r.w, r.h, gen::kClear);
}

void GlossyButton(Image& img, Box b, float radius, Color base) {
    // Rim, body gradient, then a highlight lens on the upper half.
    img.FillRoundedRect(b.x, b.y, b.w, b.h, radius, Shade(base, 0.45f));
    // The rim width is 5% of the height, but at least one pixel: h = 40 gives 2, and h = 12 gives
    // 0.6, which is raised to 1. The rim shows as the ring between b and in.
    const Box in = b.Inset(std::max(1.0f, b.h * 0.05f));
    // The corner radius shrinks by 1.5, clamped at zero, so the inner corners stay inside the rim.
    // The gradient runs from a lightened base at the top of in to a shaded base at its bottom.
    img.FillRoundedRect(
        in.x, in.y, in.w, in.h, std::max(0.0f, radius - 1.5f),
        gen::VerticalGradient(in.y, gen::Lighten(base, 0.35f), in.b(), Shade(base, 0.7f)));
    // The highlight sits 2 pixels further in on each side and covers the top 45% of the inner
    // height. Its white fades from alpha 0.45 to 0.05 down that band.
    const float hr = std::max(0.0f, radius - 3.0f);
    img.FillRoundedRect(in.x + 2, in.y + 2, in.w - 4, in.h * 0.45f, hr,
                        gen::VerticalGradient(in.y, WithAlpha(gen::kWhite, 0.45f),
                                              in.y + in.h * 0.45f, WithAlpha(gen::kWhite, 0.05f)));
}

// The whole box is filled with the border colour first. The body inset by 1.5 then leaves a
// 1.5-pixel border ring showing.
void Plate(Image& img, Box b, float radius, Color fill, Color border) {
    img.FillRoundedRect(b.x, b.y, b.w, b.h, radius, border);
    const Box in = b.Inset(1.5f);
    img.FillRoundedRect(
        in.x, in.y, in.w, in.h, std::max(0.0f, radius - 1.5f),
        gen::VerticalGradient(in.y, gen::Lighten(fill, 0.12f), in.b(), Shade(fill, 0.8f)));
}

// The lambda returns a seven-vertex polygon as a flat x,y list, shrunk by inset on every side. The
// head starts at 45% of the width, and the shaft spans 30% to 70% of the height.
void FatArrow(Image& img, Box b, int dir, Color fill, Color outline) {
    // Arrow head two thirds of the width, shaft one third, pointing to dir.
    auto pts = [&](float inset) {
        const float x0 = b.x + inset, x1 = b.r() - inset, y0 = b.y + inset, y1 = b.b() - inset;
        const float w = x1 - x0, h = y1 - y0;
        const float headX = x0 + w * 0.45f;
        const float shaftT = y0 + h * 0.3f, shaftB = y0 + h * 0.7f;
        std::vector<float> p = {x0,    shaftT, headX, shaftT, headX, y0,    x1, y0 + h * 0.5f,
                                headX, y1,     headX, shaftB, x0,    shaftB};
        // Any negative dir mirrors each x about the box centre with x' = b.x + b.r() - x. For b.x
        // = 10 and w = 40, x = 10 maps to 50. Zero or positive values point right.
        if (dir < 0) {
            for (size_t i = 0; i < p.size(); i += 2)
                p[i] = b.x + b.r() - p[i];
        }
        return p;
    };
    // The full-size polygon in the outline colour goes under the fill polygon inset by 2.5, which
    // leaves an outline band about 2.5 pixels wide. The fill gradient spans the whole box height.
    img.FillPolygon(pts(0), outline);
    img.FillPolygon(pts(2.5f), gen::VerticalGradient(b.y, gen::Lighten(fill, 0.4f), b.b(), fill));
}

void Chevron(Image& img, Box b, float t, Color c) {
    // The ends are pulled in by 0.6 of the stroke width, so the two strokes of width t meet at the
    // right edge at mid-height.
    const float x0 = b.x + t * 0.6f, x1 = b.r() - t * 0.6f;
    img.DrawLine(x0, b.y + t * 0.6f, x1, b.cy(), t, c);
    img.DrawLine(x1, b.cy(), x0, b.b() - t * 0.6f, t, c);
}

void Coin(Image& img, float cx, float cy, float r, Color base, const char* symbol) {
    // The coin has four layers: a dark disc of radius r, a body at 0.9r with a diagonal gradient
    // from light top-left to shaded bottom-right, and a ring stroke at 0.7r whose width is at
    // least one pixel.
    img.FillCircle(cx, cy, r, Shade(base, 0.55f));
    img.FillCircle(cx, cy, r * 0.9f,
                   gen::LinearGradient(cx - r, cy - r, gen::Lighten(base, 0.45f), cx + r, cy + r,
                                       Shade(base, 0.8f)));
    img.StrokeCircle(cx, cy, r * 0.7f, std::max(1.0f, r * 0.08f), Shade(base, 0.7f));
    // A null or empty symbol skips the lettering. Otherwise a shaded copy goes down-right by 4% of
    // r, with the light copy on top, at a font size of 1.25r.
    if (symbol && *symbol) {
        const float size = r * 1.25f;
        gen::BoldFont().DrawCentered(img, symbol, cx + r * 0.04f, cy + r * 0.04f, size,
                                     Shade(base, 0.5f));
        gen::BoldFont().DrawCentered(img, symbol, cx, cy, size, gen::Lighten(base, 0.7f));
    }
}

void GoldBar(Image& img, float cx, float cy, float w, Color base) {
    // The body is a trapezoid 0.45w tall, with a bottom of width w and a top of 0.64w. For w = 40:
    // h = 18, the bottom runs from cx-20 to cx+20 and the top from cx-12.8 to cx+12.8. A smaller
    // lighter trapezoid forms the top face.
    const float h = w * 0.45f;
    const std::vector<float> body = {cx - w * 0.5f,  cy + h * 0.5f, cx + w * 0.5f,  cy + h * 0.5f,
                                     cx + w * 0.32f, cy - h * 0.5f, cx - w * 0.32f, cy - h * 0.5f};
    img.FillPolygon(body, Shade(base, 0.6f));
    const std::vector<float> top = {cx - w * 0.4f,  cy + h * 0.28f, cx + w * 0.4f,  cy + h * 0.28f,
                                    cx + w * 0.27f, cy - h * 0.36f, cx - w * 0.27f, cy - h * 0.36f};
    img.FillPolygon(
        top, gen::VerticalGradient(cy - h * 0.5f, gen::Lighten(base, 0.55f), cy + h * 0.5f, base));
}

void Shadow(Image& img, const gen::Sdf& sdf, Box bounds, float dx, float dy, float softness,
            float opacity) {
    // Coverage ramps over `softness` pixels across the shifted edge.
    const float s = std::max(softness, 0.5f);
    // Sampling the sdf at (x-dx, y-dy) moves the shape by (dx, dy). The fill region is the bounds
    // moved the same way and grown by s on every side, so the ramp is not cut off.
    img.FillSdf([&](float x, float y) { return sdf(x - dx, y - dy) / s; },
                Solid(WithAlpha(gen::kBlack, opacity)), bounds.x + dx - s, bounds.y + dy - s,
                bounds.w + 2 * s, bounds.h + 2 * s);
}

void OutlinedText(Image& img, const std::string& text, float cx, float cy, float size, Color fill,
                  Color outline, float ow) {
    const gen::Font& f = gen::BoldFont();
    // Twelve outline-coloured copies sit on a circle of radius ow, 30 degrees apart. The fill copy
    // is drawn last, on top of them.
    const int steps = 12;
    for (int i = 0; i < steps; ++i) {
        const float a = 2 * kPi * i / steps;
        f.DrawCentered(img, text, cx + std::cos(a) * ow, cy + std::sin(a) * ow, size, outline);
    }
    f.DrawCentered(img, text, cx, cy, size, fill);
}

void SteeringWheel(Image& img, float cx, float cy, float r, bool detailed) {
    const Color rimDark = Rgb(24, 24, 28);
    const Color rim = Rgb(58, 58, 66);
    // The two RingSdf calls share the centre radius r - t/2. The second argument shrinks from 0.5t
    // to 0.36t, so the gradient band lies inside a dark border.
    const float t = r * 0.16f;  // rim thickness
    // Rim: dark ring with a lighter top face for the painted-in light.
    img.FillSdf(gen::RingSdf(cx, cy, r - t * 0.5f, t * 0.5f), Solid(rimDark), cx - r, cy - r, 2 * r,
                2 * r);
    img.FillSdf(gen::RingSdf(cx, cy, r - t * 0.5f, t * 0.36f),
                gen::VerticalGradient(cy - r, Rgb(110, 110, 120), cy + r, rim), cx - r, cy - r,
                2 * r, 2 * r);
    if (detailed) {
        // Grip stitching and a top marker so the turn shows.
        for (int i = 0; i < 48; ++i) {
            const float a = 2 * kPi * i / 48;
            const float rr = r - t * 0.5f;
            img.FillCircle(cx + std::cos(a) * rr, cy + std::sin(a) * rr, t * 0.06f,
                           WithAlpha(gen::kBlack, 0.5f));
        }
        // The marker is the rim ring intersected with a narrow rectangle 0.9t wide at the top
        // centre. The rectangle reaches 2 pixels above the wheel, and the fill area is limited to
        // a 2t by t+4 box around it.
        img.FillSdf(
            gen::Intersect(gen::RingSdf(cx, cy, r - t * 0.5f, t * 0.5f),
                           gen::RoundedRectSdf(cx - t * 0.45f, cy - r - 2, t * 0.9f, t + 4, 1)),
            Solid(pal::kOrange), cx - t, cy - r - 2, 2 * t, t + 4);
    }
    // Three spokes (left, right, down) and the hub.
    const float sw = r * 0.17f;
    // A single horizontal bar makes both side spokes. It is inset 0.6t at each end and is sw =
    // 0.17r tall.
    img.FillRoundedRect(cx - r + t * 0.6f, cy - sw * 0.5f, 2 * r - t * 1.2f, sw, sw * 0.4f,
                        gen::VerticalGradient(cy - sw, Rgb(96, 96, 106), cy + sw, Rgb(40, 40, 46)));
    // The down spoke tapers from 0.28r wide at the centre to 0.18r, ending 0.6t above the wheel's
    // bottom.
    const std::vector<float> down = {
        cx - r * 0.14f,   cy, cx + r * 0.14f, cy, cx + r * 0.09f, cy + r - t * 0.6f, cx - r * 0.09f,
        cy + r - t * 0.6f};
    img.FillPolygon(down, gen::VerticalGradient(cy, Rgb(80, 80, 90), cy + r, Rgb(36, 36, 42)));
    // The hub is a dark disc with a slightly smaller gradient disc over it. The gradient's centre
    // is offset up-left to place the highlight.
    img.FillCircle(cx, cy, r * 0.3f, Rgb(20, 20, 24));
    img.FillCircle(cx, cy, r * 0.27f,
                   gen::RadialGradient(cx - r * 0.08f, cy - r * 0.1f, r * 0.32f, Rgb(110, 110, 122),
                                       Rgb(44, 44, 52)));
    if (detailed) {
        // Horn emblem.
        img.FillEllipse(cx, cy, r * 0.12f, r * 0.08f, pal::kSteel);
        img.FillEllipse(cx, cy, r * 0.09f, r * 0.055f, Rgb(44, 44, 52));
    }
}

void CarSide(Image& img, float cx, float cy, float len, Color body) {
    // The height is 0.32 of the length, and the sill line yb sits 0.35h below cy. The roof runs at
    // cy - 0.55h between 36% and 68% of the length.
    const float h = len * 0.32f;
    const float x0 = cx - len * 0.5f, x1 = cx + len * 0.5f;
    const float yb = cy + h * 0.35f;  // sill line
    // Body and cabin.
    const std::vector<float> shell = {x0,
                                      yb,
                                      x0 + len * 0.02f,
                                      cy - h * 0.05f,
                                      x0 + len * 0.22f,
                                      cy - h * 0.12f,
                                      x0 + len * 0.36f,
                                      cy - h * 0.55f,
                                      x0 + len * 0.68f,
                                      cy - h * 0.55f,
                                      x0 + len * 0.8f,
                                      cy - h * 0.1f,
                                      x1,
                                      cy,
                                      x1,
                                      yb};
    img.FillPolygon(shell, gen::VerticalGradient(cy - h * 0.55f, gen::Lighten(body, 0.35f), yb,
                                                 Shade(body, 0.6f)));
    const std::vector<float> glass = {x0 + len * 0.27f, cy - h * 0.1f,    x0 + len * 0.38f,
                                      cy - h * 0.46f,   x0 + len * 0.66f, cy - h * 0.46f,
                                      x0 + len * 0.75f, cy - h * 0.1f};
    img.FillPolygon(
        glass, gen::VerticalGradient(cy - h * 0.46f, Rgb(190, 220, 240), cy, Rgb(60, 90, 120)));
    // A body-coloured pillar at 51.5% of the length splits the glass into two windows.
    img.FillRect(x0 + len * 0.515f, cy - h * 0.47f, len * 0.025f, h * 0.4f, Shade(body, 0.6f));
    // Wheels.
    for (float wx : {x0 + len * 0.2f, x0 + len * 0.8f}) {
        img.FillCircle(wx, yb, h * 0.32f, Rgb(20, 20, 22));
        img.FillCircle(wx, yb, h * 0.17f, Rgb(170, 176, 186));
        img.FillCircle(wx, yb, h * 0.06f, Rgb(60, 60, 66));
    }
}

void CarTop(Image& img, float cx, float cy, float len, Color body) {
    // The width is 0.48 of the length. The four 4-pixel wheels straddle the body's side edges and
    // are painted before the body, so the body hides their inner halves. The front pair starts
    // 0.14len from the top and the rear pair 0.3len from the bottom.
    const float w = len * 0.48f;
    img.FillRoundedRect(cx - w * 0.5f - 2, cy - len * 0.5f + len * 0.14f, 4, len * 0.16f, 2,
                        Rgb(20, 20, 22));
    img.FillRoundedRect(cx + w * 0.5f - 2, cy - len * 0.5f + len * 0.14f, 4, len * 0.16f, 2,
                        Rgb(20, 20, 22));
    img.FillRoundedRect(cx - w * 0.5f - 2, cy + len * 0.5f - len * 0.3f, 4, len * 0.16f, 2,
                        Rgb(20, 20, 22));
    img.FillRoundedRect(cx + w * 0.5f - 2, cy + len * 0.5f - len * 0.3f, 4, len * 0.16f, 2,
                        Rgb(20, 20, 22));
    // The gradient's y coordinates are both 0, so it varies only across x: light on the left,
    // shaded on the right.
    img.FillRoundedRect(cx - w * 0.5f, cy - len * 0.5f, w, len, w * 0.35f,
                        gen::LinearGradient(cx - w * 0.5f, 0, gen::Lighten(body, 0.3f),
                                            cx + w * 0.5f, 0, Shade(body, 0.7f)));
    // The front glass spans -0.18len to -0.02len, the roof panel drawn last -0.02len to 0.2len,
    // and the rear glass 0.2len to 0.3len. The three abut rather than overlap.
    img.FillRoundedRect(cx - w * 0.36f, cy - len * 0.18f, w * 0.72f, len * 0.16f, w * 0.12f,
                        Rgb(70, 110, 150));
    img.FillRoundedRect(cx - w * 0.36f, cy + len * 0.2f, w * 0.72f, len * 0.1f, w * 0.1f,
                        Rgb(60, 96, 130));
    img.FillRoundedRect(cx - w * 0.38f, cy - len * 0.02f, w * 0.76f, len * 0.22f, w * 0.1f,
                        Shade(body, 0.85f));
}

void Speaker(Image& img, float cx, float cy, float s, Color c) {
    // The back box spans cx-0.5s to cx-0.22s. The cone starts at cx-0.26s and overlaps it by
    // 0.04s, so no gap shows.
    img.FillRect(cx - s * 0.5f, cy - s * 0.18f, s * 0.28f, s * 0.36f, c);
    const std::vector<float> cone = {cx - s * 0.26f, cy - s * 0.18f, cx + s * 0.12f,
                                     cy - s * 0.5f,  cx + s * 0.12f, cy + s * 0.5f,
                                     cx - s * 0.26f, cy + s * 0.18f};
    img.FillPolygon(cone, c);
}

void Cog(Image& img, float cx, float cy, float r, Color c, Color hole) {
    // A disc of 0.72r is unioned with eight trapezoid teeth, 45 degrees apart, into one sdf and
    // filled once.
    gen::Sdf body = gen::CircleSdf(cx, cy, r * 0.72f);
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * i / 8;
        const float ca = std::cos(a), sa = std::sin(a);
        const float tw = r * 0.2f;
        // Each tooth is built along the direction (ca, sa) with the perpendicular (-sa, ca). Its
        // base at 0.6r is 2tw wide, and its tip at r is 1.5tw wide.
        std::vector<float> tooth = {cx + ca * r * 0.6f - sa * tw,  cy + sa * r * 0.6f + ca * tw,
                                    cx + ca * r - sa * tw * 0.75f, cy + sa * r + ca * tw * 0.75f,
                                    cx + ca * r + sa * tw * 0.75f, cy + sa * r - ca * tw * 0.75f,
                                    cx + ca * r * 0.6f + sa * tw,  cy + sa * r * 0.6f - ca * tw};
        body = gen::Union(body, gen::PolygonSdf(tooth));
    }
    img.FillSdf(body, Solid(c), cx - r, cy - r, 2 * r, 2 * r);
    // The hole is painted in the hole colour, not cleared to transparency.
    img.FillCircle(cx, cy, r * 0.3f, hole);
}

void Star(Image& img, float cx, float cy, float r, Color c) {
    std::vector<float> p;
    for (int i = 0; i < 10; ++i) {
        // The ten vertices are 36 degrees apart, alternating between radius r and 0.45r. They
        // start at -pi/2, which points up when y grows downward.
        const float a = -kPi / 2 + kPi * i / 5;
        const float rr = (i % 2 == 0) ? r : r * 0.45f;
        p.push_back(cx + std::cos(a) * rr);
        p.push_back(cy + std::sin(a) * rr);
    }
    img.FillPolygon(p, c);
}

void Trophy(Image& img, float cx, float cy, float s, Color c) {
    const Color dark = Shade(c, 0.65f);
    // Handles, cup, stem, base.
    img.StrokeCircle(cx - s * 0.3f, cy - s * 0.22f, s * 0.14f, s * 0.06f, dark);
    img.StrokeCircle(cx + s * 0.3f, cy - s * 0.22f, s * 0.14f, s * 0.06f, dark);
    const std::vector<float> cup = {cx - s * 0.34f, cy - s * 0.45f, cx + s * 0.34f, cy - s * 0.45f,
                                    cx + s * 0.24f, cy - s * 0.02f, cx + s * 0.08f, cy + s * 0.08f,
                                    cx - s * 0.08f, cy + s * 0.08f, cx - s * 0.24f, cy - s * 0.02f};
    img.FillPolygon(
        cup, gen::LinearGradient(cx - s * 0.3f, 0, gen::Lighten(c, 0.5f), cx + s * 0.3f, 0, dark));
    img.FillRect(cx - s * 0.05f, cy + s * 0.06f, s * 0.1f, s * 0.2f, dark);
    img.FillRoundedRect(cx - s * 0.22f, cy + s * 0.26f, s * 0.44f, s * 0.14f, s * 0.03f, c);
    img.FillRoundedRect(cx - s * 0.28f, cy + s * 0.38f, s * 0.56f, s * 0.08f, s * 0.02f, dark);
}

void Dot(Image& img, const AtlasRect& r, Color c) {
    // Both discs take their radius from r.w only, so a non-square rect gives a disc as wide as the
    // rect. The rim is 1.2 pixels.
    img.FillCircle(r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, Shade(c, 0.5f));
    img.FillCircle(r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f - 1.2f, c);
}

void RoundIcon(Image& img, const AtlasRect& r, Color base, int kind) {
    const Box b = ToBox(r);
    // The radius comes from the width, minus one pixel of margin.
    const float cx = b.cx(), cy = b.cy(), rad = b.w * 0.5f - 1;
    img.FillCircle(cx, cy, rad, Shade(base, 0.45f));
    img.FillCircle(cx, cy, rad - 1.5f,
                   gen::VerticalGradient(cy - rad, gen::Lighten(base, 0.4f), cy + rad, base));
    const float s = rad * 0.5f;
    // Any kind other than 0 draws the cross. Both marks use strokes 0.22rad wide.
    if (kind == 0) {  // check mark
        img.DrawLine(cx - s, cy, cx - s * 0.2f, cy + s * 0.75f, rad * 0.22f, gen::kWhite);
        img.DrawLine(cx - s * 0.2f, cy + s * 0.75f, cx + s, cy - s * 0.7f, rad * 0.22f,
                     gen::kWhite);
    } else {  // cross
        img.DrawLine(cx - s, cy - s, cx + s, cy + s, rad * 0.22f, gen::kWhite);
        img.DrawLine(cx + s, cy - s, cx - s, cy + s, rad * 0.22f, gen::kWhite);
    }
}

// Tall click buttons of the bottom band: back (home) and race (flag).
void BackButton(Image& img, const AtlasRect& r) {
    const Box b = ToBox(r);
    GlossyButton(img, b.Inset(1), 10, pal::kBlue);
    // The icon centre sits 6 pixels above the middle, and the label centre 10 pixels above the
    // bottom. The sizes are fixed pixels and do not scale with r.
    const float cx = b.cx(), cy = b.cy() - 6;
    img.FillPolygon({cx - 16, cy, cx, cy - 15, cx + 16, cy}, gen::kWhite);
    img.FillRect(cx - 11, cy - 1, 22, 15, gen::kWhite);
    // The door is painted in the button's blue over the white wall.
    img.FillRect(cx - 3, cy + 5, 6, 9, pal::kBlue);
    gen::BoldFont().DrawCentered(img, "MENU", cx, b.b() - 10, 11, gen::kWhite);
}

void RaceButton(Image& img, const AtlasRect& r) {
    const Box b = ToBox(r);
    GlossyButton(img, b.Inset(1), 10, pal::kGreen);
    const float cx = b.cx(), cy = b.cy() - 6;
    // Chequered flag.
    img.FillRect(cx - 13, cy - 14, 2.5f, 30, gen::kWhite);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 5; ++i) {
            const Color c = ((i + j) % 2 == 0) ? gen::kWhite : Rgb(20, 20, 20);
            img.FillRect(cx - 10.5f + i * 5, cy - 14 + j * 5, 5, 5, c);
        }
    }
    gen::BoldFont().DrawCentered(img, "RACE", cx, b.b() - 10, 12, gen::kWhite);
}

void CounterPlate(Image& img, const AtlasRect& r, bool gold) {
    const Box b = ToBox(r);
    // A radius of half the inset height makes both ends fully round. The symbol is then centred in
    // the left end's circle at h/2 + 1 from the left edge.
    Plate(img, b.Inset(1), b.h * 0.5f - 1, Rgb(16, 24, 40), Rgb(110, 130, 160));
    if (gold) {
        // The gold bar sits on a dark disc, is 0.75h wide and is nudged one pixel down.
        img.FillCircle(b.x + b.h * 0.5f + 1, b.cy(), b.h * 0.5f - 3, Rgb(60, 40, 10));
        GoldBar(img, b.x + b.h * 0.5f + 1, b.cy() + 1, b.h * 0.75f, pal::kGold);
    } else {
        Coin(img, b.x + b.h * 0.5f + 1, b.cy(), b.h * 0.5f - 3, pal::kYellow, "C");
    }
}

void ArrowButton(Image& img, const AtlasRect& r, int dir) {
    // dir passes through unchanged, so FatArrow's sign rule decides the direction.
    FatArrow(img, ToBox(r).Inset(1), dir, pal::kOrange, Rgb(90, 30, 0));
}

}  // namespace sprites
