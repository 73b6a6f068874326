/*
 * Paints the UI atlas image. PaintUiAtlas sizes an image from the Ui atlas info and then draws
 * every uiFrames and hudFrames picture into it, one helper at a time, finishing with the font
 * glyph rows. Each helper fetches its rectangle through U (uiFrames) or H (hudFrames), turns it
 * into a Box and places all its shapes relative to that box, so the layout comes from the atlas
 * tables rather than from this file. The image is the only shared state. PaintGrades and
 * PaintSuccessPicture set a clip and clear it again before returning, so later painters draw
 * unclipped.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/assetgen/sprites/Atlases.h"
#include "tools/assetgen/sprites/Painters.h"

namespace sprites {

using gen::Rgb;
using gen::Shade;
using gen::Solid;
using gen::WithAlpha;

namespace {

// k must be a valid hudFrames index; no range check is made here, and every caller passes a fixed
// index.
const AtlasRect& H(int k) {
    return atlas::hudFrames[k];
}
// n must be a valid uiFrames index; like H, it returns a reference into the table rather than a
// copy.
const AtlasRect& U(int n) {
    return atlas::uiFrames[n];
}

void PaintPedals(Image& img) {
    {  // accelerator: a tall ribbed pedal, slightly narrower at the top
        const Box b = ToBox(H(1));
        // The flat list holds x,y pairs for top-left, top-right, bottom-right and bottom-left. The
        // top corners are inset 6 and the bottom ones only 1, which gives the narrower top.
        const std::vector<float> body = {b.x + 6,   b.y + 2,   b.r() - 6, b.y + 2,
                                         b.r() - 1, b.b() - 2, b.x + 1,   b.b() - 2};
        img.FillPolygon(body, Rgb(30, 30, 34));
        const std::vector<float> face = {b.x + 8,   b.y + 5,   b.r() - 8, b.y + 5,
                                         b.r() - 4, b.b() - 5, b.x + 4,   b.b() - 5};
        // Both gradient ends have y 0, so the colour changes only across the pedal, from light at
        // b.x to dark at b.r().
        img.FillPolygon(
            face, gen::LinearGradient(b.x, 0, Rgb(170, 176, 186), b.r(), 0, Rgb(90, 94, 104)));
        // The nine ribs start 14 below the top and are 12 apart, at offsets 14, 26 … 110. Each is
        // 5 high, so the last one ends 115 below b.y.
        for (int i = 0; i < 9; ++i) {
            const float y = b.y + 14 + i * 12;
            img.FillRoundedRect(b.x + 10, y, b.w - 20, 5, 2.5f, Rgb(36, 36, 40));
        }
    }
    {  // brake: a wide rubber pad
        const Box b = ToBox(H(2));
        // A dark pad inset 1 is drawn first and a lighter one inset 4 on top of it, leaving a 3 px
        // dark rim; the radii 10 and 8 keep the rim even at the corners.
        img.FillRoundedRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 10, Rgb(28, 28, 32));
        img.FillRoundedRect(
            b.x + 4, b.y + 4, b.w - 8, b.h - 8, 8,
            gen::LinearGradient(b.x, b.y, Rgb(170, 176, 186), b.r(), b.b(), Rgb(86, 90, 100)));
        // Five grooves sit at offsets 11, 20 … 47, each 4 high.
        for (int i = 0; i < 5; ++i) {
            img.FillRoundedRect(b.x + 10, b.y + 11 + i * 9, b.w - 20, 4, 2, Rgb(36, 36, 40));
        }
    }
}

void PaintCameraButton(Image& img) {
    const Box b = ToBox(H(3));
    // The button is inset 1 inside its frame.
    GlossyButton(img, b.Inset(1), 10, Rgb(70, 80, 100));
    // The icon sits one pixel below the box centre: a 34x22 body, a 14x6 viewfinder bump above it,
    // and a lens made of a ring in the button colour around a white dot.
    const float cx = b.cx(), cy = b.cy() + 1;
    img.FillRoundedRect(cx - 17, cy - 10, 34, 22, 4, gen::kWhite);
    img.FillRoundedRect(cx - 7, cy - 14, 14, 6, 2, gen::kWhite);
    img.FillCircle(cx, cy + 1, 8, Rgb(70, 80, 100));
    img.FillCircle(cx, cy + 1, 5, gen::kWhite);
}

void PaintCountdown(Image& img) {
    // hudFrames 6, 5, 4 show 3, 2, 1 as the countdown runs.
    const Color colours[3] = {pal::kGreen, pal::kOrange, pal::kRed};
    // k = 0 paints frame 4 with a green "1", k = 1 frame 5 with an orange "2", and k = 2 frame 6
    // with a red "3".
    for (int k = 0; k < 3; ++k) {
        const Box b = ToBox(H(4 + k));
        const float cx = b.cx(), cy = b.cy(), r = 70;
        // The shadow disc, offset (2, 3) at 35% black, goes down first, so the white face covers
        // all of it except a crescent at the lower right.
        img.FillCircle(cx + 2, cy + 3, r, WithAlpha(gen::kBlack, 0.35f));
        img.FillCircle(cx, cy, r, gen::kWhite);
        // The coloured face is inset 6, leaving a white ring 6 px wide. Its gradient runs over the
        // full outer diameter, from cy − r to cy + r.
        img.FillCircle(cx, cy, r - 6,
                       gen::VerticalGradient(cy - r, gen::Lighten(colours[k], 0.35f), cy + r,
                                             Shade(colours[k], 0.7f)));
        // '1' + k gives the characters "1", "2" and "3".
        const std::string digit(1, static_cast<char>('1' + k));
        OutlinedText(img, digit, cx, cy, 100, gen::kWhite, Shade(colours[k], 0.35f), 3);
    }
}

void PaintUnitPlates(Image& img) {
    // Frame 9 gets "km/h" and frame 10 gets "mph".
    for (int k : {9, 10}) {
        const Box b = ToBox(H(k));
        img.FillRoundedRect(b.x, b.y, b.w, b.h, 3, Rgb(14, 16, 20));
        img.StrokeRoundedRect(b.x, b.y, b.w, b.h, 3, 1, Rgb(120, 128, 140));
        const char* text = k == 9 ? "km/h" : "mph";
        // FitSize receives a height cap of 75% of the plate and a width of the plate minus 4, and
        // the same size is used to draw the text centred.
        const float size = gen::BoldFont().FitSize(text, b.h * 0.75f, b.w - 4);
        gen::BoldFont().DrawCentered(img, text, b.cx(), b.cy(), size, gen::kWhite);
    }
}

void PaintCoins(Image& img) {
    // Coins seen at a slant, as they fly and stack: 11 coin, 12 silver,
    // 13 gold, 14 a spare red token.
    const Color colours[4] = {pal::kYellow, Rgb(200, 206, 216), pal::kGold, pal::kRed};
    // k = 0..3 paints frames 11..14; k == 2 is frame 13, the gold coin, which gets a star instead
    // of the centre highlight.
    for (int k = 0; k < 4; ++k) {
        const Box b = ToBox(H(11 + k));
        const Color c = colours[k];
        // The rim ellipse is drawn 4 px lower (cy + 2.5) than the face (cy − 1.5), so a darker
        // band shows below the face as the coin's edge.
        img.FillEllipse(b.cx(), b.cy() + 2.5f, 16.5f, 9, Shade(c, 0.5f));
        // The face is filled through an SDF limited to the frame's box, with a diagonal gradient
        // from the lighter colour at the top-left to the darker one at the bottom-right.
        img.FillSdf(
            gen::EllipseSdf(b.cx(), b.cy() - 1.5f, 16.5f, 9),
            gen::LinearGradient(b.x, b.y, gen::Lighten(c, 0.5f), b.r(), b.b(), Shade(c, 0.85f)),
            b.x, b.y, b.w, b.h);
        img.FillEllipse(b.cx(), b.cy() - 1.5f, 11, 5.5f, Shade(c, 0.8f));
        if (k == 2) {
            Star(img, b.cx(), b.cy() - 1.5f, 5, gen::Lighten(c, 0.6f));
        } else {
            img.FillEllipse(b.cx(), b.cy() - 1.5f, 8, 3.5f, gen::Lighten(c, 0.3f));
        }
    }
}

void PaintBlinkers(Image& img) {
    // Frame 18 points left (dir −1) and frame 19 points right (dir +1).
    for (int k : {18, 19}) {
        const Box b = ToBox(H(k));
        const int dir = k == 18 ? -1 : 1;
        const Box in = b.Inset(2);
        // The polygon has its tip at the left middle, the head back to in.x + 18, and the shaft
        // between in.y + 10 and in.b() − 10. inset pulls in the tip, the head corners and the
        // shaft's far end, but the shaft's top and bottom edges stay fixed.
        auto pts = [&](float inset) {
            std::vector<float> p = {in.x + inset,   in.cy(),       in.x + 18,      in.y + inset,
                                    in.x + 18,      in.y + 10,     in.r() - inset, in.y + 10,
                                    in.r() - inset, in.b() - 10,   in.x + 18,      in.b() - 10,
                                    in.x + 18,      in.b() - inset};
            // For the right arrow every x is reflected about the box centre with x' = in.x +
            // in.r() − x. The tip at in.x therefore moves to in.r(), and the head at in.x + 18
            // moves to in.r() − 18.
            if (dir > 0) {
                for (size_t i = 0; i < p.size(); i += 2)
                    p[i] = in.x + in.r() - p[i];
            }
            return p;
        };
        // The dark outline pass uses inset 0, and the bright pass inset by 2.5 covers it except
        // for a thin border.
        img.FillPolygon(pts(0), Rgb(10, 60, 10));
        img.FillPolygon(pts(2.5f),
                        gen::VerticalGradient(in.y, Rgb(160, 255, 120), in.b(), Rgb(40, 190, 40)));
    }
    {  // hazard lamp: red triangle in a triangle
        const Box b = ToBox(H(20));
        const float cx = b.cx();
        // Four nested triangles alternate dark and bright. The result is a bright triangle with a
        // dark outline around a smaller bright triangle with its own dark outline.
        img.FillPolygon({cx, b.y + 1, b.r() - 1, b.b() - 3, b.x + 1, b.b() - 3}, Rgb(120, 0, 0));
        img.FillPolygon({cx, b.y + 4, b.r() - 4, b.b() - 5, b.x + 4, b.b() - 5}, Rgb(255, 60, 40));
        img.FillPolygon({cx, b.y + 11, b.r() - 10, b.b() - 8, b.x + 10, b.b() - 8}, Rgb(120, 0, 0));
        img.FillPolygon({cx, b.y + 14, b.r() - 12.5f, b.b() - 9.5f, b.x + 12.5f, b.b() - 9.5f},
                        Rgb(255, 60, 40));
    }
}

// type 0..8 selects frame 21 + type and an entry of the nine-colour bases table, so type must stay
// in that range. Every type from 8 up falls to the default (LANE) case.
void PaintMissionIcon(Image& img, int type) {
    const Box b = ToBox(H(21 + type));
    const float cx = b.cx(), cy = b.cy();
    static const Color bases[9] = {pal::kRed,        pal::kBlue,        pal::kOrange,
                                   pal::kGreen,      Rgb(120, 70, 200), Rgb(30, 110, 220),
                                   Rgb(200, 40, 40), Rgb(130, 100, 60), Rgb(0, 150, 150)};
    const Color base = bases[type];
    // The white disc of radius 36 behind the radius-33 gradient face leaves a 3 px white ring.
    img.FillCircle(cx, cy, 36, gen::kWhite);
    img.FillCircle(
        cx, cy, 33,
        gen::VerticalGradient(cy - 33, gen::Lighten(base, 0.3f), cy + 33, Shade(base, 0.7f)));
    const Color ink = gen::kWhite;
    switch (type) {
        case 0: {  // SPEED: speedometer
            // The radius-22 ring centred at cy + 6 is cut by a rectangle that ends at cy + 12.
            // This keeps the upper half of the dial plus a short stretch below the pivot line.
            img.FillSdf(gen::Intersect(gen::RingSdf(cx, cy + 6, 22, 3),
                                       gen::RoundedRectSdf(cx - 30, cy - 30, 60, 42, 0)),
                        Solid(ink), cx - 30, cy - 30, 60, 50);
            for (int i = 0; i <= 6; ++i) {
                // a runs from π to 2π in seven steps. With y pointing down, sin is negative there,
                // so the ticks fan over the top from left to right.
                const float a = kPi + kPi * i / 6;
                img.DrawLine(cx + std::cos(a) * 14, cy + 6 + std::sin(a) * 14,
                             cx + std::cos(a) * 18, cy + 6 + std::sin(a) * 18, 2, ink);
            }
            // The needle goes from the pivot (cx, cy + 6) to (cx + 14, cy − 8), pointing up-right
            // at 45°.
            img.DrawLine(cx, cy + 6, cx + 14, cy - 8, 3.5f, pal::kYellow);
            img.FillCircle(cx, cy + 6, 4, ink);
            break;
        }
        case 1: {  // HIGHWAY: road in perspective with dashes
            // The road is a trapezoid 16 wide at cy − 24 and 52 wide at cy + 24.
            img.FillPolygon({cx - 8, cy - 24, cx + 8, cy - 24, cx + 26, cy + 24, cx - 26, cy + 24},
                            Rgb(50, 54, 60));
            img.DrawLine(cx - 8, cy - 24, cx - 26, cy + 24, 2, ink);
            img.DrawLine(cx + 8, cy - 24, cx + 26, cy + 24, 2, ink);
            for (int i = 0; i < 3; ++i) {
                const float y = cy - 18 + i * 15;
                // The dashes grow down the road: i = 0 gives a 2x7 dash at cy − 18, and i = 2 a
                // 4x11 dash at cy + 12.
                img.FillRect(cx - 1 - i * 0.5f, y, 2 + i, 7 + i * 2, pal::kYellow);
            }
            break;
        }
        case 2: {  // DRIFT: car sliding along a curved skid
            // Two arcs share the centre (cx + 24, cy + 22) with radii 34 and 24. The clip
            // rectangle spans x from cx − 30 to cx + 10, so only their left parts show as two skid
            // lines.
            img.FillSdf(gen::Intersect(gen::RingSdf(cx + 24, cy + 22, 34, 2.5f),
                                       gen::RoundedRectSdf(cx - 30, cy - 30, 40, 60, 0)),
                        Solid(WithAlpha(gen::kBlack, 0.6f)), cx - 30, cy - 30, 60, 60);
            img.FillSdf(gen::Intersect(gen::RingSdf(cx + 24, cy + 22, 24, 2.5f),
                                       gen::RoundedRectSdf(cx - 30, cy - 30, 40, 60, 0)),
                        Solid(WithAlpha(gen::kBlack, 0.6f)), cx - 30, cy - 30, 60, 60);
            // The car is drawn upright into a 40x40 scratch image centred at (20, 20), and only
            // then rotated onto the icon.
            Image car(40, 40);
            CarTop(car, 20, 20, 34, gen::kWhite);
            // Turn the car 40 degrees by resampling it.
            const float a = 0.7f, ca = std::cos(a), sa = std::sin(a);
            // Each pixel centre of a 44x44 target grid is rotated back by 0.7 rad about (22, 22)
            // into car space about (20, 20), and the nearest pixel is taken by flooring.
            for (int y = 0; y < 44; ++y) {
                for (int x = 0; x < 44; ++x) {
                    const float dx = x - 22 + 0.5f, dy = y - 22 + 0.5f;
                    const int sx = static_cast<int>(std::floor(dx * ca + dy * sa + 20));
                    const int sy = static_cast<int>(std::floor(-dx * sa + dy * ca + 20));
                    const Color c = car.Get(sx, sy);
                    // Pixels with zero alpha are skipped, so the icon shows through around the
                    // car.
                    if (c.a > 0)
                        img.Blend(static_cast<int>(cx) - 18 + x, static_cast<int>(cy) - 26 + y, c);
                }
            }
            break;
        }
        case 3: {  // FUEL: pump
            img.FillRoundedRect(cx - 16, cy - 20, 22, 40, 3, ink);
            // The pump's display window is cut from the white body in a darker tone of the icon's
            // base colour. The three line segments after it form the hose.
            img.FillRect(cx - 12, cy - 15, 14, 10, Shade(base, 0.6f));
            img.DrawLine(cx + 6, cy - 12, cx + 16, cy - 4, 3, ink);
            img.DrawLine(cx + 16, cy - 4, cx + 16, cy + 12, 3, ink);
            img.DrawLine(cx + 16, cy + 12, cx + 8, cy + 14, 3, ink);
            break;
        }
        case 4: {  // VIP ESCORT: a passenger in a suit with a star
            img.FillCircle(cx, cy - 11, 10, Rgb(250, 214, 176));
            img.FillRoundedRect(cx - 18, cy + 1, 36, 24, 10, Rgb(30, 30, 40));
            // A white shirt triangle sits at the collar, with a red tie polygon on top of it.
            img.FillPolygon({cx - 4, cy + 1, cx + 4, cy + 1, cx, cy + 14}, ink);
            img.FillPolygon(
                {cx - 1.5f, cy + 3, cx + 1.5f, cy + 3, cx + 2, cy + 14, cx - 2, cy + 14},
                pal::kRed);
            Star(img, cx + 19, cy - 18, 8, pal::kYellow);
            break;
        }
        case 5: {  // PARKING: the P sign
            img.FillRoundedRect(cx - 20, cy - 22, 40, 44, 6, ink);
            // The letter is nudged 1 px right of centre.
            gen::BoldFont().DrawCentered(img, "P", cx + 1, cy, 38, Shade(base, 0.8f));
            break;
        }
        case 6: {  // BROKEN BRAKE: disc with a crack and a warning mark
            img.FillCircle(cx, cy, 22, ink);
            // The hub is painted in a darker base colour so it reads as a hole in the white disc.
            // The two darker lines after it form the crack.
            img.FillCircle(cx, cy, 8, Shade(base, 0.6f));
            img.DrawLine(cx + 6, cy - 20, cx - 2, cy - 8, 2.5f, Shade(base, 0.5f));
            img.DrawLine(cx - 2, cy - 8, cx + 4, cy + 2, 2.5f, Shade(base, 0.5f));
            // The warning triangle overlaps the disc's lower right, and the "!" is centred 13 px
            // below the triangle's apex.
            img.FillPolygon({cx + 16, cy - 4, cx + 30, cy + 22, cx + 2, cy + 22}, pal::kYellow);
            gen::BoldFont().DrawCentered(img, "!", cx + 16, cy + 13, 16, Rgb(40, 30, 0));
            break;
        }
        case 7: {  // TRUCK
            img.FillRoundedRect(cx - 26, cy - 16, 32, 26, 2, ink);
            // The cab is a five-point polygon, so its front slopes from (cx + 20, cy − 8) to (cx +
            // 27, cy + 1).
            img.FillPolygon({cx + 8, cy - 8, cx + 20, cy - 8, cx + 27, cy + 1, cx + 27, cy + 10,
                             cx + 8, cy + 10},
                            ink);
            img.FillPolygon({cx + 11, cy - 5, cx + 19, cy - 5, cx + 23, cy + 1, cx + 11, cy + 1},
                            Shade(base, 0.6f));
            // Three wheels at cx − 17, cx − 5 and cx + 18, each a dark tyre with a white hub.
            for (float wx : {cx - 17, cx - 5, cx + 18}) {
                img.FillCircle(wx, cy + 12, 5.5f, Rgb(20, 20, 22));
                img.FillCircle(wx, cy + 12, 2, ink);
            }
            break;
        }
        default: {  // LANE: three lanes with an arrow moving over
            // i = −1 and i = 1 put two dashed lane lines at cx ∓ 9. Each has three 10-high dashes,
            // 18 apart, from cy − 24 down.
            for (int i = -1; i <= 1; i += 2) {
                for (int k = 0; k < 3; ++k) {
                    img.FillRect(cx + i * 9 - 1.5f, cy - 24 + k * 18, 3, 10, ink);
                }
            }
            // The yellow path runs up the left lane, then diagonally over to the right, and ends
            // in a triangular arrowhead.
            img.DrawLine(cx - 18, cy + 20, cx - 18, cy + 2, 4, pal::kYellow);
            img.DrawLine(cx - 18, cy + 2, cx + 14, cy - 10, 4, pal::kYellow);
            img.FillPolygon({cx + 10, cy - 21, cx + 24, cy - 14, cx + 16, cy - 1}, pal::kYellow);
            break;
        }
    }
}

void PaintTurnArrows(Image& img) {
    // 30 right turn, 31 turn back (U), 32 left turn: white arrows on a green
    // direction-sign square.
    for (int k = 30; k <= 32; ++k) {
        const Box b = ToBox(H(k));
        // A white rounded square inset 2 lies under a green one inset 5; the radii 14 and 11 keep
        // the white border 3 px wide all round.
        img.FillRoundedRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 14, gen::kWhite);
        img.FillRoundedRect(b.x + 5, b.y + 5, b.w - 10, b.h - 10, 11,
                            gen::VerticalGradient(b.y, Rgb(30, 150, 80), b.b(), Rgb(10, 90, 50)));
        const float cx = b.cx(), cy = b.cy();
        const float t = 11;
        // U-turn: the right shaft rises to cy − 4, the top half of a radius-14 ring centred (cx,
        // cy − 4) joins cx + 14 to cx − 14, and a downward arrowhead ends at cy + 28.
        if (k == 31) {
            // Up the right side, round the top, down the left with a head.
            img.DrawLine(cx + 14, cy + 30, cx + 14, cy - 4, t, gen::kWhite);
            img.FillSdf(gen::Intersect(gen::RingSdf(cx, cy - 4, 14, t * 0.5f),
                                       gen::RoundedRectSdf(cx - 30, cy - 30, 60, 26, 0)),
                        Solid(gen::kWhite), cx - 30, cy - 30, 60, 30);
            img.DrawLine(cx - 14, cy - 4, cx - 14, cy + 8, t, gen::kWhite);
            img.FillPolygon({cx - 30, cy + 6, cx + 2, cy + 6, cx - 14, cy + 28}, gen::kWhite);
        } else {
            // s = 1 for frame 30 and −1 for frame 32, so every x offset is mirrored and the left
            // turn is the right turn flipped.
            const float s = k == 30 ? 1.0f : -1.0f;
            img.DrawLine(cx - s * 12, cy + 32, cx - s * 12, cy - 2, t, gen::kWhite);
            // For frame 30 the ring spans cx − 12 to cx + 16, and the clip square spans cx − 30 to
            // cx − 2 and cy − 30 to cy − 2. That keeps the quarter arc from the shaft top at (cx −
            // 12, cy − 2) to (cx + 2, cy − 16). For frame 32 the square moves to cx + 2 and the
            // ring centre to cx − 2.
            img.FillSdf(
                gen::Intersect(gen::RingSdf(cx + s * 2, cy - 2, 14, t * 0.5f),
                               gen::RoundedRectSdf(k == 30 ? cx - 30 : cx + 2, cy - 30, 28, 28, 0)),
                Solid(gen::kWhite), cx - 30, cy - 30, 60, 30);
            // A short horizontal stub continues from the arc's end to the arrowhead, whose tip is
            // at cx + s·32.
            img.DrawLine(cx + s * 2, cy - 16, cx + s * 10, cy - 16, t, gen::kWhite);
            img.FillPolygon({cx + s * 8, cy - 32, cx + s * 32, cy - 16, cx + s * 8, cy},
                            gen::kWhite);
        }
    }
}

void PaintLaneSign(Image& img) {
    const Box b = ToBox(H(33));
    img.FillRoundedRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 8, gen::kWhite);
    img.FillRoundedRect(b.x + 4, b.y + 4, b.w - 8, b.h - 8, 6,
                        gen::VerticalGradient(b.y, Rgb(40, 110, 220), b.b(), Rgb(16, 60, 150)));
    // The two dashed dividers sit at b.x + 60 and b.x + 120, each with four 7-high dashes 12
    // apart.
    for (int i = 1; i <= 2; ++i) {
        const float x = b.x + 60 * i;
        for (int k = 0; k < 4; ++k)
            img.FillRect(x - 1.5f, b.y + 8 + k * 12, 3, 7, gen::kWhite);
    }
    for (int i = 0; i < 3; ++i) {
        // The three arrows are centred at b.x + 30, 90 and 150, halfway between the dividers.
        const float x = b.x + 30 + 60 * i;
        img.FillRect(x - 4, b.y + 22, 8, 26, gen::kWhite);
        img.FillPolygon({x - 12, b.y + 24, x, b.y + 9, x + 12, b.y + 24}, gen::kWhite);
    }
    // The marker frame: a yellow pointer down onto the lane.
    const Box m = ToBox(H(34));
    // The pentagon has straight sides down to m.y + 24 and then narrows to a point at the frame's
    // bottom centre. The second, inset copy leaves a dark brown rim about 2.5 px wide.
    img.FillPolygon({m.x + 1, m.y + 1, m.r() - 1, m.y + 1, m.r() - 1, m.y + 24, m.cx(), m.b() - 1,
                     m.x + 1, m.y + 24},
                    Rgb(120, 70, 0));
    img.FillPolygon({m.x + 3.5f, m.y + 3.5f, m.r() - 3.5f, m.y + 3.5f, m.r() - 3.5f, m.y + 23,
                     m.cx(), m.b() - 5, m.x + 3.5f, m.y + 23},
                    gen::VerticalGradient(m.y, Rgb(255, 240, 120), m.b(), Rgb(255, 170, 0)));
}

void PaintGearLever(Image& img) {
    const Box s = ToBox(H(35));
    // Slot plate; the knob runs in the groove (centre x 41.5, y 71..191) and
    // the letters sit on the left at x 14.5, y 76 + 40 g.
    img.FillRoundedRect(s.x + 1, s.y + 1, s.w - 2, s.h - 2, 14, Rgb(20, 22, 26, 0.92f));
    img.StrokeRoundedRect(s.x + 1, s.y + 1, s.w - 2, s.h - 2, 14, 2, Rgb(110, 116, 128));
    // The groove spans s.x + 36 to s.x + 47, which gives the centre x 41.5 quoted above. A lighter
    // inner strip inset about 1.5 gives it depth.
    img.FillRoundedRect(s.x + 36, s.y + 58, 11, 146, 5.5f, Rgb(4, 4, 6));
    img.FillRoundedRect(s.x + 37.5f, s.y + 60, 8, 142, 4, Rgb(40, 42, 48));
    // Detent marks sit right of the groove at y offsets 75, 115, 155 and 195, one per letter.
    for (int g = 0; g < 4; ++g) {
        img.FillRect(s.x + 50, s.y + 75 + 40 * g, 14, 2, Rgb(110, 116, 128));
    }
    // Knob: a ball seen from above.
    const Box k = ToBox(H(36));
    // The shadow ellipse is slightly larger than the ball and offset (1, 2) at 50% black.
    img.FillEllipse(k.cx() + 1, k.cy() + 2, 23, 19.5f, WithAlpha(gen::kBlack, 0.5f));
    img.FillSdf(
        gen::EllipseSdf(k.cx(), k.cy(), 22, 19),
        gen::RadialGradient(k.cx() - 7, k.cy() - 7, 28, Rgb(120, 124, 134), Rgb(16, 16, 20)), k.x,
        k.y, k.w, k.h);
    img.FillEllipse(k.cx() - 7, k.cy() - 7, 6, 4, WithAlpha(gen::kWhite, 0.5f));
    // Letters: P R N D, lit (row at y 0) and dim (row at y 27).
    const char* letters = "PRND";
    for (int g = 0; g < 4; ++g) {
        for (int lit = 0; lit < 2; ++lit) {
            // Letter g uses frame 37 + 2g when lit and 38 + 2g when dim, so P takes 37/38 and D
            // takes 43/44.
            const Box b = ToBox(H(lit ? 37 + 2 * g : 38 + 2 * g));
            const std::string t(1, letters[g]);
            if (lit) {
                // A lit letter gets an orange rounded backing and is drawn in white at size 21; a
                // dim letter has no backing and is drawn in grey at size 19.
                img.FillRoundedRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 5, pal::kOrange);
                gen::BoldFont().DrawCentered(img, t, b.cx(), b.cy(), 21, gen::kWhite);
            } else {
                gen::BoldFont().DrawCentered(img, t, b.cx(), b.cy(), 19, Rgb(150, 156, 166));
            }
        }
    }
}

// Draws a round dial with ticks + 1 ticks spread evenly from bearing a0 to a1. Every majorEvery-th
// tick is longer (10 px instead of 6) and thicker. The labels are spread over the same sweep at
// radius r − 19. ticks must be positive and labelCount at least 2, because they are used as
// divisors.
void Gauge(Image& img, float cx, float cy, float r, float a0, float a1, int ticks, int majorEvery,
           const char* const* labels, int labelCount) {
    // Angles are screen bearings in degrees, clockwise from straight up.
    auto at = [&](float bearing, float rr, float& x, float& y) {
        // Subtracting 90 maps bearing 0 to −90°, which is straight up once y points down. Bearing
        // 90 becomes angle 0, to the right of the centre.
        const float a = (bearing - 90.0f) * kPi / 180.0f;
        x = cx + std::cos(a) * rr;
        y = cy + std::sin(a) * rr;
    };
    // Three discs stack up: a grey bezel reaching r + 5, a black gap reaching r + 2, and the face
    // of radius r lit from above the centre.
    img.FillCircle(cx, cy, r + 5, Rgb(120, 126, 138));
    img.FillCircle(cx, cy, r + 2, Rgb(8, 8, 10));
    img.FillCircle(
        cx, cy, r,
        gen::RadialGradient(cx, cy - r * 0.4f, r * 1.3f, Rgb(40, 44, 52), Rgb(10, 10, 12)));
    for (int i = 0; i <= ticks; ++i) {
        const float bearing = a0 + (a1 - a0) * i / ticks;
        const bool major = i % majorEvery == 0;
        float x0, y0, x1, y1;
        at(bearing, r - 2, x0, y0);
        at(bearing, r - (major ? 10 : 6), x1, y1);
        img.DrawLine(x0, y0, x1, y1, major ? 2.2f : 1.2f, gen::kWhite);
    }
    for (int i = 0; i < labelCount; ++i) {
        // Label i sits at fraction i / (labelCount − 1) of the sweep, so the first label lands on
        // a0 and the last on a1.
        const float bearing = a0 + (a1 - a0) * i / (labelCount - 1);
        float x, y;
        at(bearing, r - 19, x, y);
        gen::BoldFont().DrawCentered(img, labels[i], x, y, 9, gen::kWhite);
    }
}

void PaintDashboard(Image& img) {
    const Box b = ToBox(H(45));
    // Dash top: a shallow arch; the gauges sit in two hooded pods.
    gen::Sdf dash = gen::RoundedRectSdf(b.x, b.y + 26, b.w, b.h - 26, 10);
    dash = gen::Union(dash, gen::CircleSdf(b.x + 261, b.y + 60, 56));
    dash = gen::Union(dash, gen::CircleSdf(b.x + 534, b.y + 60, 56));
    dash = gen::Union(dash, gen::RoundedRectSdf(b.x + 300, b.y + 12, 200, 40, 12));
    img.FillSdf(dash, gen::VerticalGradient(b.y, Rgb(64, 66, 74), b.b(), Rgb(20, 20, 24)), b.x, b.y,
                b.w, b.h);
    // Subtracting the shape shrunk by 2.5 from itself leaves a 2.5 px band just inside the
    // outline. That band is painted as a lighter rim.
    img.FillSdf(gen::Subtract(dash, gen::Inflate(dash, -2.5f)), Solid(Rgb(100, 104, 116)), b.x, b.y,
                b.w, b.h);
    // Grain of the dash top.
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.b()); ++y) {
        for (int x = static_cast<int>(b.x); x < static_cast<int>(b.r()); ++x) {
            // Grain is added only more than 3 px inside the shape, so it never touches the rim.
            // The noise is shifted by 0.5 so that its sign chooses lighten or darken, with
            // strength |n| · 0.12.
            if (dash(x + 0.5f, y + 0.5f) < -3) {
                const float n = gen::FractalNoise(x * 0.35f, y * 0.35f, 2, 7) - 0.5f;
                img.Blend(x, y, n > 0 ? gen::kWhite : gen::kBlack, std::fabs(n) * 0.12f);
            }
        }
    }
    // Speedometer: 0 at bearing 225, 1.35 degrees per unit, 0..200.
    static const char* const speed[] = {"0", "40", "80", "120", "160", "200"};
    // The 270° sweep is split into 20 ticks of 13.5°, with a major tick every 27°, that is every
    // 20 units. The six labels fall 54° apart, every 40 units.
    Gauge(img, b.x + 261, b.y + 60, 48, 225, 225 + 270, 20, 2, speed, 6);
    // Fuel gauge: E at bearing 135, F at 47 (right of the pivot).
    const float fx = b.x + 534, fy = b.y + 60;
    // This dial is drawn by hand rather than with Gauge: the same three discs, with radius 48 for
    // the face.
    img.FillCircle(fx, fy, 53, Rgb(120, 126, 138));
    img.FillCircle(fx, fy, 50, Rgb(8, 8, 10));
    img.FillCircle(fx, fy, 48,
                   gen::RadialGradient(fx, fy - 20, 62, Rgb(40, 44, 52), Rgb(10, 10, 12)));
    for (int i = 0; i <= 4; ++i) {
        // Five ticks run from bearing 135 down to 47 in 22° steps, anticlockwise. Only i = 0, the
        // E end, is red.
        const float bearing = 135 - 88.0f * i / 4;
        const float a = (bearing - 90.0f) * kPi / 180.0f;
        const Color c = i == 0 ? pal::kRed : gen::kWhite;
        img.DrawLine(fx + std::cos(a) * 46, fy + std::sin(a) * 46, fx + std::cos(a) * 37,
                     fy + std::sin(a) * 37, 2.2f, c);
    }
    {
        // E and F sit at radius 28 on the end bearings, inside the 37..46 tick band.
        const float aE = (135 - 90.0f) * kPi / 180.0f, aF = (47 - 90.0f) * kPi / 180.0f;
        gen::BoldFont().DrawCentered(img, "E", fx + std::cos(aE) * 28, fy + std::sin(aE) * 28, 11,
                                     pal::kRed);
        gen::BoldFont().DrawCentered(img, "F", fx + std::cos(aF) * 28, fy + std::sin(aF) * 28, 11,
                                     gen::kWhite);
        // Pump symbol on the left half.
        img.FillRoundedRect(fx - 30, fy - 8, 12, 18, 2, Rgb(200, 204, 212));
        img.FillRect(fx - 28, fy - 5, 8, 5, Rgb(20, 20, 24));
        img.DrawLine(fx - 17, fy - 4, fx - 13, fy + 2, 2, Rgb(200, 204, 212));
    }
    // Dark sockets where the blinker and hazard lamps light up.
    for (float x : {334.0f, 398.0f, 462.0f}) {
        img.FillRoundedRect(b.x + x - 24, b.y + 38 - 20, 48, 40, 8, Rgb(10, 10, 12));
        img.StrokeRoundedRect(b.x + x - 24, b.y + 38 - 20, 48, 40, 8, 1.5f, Rgb(90, 94, 104));
    }
}

void PaintNeedle(Image& img) {
    // Points straight down from the pivot at the frame centre; drawn rotated.
    const Box b = ToBox(H(46));
    const float cx = b.cx(), cy = b.cy();
    // The long part runs 44 px down from the pivot, narrowing from 6 px to 2 px wide. A 10 px tail
    // points up, and a two-tone hub covers the join.
    img.FillPolygon({cx - 3, cy, cx + 3, cy, cx + 1, cy + 44, cx - 1, cy + 44}, Rgb(255, 70, 30));
    img.FillPolygon({cx - 2.5f, cy, cx + 2.5f, cy, cx + 2, cy - 10, cx - 2, cy - 10},
                    Rgb(255, 70, 30));
    img.FillCircle(cx, cy, 7, Rgb(30, 30, 34));
    img.FillCircle(cx, cy, 5, Rgb(150, 156, 166));
}

void PaintMissionGauge(Image& img) {
    {
        const Box b = ToBox(H(47));
        img.FillRoundedRect(b.x, b.y, b.w, b.h, 6, Rgb(200, 206, 216));
        // The frame is inset 2 with an 85%-opaque dark fill, leaving a light 2 px border.
        img.FillRoundedRect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 5, Rgb(16, 20, 28, 0.85f));
        // i = 1..9 places marks at the tenths of the inner height, counted from the inner top.
        for (int i = 1; i < 10; ++i) {
            img.FillRect(b.x + 2, b.y + 2 + (b.h - 4) * i / 10.0f, 4, 1,
                         WithAlpha(gen::kWhite, 0.4f));
        }
    }
    {
        const Box b = ToBox(H(48));
        // Frames 48 and 50 are flat horizontal gradient strips, and frame 49 is a solid red fill.
        img.FillRect(b.x, b.y, b.w, b.h,
                     gen::LinearGradient(b.x, 0, Rgb(150, 240, 90), b.r(), 0, Rgb(40, 150, 20)));
    }
    {
        const Box b = ToBox(H(50));
        img.FillRect(b.x, b.y, b.w, b.h,
                     gen::LinearGradient(b.x, 0, Rgb(120, 200, 255), b.r(), 0, Rgb(20, 90, 210)));
    }
    {
        const Box b = ToBox(H(49));
        img.FillRect(b.x, b.y, b.w, b.h, Rgb(255, 50, 30));
    }
}

void PaintGrades(Image& img) {
    const char* words[3] = {"GOOD", "GREAT", "PERFECT"};
    const Color fills[3] = {Rgb(120, 220, 255), Rgb(140, 240, 80), Rgb(255, 220, 40)};
    const Color outlines[3] = {Rgb(10, 50, 120), Rgb(20, 90, 10), Rgb(150, 40, 0)};
    for (int k = 0; k < 3; ++k) {
        const Box b = ToBox(H(51 + k));
        // Clipping to the frame keeps the PERFECT rays, which reach 92 px sideways, and the
        // outlined text out of neighbouring frames. It is cleared at the end of each pass.
        img.SetClip(H(51 + k).x, H(51 + k).y, H(51 + k).w, H(51 + k).h);
        if (k == 2) {
            // Twelve rays at 30° steps run from an inner ellipse of radii 30x20 to an outer one of
            // 92x50, so they spread wider than they are tall.
            for (int i = 0; i < 12; ++i) {
                const float a = 2 * kPi * i / 12;
                img.DrawLine(b.cx() + std::cos(a) * 30, b.cy() + std::sin(a) * 20,
                             b.cx() + std::cos(a) * 92, b.cy() + std::sin(a) * 50, 3,
                             WithAlpha(pal::kYellow, 0.5f));
            }
        }
        // The font size is capped at 46 and fitted to the frame width minus 16.
        const float size = gen::BoldFont().FitSize(words[k], 46, b.w - 16);
        OutlinedText(img, words[k], b.cx(), b.cy(), size, fills[k], outlines[k], 3);
        img.ClearClip();
    }
}

void PaintBalloon(Image& img) {
    const Box b = ToBox(H(55));
    // The balloon's centre is 30 px below the frame top. The string runs from just under it down
    // to 16 px above the frame bottom, ending inside the gift box.
    const float cx = b.cx(), cy = b.y + 30;
    img.DrawLine(cx, cy + 28, cx - 4, b.b() - 16, 1.5f, Rgb(240, 240, 240));
    img.FillPolygon({cx - 4, cy + 26, cx + 4, cy + 26, cx, cy + 31}, Rgb(180, 20, 30));
    // The SDF fill is limited to the top 62 rows of the frame, which covers the balloon (cy + 28 =
    // b.y + 58).
    img.FillSdf(gen::EllipseSdf(cx, cy, 24, 28),
                gen::RadialGradient(cx - 8, cy - 10, 36, Rgb(255, 120, 120), Rgb(190, 16, 30)), b.x,
                b.y, b.w, 62);
    img.FillEllipse(cx - 9, cy - 12, 5, 8, WithAlpha(gen::kWhite, 0.55f));
    // A gift box hanging under it.
    const float gx = cx - 4, gy = b.b() - 10;
    img.FillRoundedRect(gx - 10, gy - 8, 20, 16, 2, pal::kGold);
    img.FillRect(gx - 2, gy - 8, 4, 16, pal::kRed);
    img.FillRect(gx - 10, gy - 2, 20, 4, pal::kRed);
}

void PaintSuccessPicture(Image& img) {
    const Box b = ToBox(U(20));
    // Everything below is clipped to the frame, since the rays and confetti would otherwise reach
    // past it.
    img.SetClip(U(20).x, U(20).y, U(20).w, U(20).h);
    const float cx = b.cx();
    // Rays, podium, trophy, chequered flags and confetti. The cup stands low
    // on its podium, keeping the frame's upper part clear: on a tall screen
    // that is where the car drives past behind it.
    const float cupY = b.y + 150;
    // Sixteen thin wedges, each 0.09 rad wide and 110 long, fan out from the cup's centre at 22.5°
    // steps.
    for (int i = 0; i < 16; ++i) {
        const float a = 2 * kPi * i / 16;
        const float a2 = a + 0.09f;
        img.FillPolygon({cx, cupY, cx + std::cos(a) * 110, cupY + std::sin(a) * 110,
                         cx + std::cos(a2) * 110, cupY + std::sin(a2) * 110},
                        WithAlpha(pal::kYellow, 0.2f));
    }
    // The glow fades from 60% yellow at the centre to fully transparent at radius 56.
    img.FillCircle(cx, cupY, 56,
                   gen::RadialGradient(cx, cupY, 56, WithAlpha(pal::kYellow, 0.6f),
                                       WithAlpha(pal::kYellow, 0.0f)));
    Trophy(img, cx, cupY, 120, pal::kGold);
    Star(img, cx, cupY - 26, 13, gen::kWhite);
    // The podium's centre block is drawn after the two side blocks, so it overlaps them. The "1"
    // is placed on that block.
    img.FillRoundedRect(cx - 60, b.y + 212, 120, 36, 4, Rgb(60, 110, 200));
    img.FillRoundedRect(cx - 100, b.y + 230, 60, 50, 4, Rgb(170, 176, 186));
    img.FillRoundedRect(cx + 40, b.y + 236, 60, 44, 4, Rgb(200, 130, 70));
    img.FillRoundedRect(cx - 40, b.y + 230, 80, 56, 4, Rgb(40, 90, 180));
    OutlinedText(img, "1", cx, b.y + 258, 34, gen::kWhite, Rgb(10, 30, 80), 2);
    // The fixed seed gives the same confetti layout on every run.
    gen::Rng rng(20);
    const Color conf[4] = {pal::kRed, pal::kGreen, pal::kBlue, pal::kYellow};
    for (int i = 0; i < 40; ++i) {
        const float x = rng.Range(b.x + 6, b.r() - 6), y = rng.Range(b.y + 90, b.y + 200);
        const float a = rng.Range(0, kPi);
        // Pieces within 50 px of the centre line are skipped after their random values are drawn,
        // so the sequence for the remaining pieces stays the same. At most 40 pieces are drawn.
        if (std::fabs(x - cx) < 50 && y > b.y + 90) {
            continue;  // keep the cup clear
        }
        img.DrawLine(x, y, x + std::cos(a) * 5, y + std::sin(a) * 5, 3, conf[i % 4]);
    }
    // s = −1 and s = 1 place poles at cx ∓ 84. Each pole leans inward by 14 px over its 80 px
    // length.
    for (int s = -1; s <= 1; s += 2) {
        const float px = cx + s * 84, py = b.y + 170;
        img.DrawLine(px, py, px - s * 14, py + 80, 3, Rgb(200, 200, 200));
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i) {
                const Color c = ((i + j) % 2 == 0) ? gen::kWhite : Rgb(20, 20, 20);
                // The right flag extends from its pole toward +x and the left flag toward −x, each
                // 5x4 squares of 6 px starting with white.
                const float fx = s > 0 ? px + i * 6 : px - 30 + i * 6;
                img.FillRect(fx, py + j * 6, 6, 6, c);
            }
        }
    }
    img.ClearClip();
}

void PaintRepairIcon(Image& img) {
    const Box b = ToBox(U(7));
    img.FillCircle(b.cx(), b.cy(), 15.5f, pal::kOrange);
    // The white handle runs from lower left to upper right and ends in a round head. An orange 4x8
    // slot cut into the top of the head makes the wrench jaw.
    img.DrawLine(b.x + 10, b.b() - 10, b.r() - 12, b.y + 12, 5, gen::kWhite);
    img.FillCircle(b.r() - 11, b.y + 11, 6.5f, gen::kWhite);
    img.FillRect(b.r() - 13, b.y + 4, 4, 8, pal::kOrange);
}

}  // namespace

// Builds the UI atlas: uiFrames pictures first, then the HUD pieces, then the glyph rows. Each
// frame is painted by its own call, and the finished image is returned.
Image PaintUiAtlas() {
    const auto& info = atlas::Info(atlas::AtlasId::Ui);
    Image img(info.width, info.height);

    // Pictures of the driving and result screens.
    RoundIcon(img, U(0), pal::kBlue, 0);
    BackButton(img, U(1));
    RaceButton(img, U(2));
    CounterPlate(img, U(3), false);
    CounterPlate(img, U(4), true);
    {
        // See-through, so that a table of these rows never hides the car
        // behind it; the glyphs' dark edges keep the text readable.
        const Box b = ToBox(U(5)).Inset(1);
        // The frame is inset 1 for the outline and a further 1.5 for the fill. The stroke is
        // centred 0.75 inside the outline box with width 1.5, so it covers exactly the 1.5 px
        // border. Its radius, 14.25 = 13.5 + 0.75, follows the fill's corners.
        const Box in = b.Inset(1.5f);
        img.FillRoundedRect(
            in.x, in.y, in.w, in.h, 13.5f,
            gen::VerticalGradient(in.y, Rgb(30, 40, 58, 0.6f), in.b(), Rgb(11, 18, 32, 0.6f)));
        img.StrokeRoundedRect(b.x + 0.75f, b.y + 0.75f, b.w - 1.5f, b.h - 1.5f, 14.25f, 1.5f,
                              Rgb(110, 130, 160));
    }
    Plate(img, ToBox(U(6)).Inset(1), 15, Rgb(14, 22, 40), Rgb(230, 150, 60));
    PaintRepairIcon(img);
    // U(8) is filled completely with 60% white. The frames that follow (U(9)–U(11), U(19), H(7),
    // H(8)) get only a 2x2 patch at their origin.
    img.ClearRect(U(8).x, U(8).y, U(8).w, U(8).h, WithAlpha(gen::kWhite, 0.6f));
    img.ClearRect(U(9).x, U(9).y, 2, 2, Rgb(30, 34, 42));  // condition bar back
    img.ClearRect(U(10).x, U(10).y, 2, 2, pal::kGreen);    // no repair needed
    img.ClearRect(U(11).x, U(11).y, 2, 2, pal::kRed);      // repair needed
    ArrowButton(img, U(12), -1);
    ArrowButton(img, U(13), 1);
    ArrowButton(img, U(14), -1);
    ArrowButton(img, U(15), 1);
    RoundIcon(img, U(16), pal::kGreen, 0);
    Dot(img, U(17), pal::kOrange);
    Dot(img, U(18), Rgb(150, 160, 176));
    img.ClearRect(U(19).x, U(19).y, 2, 2, Rgb(8, 14, 26, 0.85f));  // bottom band
    PaintSuccessPicture(img);
    {
        const Box b = ToBox(U(21));
        Plate(img, b.Inset(1), 15, Rgb(60, 14, 14), Rgb(230, 90, 70));
        OutlinedText(img, "VS", b.r() - 28, b.cy(), 18, pal::kYellow, Rgb(80, 10, 0), 1.5f);
    }

    // HUD pieces.
    SteeringWheel(img, ToBox(H(0)).cx(), ToBox(H(0)).cy(), 100, true);
    PaintPedals(img);
    PaintCameraButton(img);
    PaintCountdown(img);
    img.ClearRect(H(7).x, H(7).y, 2, 2, gen::kWhite);
    img.ClearRect(H(8).x, H(8).y, 2, 2, gen::kBlack);  // veils, mirror backs, panels
    PaintUnitPlates(img);
    PaintCoins(img);
    PaintBlinkers(img);
    // Mission types 0..8 fill frames 21..29.
    for (int t = 0; t < 9; ++t)
        PaintMissionIcon(img, t);
    PaintTurnArrows(img);
    PaintLaneSign(img);
    PaintGearLever(img);
    PaintDashboard(img);
    PaintNeedle(img);
    PaintMissionGauge(img);
    PaintGrades(img);
    PaintBalloon(img);

    // The glyph rows are painted last, after every sprite.
    PaintGlyphRows(img, atlas::uiFontRows);
    return img;
}

}  // namespace sprites
