/*
 * Paints the menu atlas. PaintMenuAtlas creates an image at the size the layout gives the menu
 * atlas and calls one painter per frame. Each painter looks up its frame rectangle (mostly through
 * B), turns it into a Box and draws into it with the shared helpers and gen's shapes, gradients
 * and signed distance fields. The painters share no state beyond the image, but their order
 * matters where frames share pixels: the swatches and spare frames come first, the start-button
 * arrows come after everything they overlap, and the bitmap font rows come last.
 */
#include <cmath>
#include <string>

#include "tools/assetgen/sprites/Atlases.h"
#include "tools/assetgen/sprites/Painters.h"

namespace sprites {

using gen::Rgb;
using gen::Shade;
using gen::Solid;
using gen::WithAlpha;

namespace {

// Shorthand for the nth button frame. n must be a valid index into atlas::buttonFrames; nothing
// here checks it.
const AtlasRect& B(int n) {
    return atlas::buttonFrames[n];
}

// Rating badges: a medal whose metal and number of stars grow with the rank.
void PaintBadge(Image& img, int i) {
    // The badge index i is also the rank: it selects the metal and, from 1 up, the number of
    // stars.
    const Box b = ToBox(atlas::badgeFrames[i]);
    // Seven metals, from dull grey through bronze, silver and gold to brighter colours. metals[i]
    // is read directly, so i must stay below kBadgeCount.
    static const Color metals[atlas::kBadgeCount] = {
        Rgb(120, 124, 132), Rgb(176, 110, 60), Rgb(200, 204, 212), Rgb(255, 196, 48),
        Rgb(90, 200, 220),  Rgb(70, 120, 240), Rgb(200, 60, 230)};
    const Color m = metals[i];
    // The medal itself is drawn at cy - 4, which is 2 above the box centre. The ribbon tails hang
    // from cy + 0.2r down to the box bottom.
    const float cx = b.cx(), cy = b.cy() + 2;
    // The toothed rim reaches 0.84r + 0.13r = 0.97r, about 0.45 of the box width, so it stays
    // inside the box horizontally.
    const float r = b.w * 0.46f;
    // Laurel-like ribbon tails behind the medal.
    img.FillPolygon({cx - r * 0.7f, cy + r * 0.2f, cx - r * 0.2f, cy + r * 0.4f, cx - r * 0.45f,
                     b.b() - 1, cx - r * 0.62f, b.b() - 10, cx - r * 0.85f, b.b() - 4},
                    Rgb(170, 24, 30));
    // Mirror image of the left tail: every x offset has its sign flipped.
    img.FillPolygon({cx + r * 0.7f, cy + r * 0.2f, cx + r * 0.2f, cy + r * 0.4f, cx + r * 0.45f,
                     b.b() - 1, cx + r * 0.62f, b.b() - 10, cx + r * 0.85f, b.b() - 4},
                    Rgb(170, 24, 30));
    // Medal with a toothed rim.
    gen::Sdf rim = gen::CircleSdf(cx, cy - 4, r * 0.86f);
    // The rim is a 0.86r disc unioned with 16 small discs of radius 0.13r, centred on a 0.84r ring
    // at 22.5 degree steps. Each small disc sticks out as a tooth. For example, with r = 40 the
    // teeth reach 38.8 from the centre.
    for (int k = 0; k < 16; ++k) {
        const float a = 2 * kPi * k / 16;
        rim = gen::Union(rim, gen::CircleSdf(cx + std::cos(a) * r * 0.84f,
                                             cy - 4 + std::sin(a) * r * 0.84f, r * 0.13f));
    }
    // The SDF fill is limited to the badge's own box, so teeth or antialiasing never spill into
    // neighbouring frames.
    img.FillSdf(rim, Solid(Shade(m, 0.55f)), b.x, b.y, b.w, b.h);
    // The face is lit from the top left (lightened metal) to the bottom right (shaded metal). The
    // inner stroke at 0.64r reads as an engraved ring.
    img.FillCircle(cx, cy - 4, r * 0.8f,
                   gen::LinearGradient(cx - r, cy - r, gen::Lighten(m, 0.55f), cx + r, cy + r,
                                       Shade(m, 0.75f)));
    img.StrokeCircle(cx, cy - 4, r * 0.64f, 2.5f, Shade(m, 0.6f));
    // Rank stars (badge 0: a plain steering wheel mark for beginners).
    if (i == 0) {
        SteeringWheel(img, cx, cy - 4, r * 0.45f, false);
    } else {
        // Ranks 1 to 3 get one row of larger stars (0.26r). Higher ranks get two rows of smaller
        // stars (0.2r), with the top row taking the extra star when n is odd.
        const int n = i;
        const float sr = n <= 3 ? r * 0.26f : r * 0.2f;
        for (int k = 0; k < n; ++k) {
            // For example, n = 5 gives perRow = 3: stars 0 to 2 go on the top row and stars 3 and
            // 4 go on the bottom row, each row centred on its own count.
            const int perRow = n <= 3 ? n : (n + 1) / 2;
            const int row = n <= 3 ? 0 : (k < perRow ? 0 : 1);
            const int inRow = n <= 3 ? n : (row == 0 ? perRow : n - perRow);
            const int idx = row == 0 ? k : k - perRow;
            // Stars are spaced 1.9 star radii apart around cx. With inRow = 3 the offsets are
            // -1.9sr, 0 and +1.9sr.
            const float sx = cx + (idx - (inRow - 1) * 0.5f) * sr * 1.9f;
            // Two-row layouts put the rows 0.95 star radii above and below the medal centre; a
            // single row sits on the centre.
            const float sy = cy - 4 + (n <= 3 ? 0 : (row == 0 ? -sr * 0.95f : sr * 0.95f));
            // The drop shadow is offset (1, 1.5) at 35% black, then the white star is drawn over
            // it.
            Star(img, sx + 1, sy + 1.5f, sr, WithAlpha(gen::kBlack, 0.35f));
            Star(img, sx, sy, sr, gen::kWhite);
        }
    }
}

// A menu tab: a glossy navy button inset by a pixel, with a white icon chosen by kind. Kinds 0 to
// 3 have their own icons; any other kind gets a trophy.
void PaintTab(Image& img, const AtlasRect& r, int kind) {
    const Box b = ToBox(r);
    // The inset and the 9 pixel corner radius keep the button's antialiased edge inside the frame.
    GlossyButton(img, {b.x + 1, b.y + 1, b.w - 2, b.h - 2}, 9, pal::kNavyLight);
    // The icon centre is raised one pixel above the box centre.
    const float cx = b.cx(), cy = b.cy() - 1;
    const Color ic = gen::kWhite;
    switch (kind) {
        case 0: {  // main menu: a house
            img.FillPolygon({cx - 15, cy - 1, cx, cy - 15, cx + 15, cy - 1}, ic);
            img.FillRect(cx - 10, cy - 2, 20, 15, ic);
            // The door is painted in the button's base colour, so it reads as an opening in the
            // house.
            img.FillRect(cx - 3, cy + 4, 6, 9, pal::kNavyLight);
            break;
        }
        case 1: {  // garage: a car under a roof
            // The roof is a six-point chevron strip: an outer peak at cy - 17 and an inner peak at
            // cy - 13, closing back along the eaves.
            img.FillPolygon({cx - 19, cy - 7, cx, cy - 17, cx + 19, cy - 7, cx + 19, cy - 4, cx,
                             cy - 13, cx - 19, cy - 4},
                            ic);
            CarSide(img, cx, cy + 5, 32, gen::kWhite);
            break;
        }
        case 2: {  // store: a shopping cart
            img.DrawLine(cx - 17, cy - 12, cx - 11, cy - 12, 3, ic);
            img.FillPolygon({cx - 12, cy - 8, cx + 17, cy - 8, cx + 13, cy + 5, cx - 8, cy + 5},
                            ic);
            img.FillCircle(cx - 6, cy + 11, 3, ic);
            img.FillCircle(cx + 10, cy + 11, 3, ic);
            break;
        }
        case 3:  // options: a cog
            // The last colour passed to Cog is the button's base colour, presumably used for the
            // cog's hole.
            Cog(img, cx, cy, 15, ic, pal::kNavyLight);
            break;
        default:  // spare tab: a trophy
            Trophy(img, cx, cy, 30, ic);
            break;
    }
}

// Option tiles: picture on a light card.
void PaintOptionTile(Image& img, int n) {
    // An option tile: a light card with a picture chosen by frame number. Frames 30 to 35 have
    // their own pictures; any other frame (63 is used) gets the gold trophy.
    const Box b = ToBox(B(n));
    img.FillRoundedRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 14,
                        gen::VerticalGradient(b.y, Rgb(250, 252, 255), b.b(), Rgb(196, 208, 224)));
    img.StrokeRoundedRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 14, 2, Rgb(120, 136, 160));
    const float cx = b.cx(), cy = b.cy();
    const Color ink = Rgb(40, 56, 84);
    switch (n) {
        case 30: {  // driver side: car from above with the driver's seat on the left
            CarTop(img, cx, cy, 84, pal::kRed);
            img.FillCircle(cx - 9, cy + 2, 6, Rgb(250, 210, 170));
            img.FillCircle(cx - 9, cy + 2, 6.5f, WithAlpha(gen::kBlack, 0.0f));
            SteeringWheel(img, cx - 9, cy - 9, 7, false);
            break;
        }
        case 31: {  // tilt: a phone tilted with curved arrows
            // The phone is tilted by -0.35 rad. rot turns a point given relative to the tile
            // centre by that angle and returns its absolute x and y, which are appended to a flat
            // polygon list.
            const float a = -0.35f;
            const float ca = std::cos(a), sa = std::sin(a);
            auto rot = [&](float x, float y) {
                return std::vector<float>{cx + x * ca - y * sa, cy + x * sa + y * ca};
            };
            std::vector<float> p;
            // Outer body 76 by 40, then a 60 by 30 screen; both are rotated by the same angle so
            // the bezel stays even.
            for (auto v : {rot(-38, -20), rot(38, -20), rot(38, 20), rot(-38, 20)}) {
                p.insert(p.end(), v.begin(), v.end());
            }
            img.FillPolygon(p, ink);
            std::vector<float> s;
            for (auto v : {rot(-30, -15), rot(30, -15), rot(30, 15), rot(-30, 15)}) {
                s.insert(s.end(), v.begin(), v.end());
            }
            img.FillPolygon(s, Rgb(90, 170, 240));
            // Curved arrows round the phone: it rocks both ways.
            for (int side = -1; side <= 1; side += 2) {
                // Each arrow is the 44 radius ring, 3 thick, cut by a wedge spanning 0.9 rad from
                // a0. The left arc starts at 3.6 rad and the right arc at 0.46 rad, so the two
                // arcs sit on opposite sides of the phone.
                const float a0 = side < 0 ? 3.6f : 0.46f;
                gen::Sdf arc = gen::RingSdf(cx, cy, 44, 3);
                gen::Sdf wedge =
                    gen::PolygonSdf({cx, cy, cx + std::cos(a0) * 80, cy + std::sin(a0) * 80,
                                     cx + std::cos(a0 + 0.9f) * 80, cy + std::sin(a0 + 0.9f) * 80});
                // The 100 by 100 fill box covers the ring's outer edge, about 47 from the centre,
                // with room to spare.
                img.FillSdf(gen::Intersect(arc, wedge), Solid(pal::kOrange), cx - 50, cy - 50, 100,
                            100);
                // The arrowhead sits at the arc's end angle. Its tip lies 12 along the tangent in
                // the direction of increasing angle, and its base spans 9 either side along the
                // radius.
                const float ah = a0 + 0.9f;
                const float hx = cx + std::cos(ah) * 44, hy = cy + std::sin(ah) * 44;
                const float tx = -std::sin(ah), ty = std::cos(ah);  // along the arc
                const float nx = std::cos(ah), ny = std::sin(ah);
                img.FillPolygon({hx + tx * 12, hy + ty * 12, hx + nx * 9, hy + ny * 9, hx - nx * 9,
                                 hy - ny * 9},
                                pal::kOrange);
            }
            break;
        }
        case 32:  // wheel
            SteeringWheel(img, cx, cy, 42, true);
            break;
        case 33: {  // wheel sensitivity: a wheel with turn arrows
            SteeringWheel(img, cx, cy + 4, 32, false);
            // The ring of radius 42 is intersected with a band from cy - 45 to cy - 15, leaving
            // only the arc above the wheel. The two triangles put arrowheads on its ends.
            img.FillSdf(gen::Intersect(gen::RingSdf(cx, cy + 4, 42, 2.5f),
                                       gen::RoundedRectSdf(cx - 50, cy - 45, 100, 30, 0)),
                        Solid(pal::kOrange), cx - 50, cy - 45, 100, 40);
            img.FillPolygon({cx - 38, cy - 34, cx - 26, cy - 40, cx - 40, cy - 21}, pal::kOrange);
            img.FillPolygon({cx + 38, cy - 34, cx + 26, cy - 40, cx + 40, cy - 21}, pal::kOrange);
            break;
        }
        case 34:  // sound: speaker
            Speaker(img, cx - 18, cy, 50, ink);
            break;
        case 35: {  // music: two joined notes
            // Two note heads, two stems 54 tall with the right stem set 8 higher, and a slanted
            // beam joining the stem tops.
            img.FillEllipse(cx - 34, cy + 24, 11, 8, ink);
            img.FillEllipse(cx + 4, cy + 16, 11, 8, ink);
            img.FillRect(cx - 26, cy - 30, 4, 54, ink);
            img.FillRect(cx + 12, cy - 38, 4, 54, ink);
            img.FillPolygon(
                {cx - 26, cy - 30, cx + 16, cy - 38, cx + 16, cy - 26, cx - 26, cy - 18}, ink);
            break;
        }
        default:  // spare tile
            Trophy(img, cx, cy, 70, pal::kGold);
            break;
    }
}

// Ability icons k = 0 to 5 go into frames 47 to 52. Any k of 5 or more is drawn as the shield.
void PaintAbility(Image& img, int k) {
    const Box b = ToBox(B(47 + k));
    const float cx = b.cx(), cy = b.cy();
    const Color ink = Rgb(238, 244, 252);
    const Color dark = Rgb(30, 44, 70);
    // A 35 radius disc in darker navy under a 32 radius gradient disc leaves a 3 pixel rim.
    img.FillCircle(cx, cy, 35, Shade(pal::kNavyLight, 0.8f));
    img.FillCircle(cx, cy, 32,
                   gen::VerticalGradient(cy - 32, Rgb(80, 118, 180), cy + 32, Rgb(30, 56, 100)));
    switch (k) {
        case 0: {  // engine block
            img.FillRoundedRect(cx - 18, cy - 10, 36, 24, 3, ink);
            img.FillRect(cx - 12, cy - 17, 24, 7, ink);
            img.FillRect(cx - 24, cy - 4, 6, 12, ink);
            img.FillRect(cx + 18, cy - 2, 8, 6, ink);
            // Three dark slots 9 apart, cut across the block, read as cylinders.
            for (int i = 0; i < 3; ++i)
                img.FillRect(cx - 12 + 9 * i, cy - 5, 5, 14, dark);
            break;
        }
        case 1: {  // brake disc and caliper
            img.FillCircle(cx, cy, 22, ink);
            img.FillCircle(cx, cy, 8, dark);
            for (int i = 0; i < 6; ++i) {
                const float a = 2 * kPi * i / 6;
                img.FillCircle(cx + std::cos(a) * 15, cy + std::sin(a) * 15, 2, dark);
            }
            img.FillRoundedRect(cx + 10, cy - 20, 12, 22, 4, pal::kRed);
            break;
        }
        case 2: {  // tyre with tread
            img.FillCircle(cx, cy, 25, Rgb(22, 22, 26));
            for (int i = 0; i < 16; ++i) {
                const float a = 2 * kPi * i / 16;
                img.DrawLine(cx + std::cos(a) * 19, cy + std::sin(a) * 19, cx + std::cos(a) * 24,
                             cy + std::sin(a) * 24, 2.5f, Rgb(70, 70, 76));
            }
            img.FillCircle(cx, cy, 14, ink);
            img.FillCircle(cx, cy, 5, dark);
            break;
        }
        case 3: {  // fuel pump
            img.FillRoundedRect(cx - 16, cy - 20, 22, 40, 3, ink);
            img.FillRect(cx - 12, cy - 15, 14, 10, dark);
            img.DrawLine(cx + 6, cy - 12, cx + 16, cy - 4, 3, ink);
            img.DrawLine(cx + 16, cy - 4, cx + 16, cy + 12, 3, ink);
            img.DrawLine(cx + 16, cy + 12, cx + 8, cy + 14, 3, ink);
            break;
        }
        case 4: {  // comfort: a car seat
            img.FillRoundedRect(cx - 10, cy - 24, 16, 34, 6, ink);
            img.FillRoundedRect(cx - 12, cy + 6, 30, 11, 5, ink);
            img.FillRoundedRect(cx - 8, cy - 30, 12, 8, 3, ink);
            break;
        }
        default: {  // durability: a shield
            img.FillPolygon({cx - 20, cy - 20, cx, cy - 26, cx + 20, cy - 20, cx + 18, cy + 4, cx,
                             cy + 24, cx - 18, cy + 4},
                            ink);
            img.FillRect(cx - 3, cy - 16, 6, 30, dark);
            img.FillRect(cx - 14, cy - 6, 28, 6, dark);
            break;
        }
    }
}

// Coins and gold for the store offers.
void PaintOffer(Image& img, int n, int coins, bool gold) {
    const Box b = ToBox(B(n));
    img.FillRoundedRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 12,
                        gen::VerticalGradient(b.y, Rgb(64, 100, 160), b.b(), Rgb(20, 40, 80)));
    img.StrokeRoundedRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 12, 2, Rgb(140, 180, 240));
    const float cx = b.cx(), base = b.b() - 24;
    const int piles = coins;
    for (int p = 0; p < piles; ++p) {
        // Piles are 26 apart and centred on the card. For example, coins = 3 gives offsets of -26,
        // 0 and +26.
        const float px = cx + (p - (piles - 1) * 0.5f) * 26;
        // Even piles are one layer taller than odd ones. With coins = 3 the heights are 5, 4 and
        // 5, and each layer is drawn 6 pixels higher than the one below.
        const int height = 2 + (p % 2 == 0 ? piles : piles - 1);
        for (int k = 0; k < height; ++k) {
            const float y = base - k * 6;
            if (gold) {
                GoldBar(img, px, y, 26, pal::kGold);
            } else {
                // Each coin is a darker ellipse 2 pixels lower, under a lighter one, which shows
                // the coin's edge.
                img.FillEllipse(px, y + 2, 12, 5, Shade(pal::kYellow, 0.55f));
                img.FillEllipse(px, y, 12, 5, gen::Lighten(pal::kYellow, 0.15f));
            }
        }
    }
    if (!gold) {
        Coin(img, b.r() - 22, b.y + 22, 14, pal::kYellow, "C");
    }
}

// Small utility frames: dots, 2 by 2 colour swatches for the ability bar, and one or two pixel
// lines across a frame's width. The swatches and lines use ClearRect, which Glyphs.cpp also uses
// to empty whole frames.
void PaintMisc(Image& img) {
    // 0, 1, 36: small dots; 9, 10, 60: bar swatches; 11, 37, 38: lines.
    img.FillCircle(B(0).x + 5, B(0).y + 5, 4.5f, gen::kWhite);
    img.FillCircle(B(1).x + 5, B(1).y + 5, 4.5f, WithAlpha(gen::kWhite, 0.4f));
    img.FillCircle(B(36).x + 4, B(36).y + 4, 3.5f, pal::kOrange);
    img.ClearRect(B(9).x, B(9).y, 2, 2, Rgb(36, 44, 58));      // ability bar back
    img.ClearRect(B(60).x, B(60).y, 2, 2, Rgb(80, 190, 255));  // ability, base part
    img.ClearRect(B(10).x, B(10).y, 2, 2, pal::kOrange);       // ability, upgrades
    img.ClearRect(B(11).x, B(11).y, B(11).w, 2, WithAlpha(gen::kWhite, 0.55f));
    img.ClearRect(B(37).x, B(37).y, B(37).w, 1, WithAlpha(gen::kWhite, 0.5f));
    img.ClearRect(B(38).x, B(38).y, B(38).w, 1, WithAlpha(gen::kBlack, 0.5f));
}

// An hourglass. Caps 4 pixels tall top and bottom; between them, a translucent glass hexagon that
// narrows to a 3 pixel waist at the vertical centre.
void PaintHourglass(Image& img, const AtlasRect& r) {
    const Box b = ToBox(r);
    const float cx = b.cx();
    const Color frame = Rgb(150, 90, 40);
    img.FillRoundedRect(b.x + 1, b.y + 1, b.w - 2, 4, 1.5f, frame);
    img.FillRoundedRect(b.x + 1, b.b() - 5, b.w - 2, 4, 1.5f, frame);
    img.FillPolygon({b.x + 4, b.y + 5, b.r() - 4, b.y + 5, cx + 1.5f, b.cy(), b.r() - 4, b.b() - 5,
                     b.x + 4, b.b() - 5, cx - 1.5f, b.cy()},
                    WithAlpha(Rgb(210, 235, 255), 0.85f));
    // Sand: an inverted triangle draining in the top bulb and a small heap in the bottom bulb.
    img.FillPolygon({b.x + 8, b.y + 9, b.r() - 8, b.y + 9, cx, b.cy() - 1}, Rgb(240, 200, 100));
    img.FillPolygon({cx, b.b() - 12, b.r() - 6, b.b() - 5, b.x + 6, b.b() - 5}, Rgb(240, 200, 100));
}

// An online mode face: frame 42 is orange, 43 green, and any other frame blue. Each face has a
// dark rim, a body gradient and a gloss over its top 40%, with the picture centred 12 above the
// box centre.
void PaintOnlineFace(Image& img, int n) {
    const Box b = ToBox(B(n));
    const Color base = n == 42 ? pal::kOrange : (n == 43 ? pal::kGreen : pal::kBlue);
    img.FillRoundedRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 18, Shade(base, 0.4f));
    img.FillRoundedRect(
        b.x + 4, b.y + 4, b.w - 8, b.h - 8, 16,
        gen::VerticalGradient(b.y, gen::Lighten(base, 0.3f), b.b(), Shade(base, 0.6f)));
    img.FillRoundedRect(b.x + 8, b.y + 8, b.w - 16, b.h * 0.4f, 12,
                        gen::VerticalGradient(b.y, WithAlpha(gen::kWhite, 0.4f), b.y + b.h * 0.45f,
                                              WithAlpha(gen::kWhite, 0.02f)));
    const float cx = b.cx(), cy = b.cy() - 12;
    if (n == 42) {  // online match: globe with two racing cars
        img.FillCircle(cx, cy, 40, Rgb(40, 120, 210));
        img.FillCircle(
            cx, cy, 38,
            gen::RadialGradient(cx - 12, cy - 14, 50, Rgb(110, 190, 255), Rgb(24, 80, 170)));
        img.FillPolygon(
            {cx - 26, cy - 20, cx - 6, cy - 28, cx + 2, cy - 12, cx - 10, cy + 2, cx - 24, cy - 4},
            Rgb(90, 190, 80));
        img.FillPolygon({cx + 8, cy + 4, cx + 28, cy - 6, cx + 30, cy + 14, cx + 14, cy + 28},
                        Rgb(90, 190, 80));
        img.StrokeCircle(cx, cy, 38, 2, Rgb(220, 240, 255));
        CarSide(img, cx - 52, cy + 30, 52, pal::kRed);
        CarSide(img, cx + 52, cy + 30, 52, pal::kYellow);
    } else if (n == 43) {  // versus a friend: two drivers
        for (int s = -1; s <= 1; s += 2) {
            const float px = cx + s * 34;
            const Color shirt = s < 0 ? pal::kRed : pal::kBlue;
            img.FillRoundedRect(px - 24, cy + 6, 48, 40, 18, shirt);
            img.FillCircle(px, cy - 14, 17, Rgb(250, 214, 176));
            // The hair is a circle cut by the 20 pixel band above cy - 16, so only its top cap
            // shows, in the shirt colour.
            img.FillSdf(gen::Intersect(gen::CircleSdf(px, cy - 16, 19),
                                       gen::RoundedRectSdf(px - 20, cy - 36, 40, 20, 0)),
                        Solid(shirt), px - 20, cy - 36, 40, 24);
        }
        OutlinedText(img, "VS", cx, cy + 10, 30, gen::kWhite, Rgb(120, 20, 10), 2.0f);
    } else {  // channel: a numbered channel dial
        img.FillRoundedRect(cx - 46, cy - 32, 92, 64, 10, Rgb(22, 30, 44));
        // The screen is inset 6 pixels inside the 92 wide bezel.
        img.FillRoundedRect(cx - 40, cy - 26, 92 - 12, 52, 6, Rgb(30, 60, 40));
        gen::BoldFont().DrawCentered(img, "#123", cx, cy, 28, Rgb(120, 255, 140));
        // Two antenna lines rise from the top of the set.
        img.DrawLine(cx - 20, cy - 32, cx - 34, cy - 48, 3, Rgb(22, 30, 44));
        img.DrawLine(cx + 20, cy - 32, cx + 34, cy - 48, 3, Rgb(22, 30, 44));
    }
}

// Frame 45 is the green BUY button with a coin. Any other frame is the orange RENT button with a
// key.
void PaintBuyRent(Image& img, int n) {
    const Box b = ToBox(B(n));
    const bool buy = n == 45;
    GlossyButton(img, b.Inset(1), 14, buy ? pal::kGreen : pal::kOrange);
    if (buy) {
        Coin(img, b.x + 26, b.cy(), 15, pal::kYellow, "C");
    } else {
        // A key for the rent.
        img.StrokeCircle(b.x + 20, b.cy(), 8, 4, gen::kWhite);
        img.FillRect(b.x + 27, b.cy() - 2, 20, 4, gen::kWhite);
        img.FillRect(b.x + 40, b.cy() + 2, 4, 6, gen::kWhite);
    }
    // The label sits 16 right of centre so it clears the icon on the left.
    OutlinedText(img, buy ? "BUY" : "RENT", b.cx() + 16, b.cy(), 26, gen::kWhite,
                 Shade(buy ? pal::kGreen : pal::kOrange, 0.4f), 1.5f);
}

// Banner in frame 68: a white border 3 pixels wide, a warm gradient, and eight faint stripes 30
// apart, each a parallelogram leaning 30 pixels to the right from bottom to top.
void PaintBanner(Image& img) {
    const Box b = ToBox(B(68));
    img.FillRoundedRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 14, Rgb(255, 255, 255));
    img.FillRoundedRect(b.x + 4, b.y + 4, b.w - 8, b.h - 8, 11,
                        gen::VerticalGradient(b.y, Rgb(255, 120, 40), b.b(), Rgb(200, 30, 60)));
    for (int i = 0; i < 8; ++i) {
        const float x = b.x + 10 + i * 30;
        img.FillPolygon({x, b.b() - 4, x + 14, b.b() - 4, x + 44, b.y + 4, x + 30, b.y + 4},
                        WithAlpha(gen::kWhite, 0.08f));
    }
    CarSide(img, b.x + 56, b.cy() + 14, 86, pal::kYellow);
    OutlinedText(img, "NEW", b.x + 172, b.y + 30, 26, pal::kYellow, Rgb(110, 10, 20), 2);
    OutlinedText(img, "DRIVING", b.x + 160, b.y + 58, 20, gen::kWhite, Rgb(110, 10, 20), 1.5f);
    OutlinedText(img, "GET IT!", b.x + 160, b.y + 84, 18, gen::kWhite, Rgb(110, 10, 20), 1.5f);
}

// Painted after the start button in frame 8, so the arrows in frames 65 to 67 stay on top of it.
void PaintStageStart(Image& img) {
    // Frame 8 covers the three arrow frames 65..67 that the tab bar animates:
    // 65 lit, 66 half lit, 67 resting.
    const Color shades[3] = {Rgb(255, 236, 90), Rgb(255, 160, 40), WithAlpha(gen::kWhite, 0.6f)};
    for (int k = 0; k < 3; ++k) {
        const Box b = ToBox(B(65 + k));
        // The arrow box is inset 8 pixels horizontally and 9 vertically inside each frame.
        const Box in = {b.x + 8, b.y + 9, b.w - 16, b.h - 18};
        // Each arrow is a six-point chevron. It is drawn first as a dark translucent outline, then
        // filled 2 pixels inside in the frame's own shade.
        img.FillPolygon({in.x, in.y, in.x + 10, in.y, in.r(), in.cy(), in.x + 10, in.b(), in.x,
                         in.b(), in.r() - 10, in.cy()},
                        Rgb(40, 20, 0, 0.6f));
        img.FillPolygon({in.x + 2, in.y + 2, in.x + 11, in.y + 2, in.r() - 2, in.cy(), in.x + 11,
                         in.b() - 2, in.x + 2, in.b() - 2, in.r() - 11, in.cy()},
                        shades[k]);
    }
}

}  // namespace

Image PaintMenuAtlas() {
    const auto& info = atlas::Info(atlas::AtlasId::Menu);
    Image img(info.width, info.height);

    // Each badge frame, 0 up to kBadgeCount, gets its rank's medal.
    for (int i = 0; i < atlas::kBadgeCount; ++i)
        PaintBadge(img, i);

    // The swatches go first, before the larger frames, which may share pixels with them.
    PaintMisc(img);
    // Spare frames first. Frame 61 stays empty: it shares pixels with the
    // achievements button.
    RoundIcon(img, B(64), pal::kOrange, 1);
    // 2: empty panel of the scrolling strips. The strips stand their panels
    // 210 apart, so the card is painted 210 wide: neighbours meet without
    // covering each other. Opaque, so nothing behind the strip shows through.
    {
        // The panel card is inset 17 on each side of frame 2 and 2 vertically, and is filled
        // opaque.
        const Box b = ToBox(B(2));
        const float x = b.x + 17, w = b.w - 34;
        img.FillRoundedRect(x, b.y + 2, w, b.h - 4, 16,
                            gen::VerticalGradient(b.y, Rgb(40, 60, 96), b.b(), Rgb(14, 24, 44)));
        img.StrokeRoundedRect(x, b.y + 2, w, b.h - 4, 16, 2, Rgb(120, 150, 200));
    }
    // 3: tab bar strip.
    {
        const Box b = ToBox(B(3));
        // The same gradient and 1.5 pixel highlight line as the band in Background.cpp, so that
        // band continues this strip seamlessly.
        img.FillRect(b.x, b.y, b.w, b.h,
                     gen::VerticalGradient(b.y, Rgb(50, 64, 90), b.b(), Rgb(12, 18, 30)));
        img.FillRect(b.x, b.y, b.w, 1.5f, Rgb(150, 170, 200));
    }
    // Tabs for frames 4 to 7 take kinds 0 to 3. Frame 13 takes kind 4, which falls to the trophy.
    PaintTab(img, B(4), 0);
    PaintTab(img, B(5), 1);
    PaintTab(img, B(6), 2);
    PaintTab(img, B(7), 3);
    PaintTab(img, B(13), 4);

    BackButton(img, B(12));
    RaceButton(img, B(29));
    // 14 achievements (medal) and 15 leaderboards (podium).
    {
        const Box b = ToBox(B(14));
        // Two ribbon halves meet at the frame centre, 14 pixels down, above a gold coin with a
        // white star.
        img.FillPolygon({b.x + 5, b.y, b.x + 11, b.y, b.cx(), b.y + 14}, pal::kRed);
        img.FillPolygon({b.r() - 5, b.y, b.r() - 11, b.y, b.cx(), b.y + 14}, pal::kBlue);
        Coin(img, b.cx(), b.b() - 12, 11.5f, pal::kGold, "");
        Star(img, b.cx(), b.b() - 12, 7, gen::kWhite);
    }
    {
        const Box b = ToBox(B(15));
        // Podium: the silver block on the left (16 tall), gold in the middle (23 tall) and bronze
        // on the right (12 tall), each 11 wide.
        img.FillRect(b.x + 1, b.y + 12, 11, 16, Rgb(200, 204, 212));
        img.FillRect(b.x + 12.5f, b.y + 5, 11, 23, pal::kGold);
        img.FillRect(b.x + 24, b.y + 16, 11, 12, Rgb(200, 130, 70));
        gen::BoldFont().DrawCentered(img, "1", b.x + 18, b.y + 15, 10, Rgb(120, 70, 0));
        Star(img, b.x + 18, b.y + 3, 3, pal::kYellow);
    }
    // 16 sound off (red cross), 20 sound on (waves), 17 spare check.
    {
        const Box b = ToBox(B(16));
        img.DrawLine(b.x + 6, b.y + 6, b.r() - 6, b.b() - 6, 6, pal::kRed);
        img.DrawLine(b.r() - 6, b.y + 6, b.x + 6, b.b() - 6, 6, pal::kRed);
    }
    {
        const Box b = ToBox(B(20));
        // Three ring arcs of radius 8, 16 and 24, centred 6 pixels left of the frame and clipped
        // to it, so only their right-hand parts show as sound waves.
        for (int k = 0; k < 3; ++k) {
            const float rr = 8 + k * 8;
            img.FillSdf(gen::Intersect(gen::RingSdf(b.x - 6, b.cy(), rr, 2),
                                       gen::RoundedRectSdf(b.x, b.y, b.w, b.h, 0)),
                        Solid(pal::kGreenDark), b.x, b.y, b.w, b.h);
        }
    }
    RoundIcon(img, B(17), pal::kGreen, 0);

    ArrowButton(img, B(18), -1);
    ArrowButton(img, B(19), 1);
    Dot(img, B(21), pal::kOrange);
    Dot(img, B(22), Rgb(150, 160, 176));
    ArrowButton(img, B(23), -1);
    ArrowButton(img, B(24), 1);
    CounterPlate(img, B(25), false);
    CounterPlate(img, B(26), true);
    RoundIcon(img, B(27), pal::kRed, 1);
    RoundIcon(img, B(28), pal::kGreen, 0);

    // Frames 30 to 35 get their own pictures. Frame 63 falls to the default trophy tile.
    for (int n = 30; n <= 35; ++n)
        PaintOptionTile(img, n);
    PaintOptionTile(img, 63);

    // Plates: 39 row plate with its label/value split, 40 name plate, 41 caption.
    {
        const Box b = ToBox(B(39));
        // A 2 pixel divider at the centre splits the label half from the value half.
        Plate(img, b.Inset(1), 15, Rgb(20, 30, 50), Rgb(110, 130, 160));
        img.FillRect(b.cx() - 1, b.y + 6, 2, b.h - 12, WithAlpha(gen::kWhite, 0.3f));
    }
    // The name plate and the caption plate stay within the card they are
    // drawn on (the card spans 113 left and 97 right of the name plate's
    // centre; the caption plate's centre is 7.5 left of the card's).
    {
        const Box b = ToBox(B(40));
        // The plate is 176 wide, centred on the frame's x centre. The caption plate below is 192
        // wide.
        Plate(img, {b.cx() - 88, b.y + 1, 176, b.h - 2}, 15, Rgb(20, 30, 50), Rgb(230, 150, 60));
    }
    {
        const Box b = ToBox(B(41));
        Plate(img, {b.cx() - 96, b.y + 1, 192, b.h - 2}, 11, Rgb(10, 16, 30), Rgb(90, 110, 140));
    }

    PaintOnlineFace(img, 42);
    PaintOnlineFace(img, 43);
    PaintOnlineFace(img, 44);
    PaintBuyRent(img, 45);
    PaintBuyRent(img, 46);
    for (int k = 0; k < 6; ++k)
        PaintAbility(img, k);

    // Coin offers go in even frames 54, 56 and 58 with 1 to 3 piles. Gold offers go in 55, 57 and
    // 59, plus 53 with 4 piles.
    PaintOffer(img, 54, 1, false);
    PaintOffer(img, 56, 2, false);
    PaintOffer(img, 58, 3, false);
    PaintOffer(img, 55, 1, true);
    PaintOffer(img, 57, 2, true);
    PaintOffer(img, 59, 3, true);
    PaintOffer(img, 53, 4, true);

    PaintHourglass(img, B(62));
    PaintBanner(img);
    // The arrows of the start button are painted last: frame 8 overlaps them.
    PaintStageStart(img);

    // The glyph rows are painted last. PaintGlyphRows clears each glyph frame before drawing into
    // it.
    PaintGlyphRows(img, atlas::menuFontRows);
    return img;
}

}  // namespace sprites
