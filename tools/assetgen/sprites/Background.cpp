#include <cmath>

#include "tools/assetgen/sprites/Atlases.h"
#include "tools/assetgen/sprites/Painters.h"

namespace sprites {

using gen::Rgb;
using gen::WithAlpha;

namespace {

// A pale signboard on the right of the road: the credits' names, in
// near-black, stand on it at every screen height (from 75 to 220 above the
// bottom edge, 450 to 630 across). It is painted over a copy of the
// background around it, so that the options screen, which draws it over the
// background, shows the picture it had when the board was part of it.
void PaintCreditsBoard(Image& img) {
    const AtlasRect& frame = atlas::creditsBoardFrame;
    const AtlasRect& bg = atlas::backgroundFrame;
    // One texel of background around the frame on every side.
    Image patch = img.Crop(bg.x + atlas::kCreditsBoardLeft - 1, bg.y + atlas::kCreditsBoardTop - 1,
                           frame.w + 2, frame.h + 2);
    // The background's coordinates, moved onto the patch.
    const float ox = 1.0f - static_cast<float>(atlas::kCreditsBoardLeft);
    const float oy = 1.0f - static_cast<float>(atlas::kCreditsBoardTop);
    const float b = static_cast<float>(bg.h) + oy;
    const float x = 450 + ox, w = 180, top = b - 220, bottom = b - 75;
    for (const float px : {x + 30, x + w - 30}) {
        patch.FillRect(px - 3, bottom, 6, b - 24 - bottom, Rgb(24, 24, 30));
    }
    patch.FillRoundedRect(x, top, w, bottom - top, 8, Rgb(40, 44, 52));
    patch.FillRoundedRect(
        x + 3, top + 3, w - 6, bottom - top - 6, 6,
        gen::VerticalGradient(top, Rgb(236, 236, 230), bottom, Rgb(206, 208, 204)));
    patch.StrokeRoundedRect(x + 6, top + 6, w - 12, bottom - top - 12, 4, 1.5f, Rgb(70, 100, 150));
    img.Copy(patch, frame.x - 1, frame.y - 1);
}

}  // namespace

// The menu background: a city at dusk seen from a road, its bottom edge
// on the screen's bottom edge.
Image PaintBackground() {
    const auto& info = atlas::Info(atlas::AtlasId::Background);
    Image img(info.width, info.height);
    const Box f = ToBox(atlas::backgroundFrame);
    img.SetClip(atlas::backgroundFrame.x, atlas::backgroundFrame.y, atlas::backgroundFrame.w,
                atlas::backgroundFrame.h);
    const float horizon = f.y + f.h * 0.62f;
    img.FillRect(f.x, f.y, f.w, horizon - f.y + 1,
                 gen::VerticalGradient(f.y, Rgb(16, 28, 70), horizon, Rgb(236, 120, 70)));
    img.FillCircle(f.x + f.w * 0.7f, horizon - 40, 46,
                   gen::RadialGradient(f.x + f.w * 0.7f, horizon - 40, 46, Rgb(255, 236, 170),
                                       Rgb(255, 170, 80)));
    gen::Rng rng(4242);
    for (int i = 0; i < 60; ++i) {
        const float x = rng.Range(f.x, f.r()), y = rng.Range(f.y, f.y + f.h * 0.3f);
        img.FillCircle(x, y, rng.Range(0.6f, 1.4f), WithAlpha(gen::kWhite, rng.Range(0.3f, 0.9f)));
    }
    // Two layers of skyline with lit windows.
    for (int layer = 0; layer < 2; ++layer) {
        const Color c = layer == 0 ? Rgb(70, 56, 96) : Rgb(30, 26, 50);
        float x = f.x - rng.Range(0, 30);
        while (x < f.r()) {
            const float w = rng.Range(40, 90);
            const float h = layer == 0 ? rng.Range(90, 200) : rng.Range(60, 160);
            img.FillRect(x, horizon - h, w - 4, h + 2, c);
            if (layer == 1) {
                for (float wy = horizon - h + 8; wy < horizon - 8; wy += 14) {
                    for (float wx = x + 6; wx < x + w - 12; wx += 12) {
                        if (rng.Uniform() < 0.45f) {
                            img.FillRect(wx, wy, 6, 7, Rgb(255, 214, 120, rng.Range(0.5f, 0.95f)));
                        }
                    }
                }
            }
            x += w;
        }
    }
    // Road in perspective to the horizon with lane markings and kerbs.
    img.FillRect(f.x, horizon, f.w, f.b() - horizon,
                 gen::VerticalGradient(horizon, Rgb(40, 44, 52), f.b(), Rgb(70, 74, 82)));
    const float vx = f.cx();
    img.FillPolygon({vx - 30, horizon, vx + 30, horizon, f.r() + 200, f.b(), f.x - 200, f.b()},
                    gen::VerticalGradient(horizon, Rgb(60, 62, 70), f.b(), Rgb(96, 98, 106)));
    for (int s = -1; s <= 1; s += 2) {
        img.FillPolygon(
            {vx + s * 30, horizon, vx + s * 34, horizon, vx + s * 560, f.b(), vx + s * 520, f.b()},
            Rgb(230, 230, 230));
    }
    for (int i = 0; i < 8; ++i) {
        const float t0 = std::pow(i / 8.0f, 1.8f), t1 = std::pow((i + 0.5f) / 8.0f, 1.8f);
        const float y0 = horizon + (f.b() - horizon) * t0, y1 = horizon + (f.b() - horizon) * t1;
        const float w0 = 1 + 10 * t0, w1 = 1 + 10 * t1;
        img.FillPolygon({vx - w0, y0, vx + w0, y0, vx + w1, y1, vx - w1, y1}, Rgb(255, 206, 40));
    }
    // Street lamps along both kerbs, shrinking towards the horizon.
    for (int i = 0; i < 5; ++i) {
        const float t = std::pow((i + 1) / 5.5f, 1.6f);
        const float y = horizon + (f.b() - horizon) * t;
        const float h = 30 + 260 * t;
        for (int s = -1; s <= 1; s += 2) {
            const float x = vx + s * (40 + 560 * t);
            const float w = 1.5f + 4 * t;
            img.FillRect(x - w * 0.5f, y - h, w, h, Rgb(24, 24, 30));
            img.DrawLine(x, y - h, x - s * h * 0.18f, y - h, w, Rgb(24, 24, 30));
            const float lx = x - s * h * 0.18f, ly = y - h + w;
            img.FillCircle(lx, ly + w, h * 0.25f,
                           gen::RadialGradient(lx, ly + w, h * 0.25f, Rgb(255, 220, 140, 0.45f),
                                               Rgb(255, 200, 120, 0.0f)));
            img.FillEllipse(lx, ly + w * 0.6f, w * 1.6f, w * 0.8f, Rgb(255, 236, 180));
        }
    }
    // Darken the lower part so the menu's controls read well on it.
    img.FillRect(f.x, f.y, f.w, f.h,
                 gen::VerticalGradient(f.y + f.h * 0.5f, WithAlpha(gen::kBlack, 0.0f), f.b(),
                                       WithAlpha(gen::kBlack, 0.45f)));
    img.FillRect(f.x, f.y, f.w, f.h * 0.25f,
                 gen::VerticalGradient(f.y, WithAlpha(gen::kBlack, 0.35f), f.y + f.h * 0.25f,
                                       WithAlpha(gen::kBlack, 0.0f)));
    // The tab bar's strip reaches only part of the way across; the band
    // continues it to the right edge at every width.
    {
        const float y = f.b() - 24;
        img.FillRect(f.x, y, f.w, 24,
                     gen::VerticalGradient(y, Rgb(50, 64, 90), f.b(), Rgb(12, 18, 30)));
        img.FillRect(f.x, y, f.w, 1.5f, Rgb(150, 170, 200));
    }
    img.ClearClip();
    PaintCreditsBoard(img);
    return img;
}

}  // namespace sprites
