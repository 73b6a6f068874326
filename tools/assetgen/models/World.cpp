/*
 * Builds the meshes and paints the textures for the world's props: the road junction, city blocks,
 * fences, traffic posts, barricade, checkpoint, sky, skid marks, parking bays and figures. Each
 * prop pairs a mesh builder with a painter. The builder picks atlas regions through UvRect
 * constants, and the painter fills those same pixel rectangles, so moving a region means changing
 * both sides. A mesh names its texture with the file name that WorldTextures uses for the painted
 * image. WorldMeshes and WorldTextures are the only entry points, and the props that repeat around
 * the junction are built as one arm along +z and appended four times at 90 degree steps.
 */
#include "tools/assetgen/models/World.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/common/Text.h"

namespace gen {
namespace {

// A full turn in radians. SkyMesh and PaintSky multiply fractions of a turn (0..1) by it.
constexpr float kTau = 6.28318531f;

// Turns a mesh about the z axis around a pivot (for raised arms).
void AppendTurnedZ(Mesh& dst, const Mesh& src, Vec3 pivot, float degrees) {
    // 0.0174532925 converts degrees to radians. This is the standard rotation about z, so positive
    // degrees swing +x towards +y: at 90 degrees a point one metre along +x from the pivot ends up
    // one metre above it.
    const float a = degrees * 0.0174532925f, c = std::cos(a), s = std::sin(a);
    // The index offset for the copied vertices. src's triangle indices count from zero, so without
    // the offset they would point at dst's older vertices.
    const uint32_t base = static_cast<uint32_t>(dst.vertices.size());
    for (const Vertex& v : src.vertices) {
        const Vec3 p = v.p - pivot;
        // Only the position is turned. u and v are copied as they are, and z does not change.
        dst.vertices.push_back({Vec3{p.x * c - p.y * s, p.x * s + p.y * c, p.z} + pivot, v.u, v.v});
    }
    for (uint32_t i : src.triangles) {
        dst.triangles.push_back(base + i);
    }
}

// Starts an empty mesh tagged with its name and texture file. The texture string has to match a
// name pushed in WorldTextures.
Mesh Named(const char* name, const char* texture) {
    Mesh m;
    m.name = name;
    m.textureName = texture;
    return m;
}

// Upward-facing rectangle x0..x1, z0..z1 at height y; r's top edge at z0.
void Ground(Mesh& m, float x0, float z0, float x1, float z1, float y, const UvRect& r) {
    // Hands Face the centre and two half-extents, half the width along +x and half the depth along
    // -z. Example: x 10..20, z 30..50 gives centre (15, y, 40) with half-extents 5 and -10.
    m.Face({(x0 + x1) / 2, y, (z0 + z1) / 2}, {(x1 - x0) / 2, 0, 0}, {0, 0, -(z1 - z0) / 2}, r);
}

// ---------------------------------------------------------------- roads
// road_road.jpg, 1024 x 512: lanes (20 m across x 10 m along), the same with
// the crossing, and the junction square.
const UvRect kLanes = Px(0, 0, 512, 256, 1024, 512);
// The crossing region is the lower half of the left column. At 512 px across 20 m, each 256 px row
// block covers 10 m along the road.
const UvRect kCrossing = Px(0, 256, 512, 256, 1024, 512);
// The junction square is the right half of the atlas, 512 x 512 px.
const UvRect kJunction = Px(512, 0, 512, 512, 1024, 512);

// One arm is built with the crossing in its first 10 m (z 10..20) and plain lanes after it. The
// arm is then appended at 0, 90, 180 and 270 degrees around the square centred on the origin.
Mesh RoadMesh() {
    Mesh m = Named("road", "road_road.jpg");
    Ground(m, -kRoadHalf, -kRoadHalf, kRoadHalf, kRoadHalf, 0, kJunction);
    Mesh arm;
    // Arm towards +z; the region's top edge is at the junction.
    Ground(arm, -kRoadHalf, 10, kRoadHalf, 20, 0, kCrossing);
    // z takes the values 20, 30, 40, 50 and 60, so five 10 m lane tiles carry the arm out to z =
    // 70.
    for (float z = 20; z < 70; z += 10) {
        Ground(arm, -kRoadHalf, z, kRoadHalf, z + 10, 0, kLanes);
    }
    for (int k = 0; k < 4; ++k) {
        m.Append(arm, {}, 90.0f * k);
    }
    return m;
}

// The noise loop below overwrites the base colour on every pixel. The base colour only matters
// where the loop would not reach.
Image PaintRoad() {
    Image img(1024, 512, Rgb(62, 63, 66));
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) {
            // The noise value is centred near zero and scaled by 0.08, so the asphalt stays a grey
            // close to 0.24, with a slight blue lift.
            const float n = FractalNoise(x * 0.09f, y * 0.09f, 3, 11) - 0.5f;
            const float g = 0.24f + n * 0.08f;
            img.Set(x, y, {g, g, g * 1.04f, 1});
        }
    }
    // 25.6 px per metre across. The same figure is used for metres along the road (256 px for 10
    // m), which is why 25.6f appears as a literal below.
    const float ppm = 512 / 20.0f;  // pixels per metre across
    // Maps metres across the road (-10..10) to pixel columns: X(-10) = 0, X(0) = 256, X(10) = 512.
    auto X = [&](float m) { return (m + 10) * ppm; };
    const Color white = Rgb(232, 232, 225), yellow = Rgb(235, 190, 40);
    // Region 0 is the lanes tile (rows 0..255) and region 1 is the crossing tile (rows 256..511).
    // Both get the same gutters and lines.
    for (int region = 0; region < 2; ++region) {
        const float oy = region * 256.0f;
        // Gutters, edge lines, centre lines, lane dashes (3 m of every 5 m).
        img.FillRect(0, oy, X(-9.6f), 256, Rgb(48, 48, 50));
        img.FillRect(X(9.6f), oy, 512 - X(9.6f), 256, Rgb(48, 48, 50));
        img.FillRect(X(-9.55f), oy, 0.15f * ppm, 256, white);
        img.FillRect(X(9.4f), oy, 0.15f * ppm, 256, white);
        img.FillRect(X(-0.25f), oy, 0.12f * ppm, 256, yellow);
        img.FillRect(X(0.13f), oy, 0.12f * ppm, 256, yellow);
        // Dashes, 3 m of every 5; the crossing's region keeps its first 5 m clear.
        for (float lane : {-6.4f, -3.2f, 3.2f, 6.4f}) {
            // In region 0, d is 0 and then 5, which draws dashes at metres 1..4 and 6..9. In
            // region 1, d starts at 5, so only the 6..9 dash is drawn, after the crossing and stop
            // line.
            for (float d = region == 0 ? 0 : 5; d < 10; d += 5) {
                img.FillRect(X(lane) - 0.07f * ppm, oy + (d + 1) * 25.6f, 0.14f * ppm, 3 * 25.6f,
                             white);
            }
        }
    }
    // The crossing next to the junction and a stop line behind it.
    for (float x = -9.2f; x < 9.2f; x += 1.2f) {
        // Stripes 0.6 m wide every 1.2 m, at x = -9.2, -8.0, ... 8.8, which makes 16 stripes. They
        // lie 0.3..3.3 m into the crossing tile.
        img.FillRect(X(x), 256 + 0.3f * 25.6f, 0.6f * ppm, 3.0f * 25.6f, white);
    }
    // The stop line lies 3.8..4.2 m into the crossing tile, spanning between the two white edge
    // lines.
    img.FillRect(X(-9.4f), 256 + 3.8f * 25.6f, X(9.4f) - X(-9.4f), 0.4f * 25.6f, white);
    // Junction square: plain, with the worn centre.
    img.FillCircle(768, 256, 120, Rgb(58, 58, 61, 0.35f));
    return img;
}

// ---------------------------------------------------------------- blocks
// road_block_1.png / road_block_2.png, 1024 x 1024: facade tiles (12 x 12 m)
// in four styles, ground floors, roof, paving, yard, kerb; fences at the bottom.
UvRect FacadeTile(int style, bool ground) {
    // Each style owns a 256 px column. Upper floors use row 0 and ground floors row 256, with a 2
    // px inset on every side: style 2's ground tile starts at pixel (514, 258).
    return Px(style * 256.0f + 2, ground ? 258 : 2, 252, 252, 1024, 1024);
}
const UvRect kRoof = Px(2, 514, 252, 252, 1024, 1024);
const UvRect kPaving = Px(258, 514, 252, 252, 1024, 1024);
const UvRect kYard = Px(514, 514, 252, 252, 1024, 1024);
const UvRect kKerbFace = Px(770, 514, 252, 60, 1024, 1024);
// Inset by half a texel: sampled from texel centres, the ends of sections
// laid end to end pick up nothing of their neighbours in the atlas (which
// showed as thin seams where two sections meet).
const UvRect kRailing = Px(0.5f, 770, 511, 125.5f, 1024, 1024);
// kBarrierTop lies in the plain block painted at 512..768 on the divider rows.
const UvRect kBarrier = Px(0, 898, 512, 124, 1024, 1024);
const UvRect kBarrierTop = Px(520, 898, 200, 124, 1024, 1024);

// Footprint corners in quarter-block metres and height in metres. style chooses one of the four
// facade columns (0..3).
struct Building {
    float x0, z0, x1, z1, height;
    int style;
};

void AddBuilding(Mesh& m, const Building& b, float base) {
    const float h = b.height;
    // One floor per 12 m, rounded, and at least one: 36 m gives 3 floors and 48 m gives 4. A
    // height that is not a multiple of 12 stretches its tiles.
    const int floors = std::max(1, int(std::lround(h / 12)));
    auto facade = [&](Vec3 a, Vec3 c, float width) {
        // a, c: bottom corners left to right seen from outside.
        const int nu = std::max(1, int(std::lround(width / 12)));
        const Vec3 step = (c - a) * (1.0f / nu);
        for (int i = 0; i < nu; ++i) {
            for (int f = 0; f < floors; ++f) {
                // Floors split the height evenly and start at base, which is the kerb top in
                // QuarterBlock.
                const float y0 = base + h * f / floors, y1 = base + h * (f + 1) / floors;
                const Vec3 l = a + step * float(i), r = a + step * float(i + 1);
                // The lowest floor takes the ground-floor tile (the shop fronts) and every floor
                // above takes the window tile.
                const UvRect t = FacadeTile(b.style, f == 0);
                // Corners go bottom-left, bottom-right, top-right, top-left as seen from outside.
                // v1 is the bottom of the region and v0 the top.
                m.Quad({{l.x, y0, l.z}, t.u0, t.v1}, {{r.x, y0, r.z}, t.u1, t.v1},
                       {{r.x, y1, r.z}, t.u1, t.v0}, {{l.x, y1, l.z}, t.u0, t.v0});
            }
        }
    };
    // The corner pairs are ordered left to right for a viewer outside each wall. Swapping a pair
    // would face that wall inwards.
    facade({b.x0, 0, b.z1}, {b.x1, 0, b.z1}, b.x1 - b.x0);  // +z
    facade({b.x1, 0, b.z0}, {b.x0, 0, b.z0}, b.x1 - b.x0);  // -z
    facade({b.x1, 0, b.z1}, {b.x1, 0, b.z0}, b.z1 - b.z0);  // +x
    facade({b.x0, 0, b.z0}, {b.x0, 0, b.z1}, b.z1 - b.z0);  // -x
    // The roof sits at base + h and covers the whole footprint.
    Ground(m, b.x0, b.z0, b.x1, b.z1, base + h, kRoof);
}

// variant indexes kLayouts directly, so it must be 0..3. Rows that have zero height only pad a
// layout to four entries and are skipped at the loop below. Every footprint stays within 16..68,
// which leaves the 10..16 band for pavement.
Mesh QuarterBlock(int variant) {
    static const Building kLayouts[4][4] = {
        {{16, 16, 40, 40, 36, 0},
         {44, 16, 68, 36, 24, 1},
         {16, 44, 36, 68, 24, 2},
         {44, 42, 68, 68, 12, 3}},
        {{16, 16, 68, 36, 24, 2},
         {16, 40, 36, 68, 36, 3},
         {40, 40, 68, 68, 12, 0},
         {0, 0, 0, 0, 0, 0}},
        {{16, 16, 44, 44, 48, 1},
         {48, 16, 68, 68, 24, 0},
         {16, 48, 44, 68, 12, 3},
         {0, 0, 0, 0, 0, 0}},
        {{16, 16, 30, 68, 24, 3},
         {34, 16, 68, 30, 36, 2},
         {34, 34, 68, 68, 24, 1},
         {0, 0, 0, 0, 0, 0}},
    };
    Mesh m;
    // Pavement along the two roads, yard behind.
    for (float t = 10; t < 70; t += 12) {
        Ground(m, 10, t, 16, t + 12, kKerb, kPaving);
        if (t >= 16 || t + 12 > 16) {
            // The strips along z = 10..16 start at x = 16 or later. That way the corner square
            // 10..16 is covered only by the strip along x.
            Ground(m, std::max(t, 16.0f), 10, t + 12, 16, kKerb, kPaving);
        }
    }
    // The yard covers the whole inner area at kerb height, and the buildings stand on it.
    Ground(m, 16, 16, 70, 70, kKerb, kYard);
    // Kerb faces towards the roads.
    for (float t = 10; t < 70; t += 12) {
        // Vertical kerb faces from the road up to kKerb: one along x = 10 and one along z = 10,
        // each 12 m wide per strip.
        m.Face({10, kKerb / 2, t + 6}, {0, 0, 6}, {0, kKerb / 2, 0}, kKerbFace);
        m.Face({t + 6, kKerb / 2, 10}, {-6, 0, 0}, {0, kKerb / 2, 0}, kKerbFace);
    }
    for (const Building& b : kLayouts[variant]) {
        if (b.height > 0) {
            AddBuilding(m, b, kKerb);
        }
    }
    return m;
}

Mesh BlockMesh() {
    // Each quarter k uses layout k turned 90*k degrees, so the four quarters around the origin all
    // differ.
    Mesh m = Named("block", "road_block_1.png");
    for (int k = 0; k < 4; ++k) {
        m.Append(QuarterBlock(k), {}, 90.0f * k);
    }
    return m;
}

// Fences: a concrete divider on the centre line of every arm and railings
// along the pavements.
Mesh FenceMesh() {
    // Shares the block atlas, where the railing and divider regions lie.
    Mesh m = Named("fence", "road_block_1.png");
    Mesh arm;
    // Six 10 m divider boxes, 0.4 m wide and 0.8 m tall, along the centre line from z = 10 to 70.
    for (float z = 10; z < 70; z += 10) {
        // Only the first three box faces get atlas regions. The other three are left as default
        // UvRect values.
        const UvRect faces[6] = {kBarrier, kBarrier, kBarrierTop, {}, {}, {}};
        arm.Box({-0.2f, 0, z}, {0.2f, 0.8f, z + 10}, faces);
    }
    // A 0.4 x 0.8 m cap on the divider's end at z = 10, the end nearest the junction.
    arm.Face({0, 0.4f, 10}, {-0.2f, 0, 0}, {0, 0.4f, 0}, kBarrierTop);
    // The railings stop short of the block's middle, where a parking bay
    // (6 m long, centred 70 m from the junction in the outer lane of either
    // side) lies along the kerb: 5 m clear of each end of the bay, so that
    // no railing stands between bay and pavement, nor in front of a car
    // parked in it when seen from the pavement at an angle.
    constexpr float kRailStart = 20, kRailEnd = 70 - 3 - 5.0f;
    constexpr int kSections = 4;
    // (62 - 20) / 4 / 2 = 5.25 m, so each section is 10.5 m long.
    constexpr float kHalf = (kRailEnd - kRailStart) / kSections / 2;
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < kSections; ++i) {
            // Centres at 25.25, 35.75, 46.25 and 56.75 m, so the sections meet end to end from 20
            // to 62. These joins are the seams that the half-texel inset of kRailing deals with.
            const float z = kRailStart + (2 * i + 1) * kHalf;
            // One metre tall above the kerb, at x = ±10.4. The along-road axis flips sign with
            // side.
            arm.TwoSided({side * 10.4f, kKerb + 0.5f, z}, {0, 0, side * kHalf}, {0, 0.5f, 0},
                         kRailing);
        }
    }
    for (int k = 0; k < 4; ++k) {
        m.Append(arm, {}, 90.0f * k);
    }
    return m;
}

// which must be 1 or 2, since it indexes kWalls[which - 1] and picks the seed. The same Rng then
// draws the lit windows and the roof gravel in a fixed order, so each atlas comes out the same on
// every run.
Image PaintBlock(int which) {
    Image img(1024, 1024, Rgb(120, 120, 120));
    Rng rng(which == 1 ? 1234 : 5678);
    static const Color kWalls[2][4] = {
        {Rgb(196, 170, 140), Rgb(150, 160, 172), Rgb(176, 96, 76), Rgb(222, 216, 200)},
        {Rgb(120, 132, 150), Rgb(206, 190, 150), Rgb(160, 110, 90), Rgb(190, 200, 196)},
    };
    for (int style = 0; style < 4; ++style) {
        const Color wall = kWalls[which - 1][style];
        for (int ground = 0; ground < 2; ++ground) {
            // The tile origins match FacadeTile before its 2 px inset.
            const float ox = style * 256.0f, oy = ground * 256.0f;
            img.FillRect(ox, oy, 256, 256,
                         VerticalGradient(oy, Lighten(wall, 0.08f), oy + 256, Shade(wall, 0.82f)));
            // Bricks or panels hinted with noise.
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const float n =
                        (FractalNoise((ox + x) * 0.2f, (oy + y) * 0.2f, 2, 7 + style) - 0.5f) *
                        0.08f;
                    Color c = img.Get(int(ox) + x, int(oy) + y);
                    img.Set(int(ox) + x, int(oy) + y, {c.r + n, c.g + n, c.b + n, 1});
                }
            }
            if (!ground) {
                // Three floors of four windows, some lit.
                for (int f = 0; f < 3; ++f) {
                    // The floor bands sit about 85.3 px apart (256 / 3), at rows 80, 165.3 and
                    // 250.6 of the tile.
                    img.FillRect(ox, oy + f * 85.3f + 80, 256, 5, Shade(wall, 0.7f));
                    for (int w = 0; w < 4; ++w) {
                        // Four windows 62 px apart starting at x = 14. Style 1 uses wider, taller
                        // panes.
                        const float wx = ox + 14 + w * 62, wy = oy + 16 + f * 85.3f;
                        const float ww = style == 1 ? 50 : 36, wh = style == 1 ? 58 : 52;
                        img.FillRect(wx - 3, wy - 3, ww + 6, wh + 8, Shade(wall, 0.6f));
                        // About one window in five is lit.
                        const bool lit = rng.Uniform() < 0.2f;
                        img.FillRect(wx, wy, ww, wh,
                                     lit ? VerticalGradient(wy, Rgb(250, 230, 160), wy + wh,
                                                            Rgb(210, 170, 90))
                                         : VerticalGradient(wy, Rgb(150, 180, 205), wy + wh,
                                                            Rgb(45, 60, 80)));
                        // A mullion down the middle of the pane, then a lighter sill under it.
                        img.FillRect(wx + ww / 2 - 1.5f, wy, 3, wh, Shade(wall, 0.5f));
                        img.FillRect(wx - 4, wy + wh + 2, ww + 8, 4, Lighten(wall, 0.3f));
                    }
                }
            } else {
                // Shop fronts with awnings and a door.
                img.FillRect(ox + 10, oy + 90, 236, 166, Rgb(40, 44, 50));
                // A glass shop window on the left of the dark front, with a brown door on the
                // right (x 180..236).
                img.FillRect(
                    ox + 16, oy + 100, 150, 140,
                    VerticalGradient(oy + 100, Rgb(170, 190, 200), oy + 240, Rgb(60, 70, 80)));
                img.FillRect(ox + 180, oy + 120, 56, 136, Rgb(90, 60, 40));
                const Color awning = style % 2 ? Rgb(180, 40, 40) : Rgb(40, 110, 60);
                // Twelve alternating stripes of 20.3 px starting at x = 6, reaching about x =
                // 249.6, with a dark sign band above them.
                for (int s = 0; s < 12; ++s) {
                    img.FillRect(ox + 6 + s * 20.3f, oy + 60, 20.3f, 30,
                                 s % 2 ? awning : Rgb(235, 230, 220));
                }
                img.FillRect(ox + 6, oy + 20, 244, 32, Rgb(30, 30, 36));
            }
        }
    }
    // Roof: gravel with an air-conditioning box and a hatch.
    img.FillRect(0, 512, 256, 256, Rgb(110, 108, 104));
    for (int i = 0; i < 900; ++i) {
        img.FillCircle(rng.Range(0, 256), 512 + rng.Range(0, 256), 1.2f, Rgb(90, 88, 84));
    }
    img.StrokeRoundedRect(2, 514, 252, 252, 0, 6, Rgb(160, 158, 150));
    img.FillRect(60, 580, 60, 40, Rgb(170, 172, 176));
    img.FillRect(150, 660, 40, 40, Rgb(80, 80, 84));
    // Paving slabs.
    img.FillRect(256, 512, 256, 256, Rgb(172, 168, 160));
    // Nine lines each way, 32 px apart, which makes 8 x 8 slabs in the kPaving region.
    for (int i = 0; i <= 8; ++i) {
        img.FillRect(256 + i * 32, 512, 2, 256, Rgb(140, 136, 130));
        img.FillRect(256, 512 + i * 32, 256, 2, Rgb(140, 136, 130));
    }
    // Yard: grass with paths.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float n = FractalNoise(x * 0.15f, y * 0.15f, 3, 3);
            img.Set(512 + x, 512 + y, Mix(Rgb(60, 110, 40), Rgb(110, 150, 60), n));
        }
    }
    // A path strip across the grass of the kYard region.
    img.FillRect(512, 512 + 120, 256, 16, Rgb(180, 170, 150));
    // Kerb stone.
    img.FillRect(768, 512, 256, 64,
                 VerticalGradient(512, Rgb(200, 200, 196), 576, Rgb(130, 130, 128)));
    // Railing with see-through gaps.
    img.ClearRect(0, 768, 512, 128, kClear);
    const Color metal = Rgb(60, 110, 80);
    img.FillRect(0, 772, 512, 10, metal);
    img.FillRect(0, 830, 512, 6, metal);
    for (int i = 0; i < 16; ++i) {
        // Sixteen posts, 32 px apart, across the 512 px section.
        img.FillRect(i * 32 + 14, 772, 5, 124, metal);
    }
    // Concrete divider with a red and white band.
    img.FillRect(0, 896, 512, 128,
                 VerticalGradient(896, Rgb(210, 208, 200), 1024, Rgb(140, 138, 132)));
    // Alternating red and white 16 px blocks on a band near the top of the divider.
    for (int i = 0; i < 16; ++i) {
        img.FillRect(i * 32, 910, 16, 20, Rgb(200, 40, 40));
        img.FillRect(i * 32 + 16, 910, 16, 20, Rgb(240, 240, 240));
    }
    img.FillRect(512, 896, 256, 128, Rgb(190, 188, 182));
    return img;
}

// ---------------------------------------------------------------- posts
// road_traffic_off.png / _on.png, 256 x 256: pole, lamp housing front,
// housing sides, arm.
const UvRect kPole = Px(0, 0, 64, 256, 256, 256);
const UvRect kHousingFront = Px(64, 0, 64, 160, 256, 256);
const UvRect kHousingSide = Px(128, 0, 64, 160, 256, 256);
const UvRect kArm = Px(192, 0, 64, 64, 256, 256);

Mesh TrafficPostMesh(bool right, const char* name, const char* texture) {
    Mesh m = Named(name, texture);
    // Pole on the pavement (+x, 3 m out from the origin), arm over the lanes,
    // lamps facing +z.
    m.Cylinder({3.0f, 0, 0}, 0.12f, 6.0f, 8, kPole, nullptr);
    m.Box({-3.2f, 5.55f, -0.07f}, {3.1f, 5.75f, 0.07f}, kArm);
    // Only the fifth face of each box gets the lamp front. The other faces get the plain housing
    // side.
    const UvRect housing[6] = {kHousingSide, kHousingSide,  kHousingSide,
                               kHousingSide, kHousingFront, kHousingSide};
    // One housing hangs from the arm over the lanes. The next box puts a second, lower housing on
    // the pole at 2.3..3.5 m.
    m.Box({-1.7f, 4.3f, 0.0f}, {-1.3f, 5.5f, 0.3f}, housing);
    m.Box({2.7f, 2.3f, 0.12f}, {3.1f, 3.5f, 0.42f}, housing);
    if (right) {
        // Flips the post across x. WorldMeshes passes true only for the traffic_on mesh.
        m.MirrorX();
    }
    return m;
}

Image PaintTrafficPost(bool on) {
    Image img(256, 256, Rgb(40, 40, 40));
    img.FillRect(0, 0, 64, 256, LinearGradient(0, 0, Rgb(90, 94, 100), 64, 0, Rgb(170, 174, 180)));
    for (int i = 0; i < 4; ++i) {
        // Four 14 px hazard stripes near the pole's bottom, alternating yellow and black.
        img.FillRect(0, 200 + i * 14, 64, 7, i % 2 ? Rgb(20, 20, 20) : Rgb(230, 200, 40));
    }
    img.FillRect(64, 0, 64, 160, Rgb(22, 24, 26));
    img.StrokeRoundedRect(64, 0, 64, 160, 4, 3, Rgb(230, 190, 30));
    const Color off[3] = {Rgb(70, 20, 20), Rgb(80, 60, 15), Rgb(20, 60, 30)};
    const Color lit[3] = {Rgb(255, 60, 50), Rgb(255, 190, 40), Rgb(60, 240, 120)};
    for (int k = 0; k < 3; ++k) {
        // Lamp centres at rows 28, 80 and 132 within the 160 px housing front.
        const float cy = 28 + k * 52;
        // Flashing amber while "on".
        const bool glow = on && k == 1;
        // The halo goes down before the lamp disc and the highlight after it, so the disc sits
        // over the halo and under the highlight.
        if (glow) {
            img.FillCircle(96, cy, 26,
                           RadialGradient(96, cy, 26, Rgb(255, 220, 90), Rgb(255, 170, 30, 0.0f)));
        }
        img.FillCircle(96, cy, 19, glow ? lit[k] : off[k]);
        if (glow) {
            img.FillCircle(92, cy - 5, 7, Rgb(255, 245, 200));
        }
    }
    img.FillRect(128, 0, 64, 160, VerticalGradient(0, Rgb(50, 52, 56), 160, Rgb(25, 25, 28)));
    img.FillRect(192, 0, 64, 64, VerticalGradient(0, Rgb(170, 174, 180), 64, Rgb(90, 94, 100)));
    return img;
}

// ---------------------------------------------------------------- barricade
const UvRect kBoard = Px(0, 0, 256, 64, 256, 256);
const UvRect kLeg = Px(0, 64, 64, 192, 256, 256);
const UvRect kBeacon = Px(64, 64, 64, 64, 256, 256);

// Two board boxes, each 0.16 m thick, run 10 m along z through the origin. Three legs each have a
// foot and an upright, and beacons sit on the two end uprights.
Mesh BarricadeMesh() {
    // Half a barricade: 10 m along z.
    Mesh m = Named("barricade", "road_barricade.png");
    const UvRect board[6] = {kBoard, kBoard, kLeg, kLeg, kLeg, kLeg};
    m.Box({-0.08f, 0.55f, -5.0f}, {0.08f, 1.1f, 5.0f}, board);
    m.Box({-0.08f, 0.15f, -4.8f}, {0.08f, 0.4f, 4.8f}, board);
    for (float z : {-4.6f, 0.0f, 4.6f}) {
        m.Box({-0.45f, 0, z - 0.06f}, {0.45f, 0.12f, z + 0.06f}, kLeg);
        m.Box({-0.05f, 0, z - 0.06f}, {0.05f, 1.15f, z + 0.06f}, kLeg);
    }
    for (float z : {-4.6f, 4.6f}) {
        m.Box({-0.1f, 1.15f, z - 0.1f}, {0.1f, 1.4f, z + 0.1f}, kBeacon);
    }
    return m;
}

Image PaintBarricade() {
    Image img(256, 256, Rgb(200, 200, 200));
    img.FillRect(0, 0, 256, 64, Rgb(245, 245, 245));
    // Each stripe leans 32 px right over the board's 64 px height. Starting i below zero lets the
    // leaning stripes cover the left edge, and the 32 px spacing makes the board half red.
    for (int i = -2; i < 12; ++i) {
        const float x = i * 32.0f;
        img.FillPolygon({x, 64, x + 16, 64, x + 48, 0, x + 32, 0}, Rgb(210, 30, 30));
    }
    img.StrokeRoundedRect(0, 0, 256, 64, 0, 3, Rgb(40, 40, 40));
    img.FillRect(0, 64, 64, 192,
                 LinearGradient(0, 0, Rgb(140, 140, 140), 64, 0, Rgb(210, 210, 210)));
    img.FillRect(64, 64, 64, 64, Rgb(255, 170, 20));
    img.FillCircle(96, 96, 20, RadialGradient(96, 96, 20, Rgb(255, 240, 160), Rgb(255, 150, 0)));
    return img;
}

// ---------------------------------------------------------------- checkpoint
const UvRect kBanner = Px(0, 0, 512, 128, 512, 512);
const UvRect kPillar = Px(0, 128, 128, 384, 512, 512);
const UvRect kFinish = Px(128, 128, 384, 384, 512, 512);

Mesh CheckpointMesh() {
    // A gate across 20 m of road along z.
    Mesh m = Named("checkpoint", "check.jpg");
    // Two pillars, 0.8 m square and 6.6 m tall, just outside the banner's ±10.4 m span.
    for (float z : {-10.8f, 10.8f}) {
        m.Box({-0.4f, 0, z - 0.4f}, {0.4f, 6.6f, z + 0.4f}, kPillar);
    }
    const UvRect banner[6] = {kBanner, kBanner, kPillar, kPillar, kPillar, kPillar};
    m.Box({-0.15f, 5.0f, -10.4f}, {0.15f, 6.5f, 10.4f}, banner);
    // A 3 m wide finish strip in four 5 m tiles from z = -10 to 10, 0.03 m above the road.
    for (float z = -10; z < 10; z += 5) {
        Ground(m, -1.5f, z, 1.5f, z + 5, 0.03f, kFinish);
    }
    return m;
}

Image PaintCheckpoint() {
    Image img(512, 512, kWhite);
    img.FillRect(0, 0, 512, 128, VerticalGradient(0, Rgb(30, 90, 200), 128, Rgb(10, 40, 120)));
    // Thirty-two 16 px squares that alternate between two rows, one checker border at the top of
    // the banner and one at the bottom.
    for (int i = 0; i < 32; ++i) {
        img.FillRect(i * 16, i % 2 ? 0 : 8, 16, 8, kWhite);
        img.FillRect(i * 16, i % 2 ? 112 : 120, 16, 8, kWhite);
    }
    img.FillRect(0, 0, 512, 0, kWhite);
    // The text is drawn only when the font has loaded, centred in the banner at (256, 64). Without
    // the font the banner has no text.
    if (BoldFont().loaded()) {
        const float size = BoldFont().FitSize("CHECKPOINT", 80, 470);
        BoldFont().DrawCentered(img, "CHECKPOINT", 256, 64, size, Rgb(255, 230, 60));
    }
    for (int y = 0; y < 12; ++y) {
        // Twelve red 16 px bands every 32 px down the pillar column, over the white background.
        img.FillRect(0, 128 + y * 32, 128, 16, Rgb(220, 30, 30));
    }
    // 8 x 8 squares of 48 px fill the 384 px kFinish region exactly.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            img.FillRect(128 + x * 48, 128 + y * 48, 48, 48,
                         (x + y) % 2 ? Rgb(20, 20, 20) : Rgb(240, 240, 240));
        }
    }
    return img;
}

// ---------------------------------------------------------------- sky
Mesh SkyMesh() {
    Mesh m = Named("sky", "sky.jpg");
    // 24 azimuth segments. The rings get closer together near the horizon, where the sky texture
    // changes most.
    const int seg = 24;
    // Elevation rings (degrees) and the texture row of each: the horizon at
    // 0.75, a skirt below it to hide the world's edge.
    const float elev[] = {90, 60, 35, 18, 8, 3, 0};
    const int rings = 7;
    // az is a fraction of a turn, with 0 pointing along +z and 0.25 along +x. el is in degrees.
    auto P = [&](float az, float el) {
        const float a = az * kTau, e = el * 0.0174532925f;
        return Vec3{kSkyRadius * std::cos(e) * std::sin(a), kSkyRadius * std::sin(e),
                    kSkyRadius * std::cos(e) * std::cos(a)};
    };
    for (int i = 0; i < seg; ++i) {
        const float a0 = float(i) / seg, a1 = float(i + 1) / seg;
        for (int r = 0; r + 1 < rings; ++r) {
            // v = 0.75 * (1 - elev / 90): 90 degrees maps to 0, 60 to 0.25 and 0 to 0.75. On the
            // 512 px sky texture, 0.75 is row 384, where PaintSky's sky gradient ends.
            const float v0 = 0.75f * (1 - elev[r] / 90), v1 = 0.75f * (1 - elev[r + 1] / 90);
            // Seen from inside: lower edge left to right goes against the azimuth.
            m.Quad({P(a1, elev[r + 1]), a1, v1}, {P(a0, elev[r + 1]), a0, v1},
                   {P(a0, elev[r]), a0, v0}, {P(a1, elev[r]), a1, v0});
        }
        // The skirt drops 60 m straight down from the horizon ring and is textured from 0.75 to
        // 0.999, the ground-coloured rows that PaintSky paints below row 384.
        const Vec3 d{0, -60, 0};
        m.Quad({P(a1, 0) + d, a1, 0.999f}, {P(a0, 0) + d, a0, 0.999f}, {P(a0, 0), a0, 0.75f},
               {P(a1, 0), a1, 0.75f});
    }
    return m;
}

Image PaintSky() {
    // No fill colour is given. The two rectangles that follow together cover all 512 rows.
    Image img(1024, 512);
    img.FillRect(0, 0, 1024, 384, VerticalGradient(0, Rgb(60, 120, 205), 384, Rgb(200, 222, 240)));
    img.FillRect(0, 384, 1024, 128,
                 VerticalGradient(384, Rgb(150, 158, 165), 512, Rgb(110, 112, 110)));
    // Clouds.
    for (int y = 60; y < 360; ++y) {
        for (int x = 0; x < 1024; ++x) {
            // Wraps around at the seam: noise on a circle.
            const float a = x / 1024.0f * kTau;
            const float n =
                FractalNoise(8 + 6 * std::cos(a), 8 + 6 * std::sin(a) + y * 0.03f, 4, 21);
            // Only noise above 0.55 makes cloud, reaching full strength at 0.8. The clouds fade in
            // over rows 60..120: n = 0.65 at y = 90 gives 0.4 * 0.5 = 0.2, blended at 0.17.
            const float c =
                std::clamp((n - 0.55f) * 4.0f, 0.0f, 1.0f) * std::min(1.0f, (y - 60) / 60.0f);
            if (c > 0) {
                img.Blend(x, y, Rgb(250, 250, 252), c * 0.85f);
            }
        }
    }
    // Distant skyline standing on the horizon.
    Rng rng(77);
    // Buildings of random width 14..40 px are laid end to end until x passes 1024, so the last one
    // can run past the edge. Each stands 8..46 px tall on row 384.
    for (int x = 0; x < 1024;) {
        const int w = rng.Int(14, 40);
        const float h = rng.Range(8, 46);
        const Color c = Mix(Rgb(120, 136, 155), Rgb(150, 165, 180), rng.Uniform());
        img.FillRect(x, 384 - h, w, h, c);
        // Lighter 2 px window strips every 7 px, h / 7 of them, on each building.
        for (int k = 0; k < int(h / 7); ++k) {
            img.FillRect(x + 3, 384 - h + 4 + k * 7, w - 6, 2, Shade(c, 1.12f));
        }
        x += w;
    }
    return img;
}

// ---------------------------------------------------------------- skid mark
Mesh SkidMesh() {
    Mesh m = Named("tiretrack", "tiretrack.png");
    for (float x : {-0.75f, 0.75f}) {
        // Two 0.24 x 0.7 m patches, 1.5 m apart, each using the whole texture and lifted 0.02 m
        // off the road.
        Ground(m, x - 0.12f, -0.35f, x + 0.12f, 0.35f, 0.02f, {0, 0, 1, 1});
    }
    return m;
}

Image PaintSkid() {
    Image img(32, 64, kClear);
    // A translucent dark strip with rounded ends, crossed by tread bars every 8 px, on a
    // transparent background.
    img.FillRoundedRect(3, 0, 26, 64, 6, Rgb(20, 20, 20, 0.55f));
    for (int y = 0; y < 64; y += 8) {
        img.FillRect(6, y, 20, 3, Rgb(10, 10, 10, 0.35f));
    }
    return img;
}

// ---------------------------------------------------------------- parking
Mesh ParkingMesh(bool on) {
    Mesh m = Named(on ? "parking_on" : "parking_off", "parking_box.png");
    // The off variant uses the left 128 px column and the on variant the right one. The bottom 32
    // rows of each column hold the post stripes.
    const UvRect bay = Px(on ? 128 : 0, 0, 128, 224, 256, 256);
    const UvRect post = Px(on ? 128 : 0, 224, 128, 32, 256, 256);
    // Long along x (the renderer turns it along the road).
    m.Face({0, 0.03f, 0}, {0, 0, -1.5f}, {-3.0f, 0, 0}, bay);
    // Four 0.9 m posts at the corners, just outside the bay's 3 m width.
    for (float x : {-3.0f, 3.0f}) {
        for (float z : {-1.55f, 1.55f}) {
            m.Box({x - 0.08f, 0, z - 0.08f}, {x + 0.08f, 0.9f, z + 0.08f}, post);
        }
    }
    return m;
}

Image PaintParking() {
    Image img(256, 256, kClear);
    for (int k = 0; k < 2; ++k) {
        // Yellow for off, green for on. Each gets a translucent fill, an outline, an optional "P"
        // when the font has loaded, and striped post texture.
        const Color c = k == 0 ? Rgb(255, 205, 0) : Rgb(40, 220, 70);
        const float ox = k * 128.0f;
        img.FillRect(ox, 0, 128, 224, WithAlpha(c, 0.22f));
        img.StrokeRoundedRect(ox + 2, 2, 124, 220, 6, 9, c);
        if (BoldFont().loaded()) {
            BoldFont().DrawCentered(img, "P", ox + 64, 112, 110, WithAlpha(c, 0.9f));
        }
        for (int i = 0; i < 4; ++i) {
            img.FillRect(ox + i * 32, 224, 16, 32, c);
            img.FillRect(ox + i * 32 + 16, 224, 16, 32, Rgb(30, 30, 30));
        }
    }
    return img;
}

// ---------------------------------------------------------------- figures
// driver.jpg / police.jpg / vip.jpg, 256 x 256.
const UvRect kHeadFront = Px(0, 0, 64, 64, 256, 256);
const UvRect kHeadBack = Px(64, 0, 64, 64, 256, 256);
const UvRect kHeadSide = Px(128, 0, 64, 64, 256, 256);
const UvRect kHeadTop = Px(192, 0, 64, 64, 256, 256);
const UvRect kTorsoFront = Px(0, 64, 96, 96, 256, 256);
const UvRect kTorsoBack = Px(96, 64, 96, 96, 256, 256);
const UvRect kTorsoSide = Px(192, 64, 64, 96, 256, 256);
const UvRect kArmUv = Px(0, 160, 64, 96, 256, 256);
const UvRect kLegFront = Px(64, 160, 64, 96, 256, 256);
const UvRect kLegSide = Px(128, 160, 64, 96, 256, 256);
const UvRect kHand = Px(192, 160, 64, 32, 256, 256);

// Picks which arms FigureMesh raises and how far.
enum class Pose { Stand, Wave, BothUp, Point };

// Legs reach 0.86 m, the torso 0.86..1.48 m and the head 1.5..1.78 m. Each arm is built hanging
// beside the torso, then turned about a shoulder pivot at (±0.29, 1.42).
Mesh FigureMesh(const char* name, const char* texture, Pose pose) {
    Mesh m = Named(name, texture);
    const UvRect leg[6] = {kLegSide, kLegSide, kHand, kHand, kLegFront, kLegFront};
    m.Box({-0.18f, 0, -0.1f}, {-0.02f, 0.86f, 0.1f}, leg);
    m.Box({0.02f, 0, -0.1f}, {0.18f, 0.86f, 0.1f}, leg);
    const UvRect torso[6] = {kTorsoSide, kTorsoSide, kHeadTop, kTorsoSide, kTorsoFront, kTorsoBack};
    m.Box({-0.23f, 0.86f, -0.12f}, {0.23f, 1.48f, 0.12f}, torso);
    const UvRect head[6] = {kHeadSide, kHeadSide, kHeadTop, kHeadSide, kHeadFront, kHeadBack};
    m.Box({-0.12f, 1.5f, -0.12f}, {0.12f, 1.78f, 0.12f}, head);
    const UvRect arm[6] = {kArmUv, kArmUv, kArmUv, kHand, kArmUv, kArmUv};
    for (float side : {-1.0f, 1.0f}) {
        Mesh a;
        a.Box({side > 0 ? 0.24f : -0.34f, 0.82f, -0.06f}, {side > 0 ? 0.34f : -0.24f, 1.46f, 0.06f},
              arm);
        float angle = 0;
        if (pose == Pose::BothUp || (pose == Pose::Wave && side > 0)) {
            // Multiplying by side mirrors the turn so that both arms rise outwards. For the +x
            // arm, a hand 0.6 m below the pivot moves to about 0.3 m out and 0.52 m up at 150
            // degrees.
            angle = side * 150;
        } else if (pose == Pose::Point && side > 0) {
            // At 90 degrees the +x arm sticks straight out along +x.
            angle = 90;
        }
        // Every arm passes through here, including those at 0 degrees, so each mesh has both arms.
        AppendTurnedZ(m, a, {side * 0.29f, 1.42f, 0}, angle);
    }
    return m;
}

// detail colours the cap and the tie. cap, tie and badge switch those parts on.
struct Outfit {
    Color skin, hair, top, trousers, shoes, detail;
    bool cap, tie, badge;
};

// The whole atlas starts in the top colour. Later fills paint the head row, torso, limbs and hands
// over the regions named by the kHead/kTorso/kArm/kLeg/kHand constants.
Image PaintFigure(const Outfit& o) {
    Image img(256, 256, o.top);
    // Head.
    img.FillRect(0, 0, 256, 64, o.skin);
    img.FillRect(0, 0, 64, 16, o.hair);
    img.FillRect(64, 0, 64, 48, o.hair);
    img.FillRect(128, 0, 64, 18, o.hair);
    img.FillRect(128, 0, 20, 40, o.hair);
    img.FillRect(192, 0, 64, 64, o.hair);
    if (o.cap) {
        // The cap covers the top 18 rows of the front, back and side head tiles and the whole top
        // tile, with a dark peak and a yellow badge on the front.
        img.FillRect(0, 0, 192, 18, o.detail);
        img.FillRect(0, 14, 64, 6, Rgb(20, 20, 20));
        img.FillRect(192, 0, 64, 64, o.detail);
        img.FillCircle(32, 8, 5, Rgb(230, 200, 60));
    }
    img.FillEllipse(20, 30, 5, 5, kWhite);
    img.FillEllipse(44, 30, 5, 5, kWhite);
    img.FillCircle(21, 31, 3, Rgb(40, 30, 20));
    img.FillCircle(45, 31, 3, Rgb(40, 30, 20));
    img.FillRect(24, 48, 16, 3, Rgb(150, 60, 50));
    img.FillRect(30, 36, 4, 8, Shade(o.skin, 0.85f));
    // Torso: shading, collar, buttons or tie.
    img.FillRect(0, 64, 256, 96,
                 VerticalGradient(64, Lighten(o.top, 0.1f), 160, Shade(o.top, 0.75f)));
    // The collar is white under a tie and skin-coloured otherwise. The tie is drawn down over it.
    img.FillPolygon({30, 64, 48, 84, 66, 64}, o.tie ? kWhite : o.skin);
    if (o.tie) {
        img.FillPolygon({44, 70, 52, 70, 54, 130, 48, 140, 42, 130}, o.detail);
    }
    if (o.badge) {
        // A badge on the chest and a dark belt near the bottom of the torso front.
        img.FillCircle(70, 90, 7, Rgb(230, 200, 60));
        img.FillRect(10, 148, 76, 8, Rgb(20, 20, 20));
    }
    img.FillRect(0, 150, 256, 10, Shade(o.trousers, 0.8f));
    // Arms with hands at the bottom, legs with shoes.
    img.FillRect(0, 160, 64, 96, VerticalGradient(160, o.top, 256, Shade(o.top, 0.8f)));
    img.FillRect(0, 236, 64, 20, o.skin);
    img.FillRect(64, 160, 128, 96, VerticalGradient(160, o.trousers, 256, Shade(o.trousers, 0.7f)));
    img.FillRect(64, 236, 128, 20, o.shoes);
    // Skin in the kHand region (192..256 x 160..192), which legs and arms also use for their ends.
    img.FillRect(192, 160, 64, 32, o.skin);
    return img;
}

}  // namespace

// Each entry pairs an output file name with its mesh. Several figures share a texture and differ
// only by pose, such as driver (Stand) and drivers (BothUp).
std::vector<NamedMesh> WorldMeshes() {
    std::vector<NamedMesh> out;
    out.push_back({"road_road.xbm", RoadMesh()});
    out.push_back({"road_barricade.xbm", BarricadeMesh()});
    out.push_back({"check.xbm", CheckpointMesh()});
    out.push_back({"sky.xbm", SkyMesh()});
    out.push_back(
        {"road_traffic_off.xbm", TrafficPostMesh(false, "traffic_off", "road_traffic_off.png")});
    out.push_back(
        {"road_traffic_on.xbm", TrafficPostMesh(true, "traffic_on", "road_traffic_on.png")});
    out.push_back({"tiretrack.xbm", SkidMesh()});
    out.push_back({"driver.xbm", FigureMesh("driver", "driver.jpg", Pose::Stand)});
    out.push_back({"drivers.xbm", FigureMesh("drivers", "driver.jpg", Pose::BothUp)});
    out.push_back({"police.xbm", FigureMesh("police", "police.jpg", Pose::Point)});
    out.push_back({"polices.xbm", FigureMesh("polices", "police.jpg", Pose::Stand)});
    out.push_back({"parking_off.xbm", ParkingMesh(false)});
    out.push_back({"parking_on.xbm", ParkingMesh(true)});
    out.push_back({"driver2.xbm", FigureMesh("driver2", "driver.jpg", Pose::Wave)});
    out.push_back({"driver2s.xbm", FigureMesh("driver2s", "driver.jpg", Pose::Stand)});
    out.push_back({"vip.xbm", FigureMesh("vip", "vip.jpg", Pose::Stand)});
    out.push_back({"vips.xbm", FigureMesh("vips", "vip.jpg", Pose::Wave)});
    out.push_back({"road_block.xbm", BlockMesh()});
    out.push_back({"road_fence.xbm", FenceMesh()});
    return out;
}

// Outfit fields go in the order skin, hair, top, trousers, shoes, detail, cap, tie, badge. The
// police outfit sets cap and badge, and the vip outfit sets the tie.
std::vector<NamedImage> WorldTextures() {
    std::vector<NamedImage> out;
    out.push_back({"road_road.jpg", PaintRoad()});
    out.push_back({"road_barricade.png", PaintBarricade()});
    out.push_back({"check.jpg", PaintCheckpoint()});
    out.push_back({"sky.jpg", PaintSky()});
    out.push_back({"road_traffic_off.png", PaintTrafficPost(false)});
    out.push_back({"road_traffic_on.png", PaintTrafficPost(true)});
    out.push_back({"tiretrack.png", PaintSkid()});
    const Outfit driver{Rgb(230, 190, 160),
                        Rgb(70, 45, 30),
                        Rgb(60, 130, 200),
                        Rgb(50, 60, 90),
                        Rgb(30, 30, 30),
                        Rgb(200, 50, 50),
                        false,
                        false,
                        false};
    const Outfit police{Rgb(210, 170, 140),
                        Rgb(30, 25, 20),
                        Rgb(30, 45, 90),
                        Rgb(25, 30, 55),
                        Rgb(15, 15, 15),
                        Rgb(25, 35, 75),
                        true,
                        false,
                        true};
    const Outfit vip{Rgb(235, 200, 175),
                     Rgb(150, 150, 150),
                     Rgb(35, 35, 40),
                     Rgb(35, 35, 40),
                     Rgb(60, 30, 20),
                     Rgb(170, 20, 30),
                     false,
                     true,
                     false};
    out.push_back({"driver.jpg", PaintFigure(driver)});
    out.push_back({"police.jpg", PaintFigure(police)});
    out.push_back({"vip.jpg", PaintFigure(vip)});
    out.push_back({"parking_box.png", PaintParking()});
    // The two block atlases differ only in wall colours and random seed.
    out.push_back({"road_block_1.png", PaintBlock(1)});
    out.push_back({"road_block_2.png", PaintBlock(2)});
    return out;
}

}  // namespace gen
