#pragma once

#include "engine/graphics/AtlasLayout.h"
#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/common/Text.h"

// Shared pieces of the 2D pictures: plates, glossy buttons, arrows, coins and
// the small icons that several frames use. Each painter draws into the given
// rectangle of an atlas and stays inside it.
namespace sprites {

using gen::Color;
using gen::Image;

inline constexpr float kPi = 3.14159265f;

// Palette of the interface.
namespace pal {
inline constexpr Color kNavy = gen::Rgb(18, 32, 58);
inline constexpr Color kNavyLight = gen::Rgb(44, 74, 122);
inline constexpr Color kSteel = gen::Rgb(150, 162, 178);
inline constexpr Color kGreen = gen::Rgb(112, 196, 40);
inline constexpr Color kGreenDark = gen::Rgb(46, 120, 18);
inline constexpr Color kOrange = gen::Rgb(236, 110, 22);
inline constexpr Color kOrangeDark = gen::Rgb(170, 58, 8);
inline constexpr Color kRed = gen::Rgb(220, 44, 36);
inline constexpr Color kRedDark = gen::Rgb(130, 16, 14);
inline constexpr Color kYellow = gen::Rgb(255, 206, 40);
inline constexpr Color kGold = gen::Rgb(255, 184, 28);
inline constexpr Color kGoldDark = gen::Rgb(176, 104, 8);
inline constexpr Color kBlue = gen::Rgb(40, 130, 230);
inline constexpr Color kBlueDark = gen::Rgb(16, 60, 140);
}  // namespace pal

// A rectangle in float pixels.
struct Box {
    float x, y, w, h;
    float cx() const { return x + w * 0.5f; }
    float cy() const { return y + h * 0.5f; }
    float r() const { return x + w; }
    float b() const { return y + h; }
    Box Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};
inline Box ToBox(const AtlasRect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
            static_cast<float>(r.h)};
}

// Empties a frame's rectangle (fully transparent) before painting it.
void ClearFrame(Image& img, const AtlasRect& r);

// Rounded glossy button body: a vertical gradient from light to dark of the
// base colour, a darker rim and a soft highlight on the upper half.
void GlossyButton(Image& img, Box b, float radius, Color base);
// Dark translucent plate with a thin light border (text plates, panels).
void Plate(Image& img, Box b, float radius, Color fill, Color border);
// A fat arrow pointing left (dir = -1) or right (dir = +1) filling the box.
void FatArrow(Image& img, Box b, int dir, Color fill, Color outline);
// A chevron ">" filling the box.
void Chevron(Image& img, Box b, float thickness, Color c);
// A coin seen face on (circle), with a symbol letter.
void Coin(Image& img, float cx, float cy, float r, Color base, const char* symbol);
// A stack-of-bars gold ingot.
void GoldBar(Image& img, float cx, float cy, float w, Color base);
// A soft drop shadow of a shape: paints the shape's sdf blurred by offset.
void Shadow(Image& img, const gen::Sdf& sdf, Box bounds, float dx, float dy, float softness,
            float opacity);
// White text with a dark outline, centred on (cx, cy).
void OutlinedText(Image& img, const std::string& text, float cx, float cy, float size, Color fill,
                  Color outline, float outlineWidth);
// Steering wheel seen from the driver (used for the HUD and the option tile).
void SteeringWheel(Image& img, float cx, float cy, float r, bool detailed);
// A small car seen from the side, facing right.
void CarSide(Image& img, float cx, float cy, float len, Color body);
// A car seen from above, nose up.
void CarTop(Image& img, float cx, float cy, float len, Color body);
// Speaker symbol.
void Speaker(Image& img, float cx, float cy, float s, Color c);
// Gear-wheel symbol (options).
void Cog(Image& img, float cx, float cy, float r, Color c, Color hole);
// Star with five points.
void Star(Image& img, float cx, float cy, float r, Color c);
// Trophy cup.
void Trophy(Image& img, float cx, float cy, float s, Color c);

// A round dot with a darker rim.
void Dot(Image& img, const AtlasRect& r, Color c);
// Round button with a check mark (kind 0) or a cross (kind 1).
void RoundIcon(Image& img, const AtlasRect& r, Color base, int kind);
// The bottom-band buttons: back to the menu and race.
void BackButton(Image& img, const AtlasRect& r);
void RaceButton(Image& img, const AtlasRect& r);
// Coin or gold counter plate, its symbol at the left end.
void CounterPlate(Image& img, const AtlasRect& r, bool gold);
// Orange arrow button pointing left (-1) or right (+1).
void ArrowButton(Image& img, const AtlasRect& r, int dir);

}  // namespace sprites
