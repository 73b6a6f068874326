/*
 * Turns each of 30 car models into meshes and a texture. MakeCarShape reads a model's row in
 * kCarSizes and kLooks and builds a CarShape: a side profile of stations along z, plus the belt,
 * roof, sill and lamp heights. CarBodyMesh, BrakeLightMesh and PaintCarSkin turn that shape into
 * the body mesh, a brake-lamp overlay mesh and a 512x512 skin. SkinMap holds the body-to-skin
 * mapping that the mesh's texture coordinates and the painted pixels share, so a change to one
 * side of it must be matched on the other. TireMesh, PaintTire and PaintBrakeLight make assets
 * that do not depend on the model. The model index must be 0..29, because both tables are indexed
 * without a check.
 */
#include "tools/assetgen/models/Cars.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/common/Text.h"

namespace gen {

// half length, half width, eye, eye height, pitch, wheel front, wheel back,
// wheel height, wheel width ratio
const CarSize kCarSizes[30] = {
    {1.62f, 0.7f, 0.95f, 1.18f, 0.8f, 1.11f, 1.25f, 0.248f, 1.0f},
    {2.38f, 0.83f, 1.1f, 1.3f, 1.0f, 1.391f, 1.547f, 0.275f, 1.15f},
    {2.24f, 0.85f, 1.15f, 1.6f, 1.0f, 1.58f, 1.354f, 0.33f, 1.19f},
    {2.15f, 0.86f, 1.05f, 1.3f, 0.9f, 1.352f, 1.472f, 0.317f, 1.2f},
    {1.66f, 0.72f, 1.05f, 1.31f, 0.8f, 1.253f, 1.216f, 0.253f, 0.96f},
    {2.42f, 0.85f, 1.3f, 1.4f, 1.0f, 1.599f, 1.571f, 0.326f, 1.19f},
    {2.13f, 0.88f, 1.15f, 1.52f, 1.0f, 1.347f, 1.556f, 0.322f, 1.23f},
    {1.93f, 0.84f, 1.0f, 1.22f, 0.9f, 1.284f, 1.382f, 0.286f, 1.15f},
    {1.76f, 0.79f, 1.2f, 1.34f, 0.8f, 1.108f, 1.371f, 0.297f, 1.1f},
    {2.51f, 0.89f, 1.3f, 1.55f, 1.1f, 1.792f, 1.626f, 0.352f, 1.28f},
    {2.34f, 0.88f, 1.15f, 1.6f, 0.9f, 1.66f, 1.155f, 0.325f, 1.24f},
    {2.16f, 0.9f, 1.0f, 1.35f, 0.9f, 1.25f, 1.505f, 0.326f, 1.32f},
    {1.81f, 0.8f, 1.2f, 1.44f, 0.8f, 1.256f, 1.385f, 0.305f, 1.1f},
    {2.35f, 0.89f, 1.0f, 1.5f, 1.1f, 1.771f, 1.552f, 0.322f, 1.24f},
    {2.21f, 0.93f, 1.1f, 1.64f, 0.9f, 1.505f, 1.553f, 0.325f, 1.23f},
    {2.2f, 0.91f, 1.0f, 1.3f, 1.0f, 1.496f, 1.43f, 0.309f, 1.23f},
    {1.86f, 0.84f, 1.0f, 1.36f, 0.9f, 1.283f, 1.417f, 0.27f, 1.1f},
    {2.44f, 0.92f, 1.0f, 1.5f, 1.05f, 1.768f, 1.439f, 0.34f, 1.23f},
    {2.49f, 0.92f, 1.25f, 1.7f, 1.1f, 1.758f, 1.751f, 0.365f, 1.23f},
    {2.23f, 0.94f, 0.9f, 1.35f, 0.95f, 1.361f, 1.487f, 0.329f, 1.31f},
    {2.09f, 0.89f, 1.0f, 1.4f, 0.95f, 1.449f, 1.442f, 0.29f, 1.21f},
    {2.61f, 0.99f, 1.0f, 1.58f, 1.2f, 1.834f, 1.603f, 0.34f, 1.33f},
    {2.9f, 1.08f, 1.6f, 2.05f, 1.4f, 2.181f, 1.435f, 0.375f, 1.33f},
    {2.34f, 0.97f, 1.05f, 1.31f, 1.0f, 1.338f, 1.758f, 0.329f, 1.34f},
    {1.7f, 0.73f, 1.0f, 1.56f, 0.95f, 1.16f, 1.309f, 0.298f, 0.99f},
    {2.64f, 1.1f, 1.0f, 1.52f, 1.2f, 1.86f, 1.517f, 0.355f, 1.45f},
    {2.8f, 1.02f, 1.6f, 1.75f, 1.4f, 1.687f, 1.548f, 0.355f, 1.38f},
    {1.96f, 0.93f, 1.0f, 1.17f, 1.0f, 1.214f, 1.352f, 0.33f, 1.38f},
    {3.42f, 0.98f, 2.0f, 1.9f, 2.0f, 1.693f, 1.363f, 0.375f, 1.44f},
    {4.1f, 1.1f, 2.0f, 2.0f, 3.0f, 2.801f, 2.954f, 0.471f, 1.63f},
};

namespace {

// Appearance of one model: its body kind, which selects the profile and many special cases below,
// its paint colour, and whether white stripes are painted along the sides and over the bonnet and
// roof.
struct Look {
    CarKind kind;
    Color paint;
    bool stripe;
};

// Row i belongs to the same model as kCarSizes[i]; both tables must keep 30 rows in the same
// order.
const Look kLooks[30] = {
    {CarKind::Micro, Rgb(232, 196, 40), false},    {CarKind::Sedan, Rgb(40, 90, 170), false},
    {CarKind::Suv, Rgb(60, 110, 70), false},       {CarKind::Coupe, Rgb(200, 30, 35), true},
    {CarKind::Micro, Rgb(120, 200, 220), false},   {CarKind::Wagon, Rgb(150, 152, 160), false},
    {CarKind::Suv, Rgb(230, 120, 30), false},      {CarKind::Hatch, Rgb(240, 240, 236), true},
    {CarKind::Hatch, Rgb(180, 40, 120), false},    {CarKind::Suv, Rgb(30, 32, 36), false},
    {CarKind::Pickup, Rgb(170, 60, 30), false},    {CarKind::Sports, Rgb(20, 60, 200), true},
    {CarKind::Van, Rgb(250, 210, 170), false},     {CarKind::Wagon, Rgb(90, 30, 40), false},
    {CarKind::Offroad, Rgb(190, 170, 110), false}, {CarKind::Coupe, Rgb(250, 200, 0), true},
    {CarKind::Hatch, Rgb(100, 180, 60), false},    {CarKind::Sedan, Rgb(60, 60, 70), false},
    {CarKind::Offroad, Rgb(120, 20, 20), false},   {CarKind::Sports, Rgb(255, 90, 0), true},
    {CarKind::Wagon, Rgb(70, 140, 150), false},    {CarKind::Sedan, Rgb(15, 15, 18), false},
    {CarKind::Van, Rgb(245, 245, 245), true},      {CarKind::Sports, Rgb(140, 220, 30), true},
    {CarKind::Micro, Rgb(250, 130, 170), false},   {CarKind::Coupe, Rgb(130, 20, 160), true},
    {CarKind::Van, Rgb(70, 90, 130), false},       {CarKind::Sports, Rgb(210, 210, 215), true},
    {CarKind::Bus, Rgb(236, 236, 230), false},     {CarKind::Truck, Rgb(200, 30, 30), false},
};

// Profile of each kind: (z as a fraction of the half length, front = +1;
// height: 0 = belt, 1 = roof, below 0 = under the belt by that many metres).
struct P {
    // z runs from +1 at the nose to -1 at the tail. MakeCarShape reads a negative h as metres
    // below the belt, 0..1 as a blend from the belt to the roof, and a value above 1 as an
    // absolute height; no profile here uses the last case.
    float z, h;
};

// Points run from front to back with z strictly decreasing, and the first point is always at z =
// 1. The first two consecutive h = 1 points are the roof's front and rear ends, which MakeCarShape
// moves to keep the eye inside. The Truck profile stops at 0.46 because the cargo box stations are
// appended after it.
std::vector<P> Profile(CarKind k) {
    switch (k) {
        case CarKind::Micro:
            return {{1, -0.14f}, {0.93f, 0},      {0.7f, 0.04f}, {0.3f, 1},
                    {-0.8f, 1},  {-0.96f, 0.15f}, {-1, -0.1f}};
        case CarKind::Hatch:
            return {{1, -0.14f}, {0.94f, 0},      {0.55f, 0.03f}, {0.18f, 1},
                    {-0.72f, 1}, {-0.96f, 0.12f}, {-1, -0.1f}};
        case CarKind::Sedan:
            return {{1, -0.14f}, {0.95f, 0},      {0.5f, 0.03f},   {0.17f, 1},
                    {-0.38f, 1}, {-0.64f, 0.07f}, {-0.96f, 0.02f}, {-1, -0.12f}};
        case CarKind::Coupe:
            return {{1, -0.14f}, {0.95f, -0.02f}, {0.42f, 0.03f},  {0.08f, 1},
                    {-0.3f, 1},  {-0.78f, 0.1f},  {-0.97f, 0.02f}, {-1, -0.1f}};
        case CarKind::Sports:
            return {{1, -0.2f},  {0.94f, -0.08f}, {0.35f, 0.02f}, {0.02f, 1},
                    {-0.22f, 1}, {-0.88f, 0.12f}, {-1, -0.05f}};
        case CarKind::Wagon:
            return {{1, -0.14f}, {0.95f, 0},     {0.52f, 0.03f}, {0.2f, 1},
                    {-0.86f, 1}, {-0.98f, 0.3f}, {-1, -0.1f}};
        case CarKind::Suv:
            return {{1, -0.16f}, {0.94f, 0},     {0.6f, 0.03f}, {0.3f, 1},
                    {-0.84f, 1}, {-0.97f, 0.2f}, {-1, -0.12f}};
        case CarKind::Offroad:
            return {{1, -0.1f}, {0.97f, 0},  {0.62f, 0.02f},
                    {0.48f, 1}, {-0.91f, 1}, {-0.94f, -0.05f}};
        case CarKind::Pickup:
            return {{1, -0.12f}, {0.96f, 0},      {0.62f, 0.02f},  {0.4f, 1},
                    {-0.12f, 1}, {-0.16f, 0.02f}, {-0.2f, -0.03f}, {-1, -0.03f}};
        case CarKind::Van:
            return {{1, -0.18f}, {0.96f, 0}, {0.84f, 0.06f}, {0.55f, 1}, {-0.98f, 1}, {-1, 0.9f}};
        case CarKind::Bus:
            return {{1, -0.2f}, {0.98f, 0.05f}, {0.88f, 1}, {-0.98f, 1}, {-1, 0.95f}};
        case CarKind::Truck:
            return {{1, -0.15f}, {0.985f, 0.02f}, {0.9f, 1}, {0.46f, 1}};
    }
    return {};
}

// t = 0 gives a and t = 1 gives b; values outside 0..1 extrapolate.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Full half width W at or below the belt, narrowing linearly by tumble up to the roof. With W =
// 0.85 and tumble 0.16, the half width is 0.77 halfway up and 0.69 at the roof. The 0.01 floor
// keeps the division finite.
float CarShape::TopHalfWidth(float top) const {
    const float t = std::clamp((top - belt) / std::max(roof - belt, 0.01f), 0.0f, 1.0f);
    return W - tumble * t;
}

// Interpolates the top height between the pair of stations whose z range contains z, with stations
// ordered front to back so that a.z >= b.z. A zero-length segment takes the front station's top. A
// z outside the car's length returns the belt height.
float CarShape::TopAt(float z) const {
    for (size_t i = 0; i + 1 < stations.size(); ++i) {
        const CarStation& a = stations[i];
        const CarStation& b = stations[i + 1];
        if (z <= a.z && z >= b.z) {
            const float t = a.z == b.z ? 0 : (a.z - z) / (a.z - b.z);
            return Lerp(a.top, b.top, t);
        }
    }
    return belt;
}

// The steps run in dependency order: table values, then the bottom, roof and belt heights, then
// the profile adjusted around the eye, then stations in metres, then the truck and bus extras, and
// last sillTop and the lamp position, which read the finished station list.
CarShape MakeCarShape(int model) {
    CarShape s;
    s.size = kCarSizes[model];
    const Look& look = kLooks[model];
    s.kind = look.kind;
    s.paint = look.paint;
    s.stripe = look.stripe;
    s.trim = Rgb(25, 25, 28);
    const float hl = s.size.halfLength;
    const float r = s.size.wheelHeight;
    // The body is as wide as the table says; below the wings it steps in so
    // that the wheels stand out of it.
    s.W = s.size.halfWidth;
    // The sill is the lesser of the body half width and the tyre's outer edge (the same
    // kTireCentreX + kTireHalfWidth that TireMesh uses) scaled by the model's wheel width ratio,
    // minus 2 cm. This keeps the lower band inside the wheels.
    s.sill = std::min(s.W, (kTireCentreX + kTireHalfWidth) * s.size.wheelWidthRatio - 0.02f);
    // For model 0, wheelHeight 0.248 gives a bottom of about 0.136.
    s.bottom = r * 0.55f;
    // The roof stands over the driver's eye so the cockpit view is from inside.
    const bool tall = s.kind == CarKind::Van || s.kind == CarKind::Bus;
    // For model 0 (Micro), eye height 1.18 + 0.16 gives a roof of 1.34.
    s.roof = s.size.eyeHeight + (s.kind == CarKind::Truck ? 0.45f : tall ? 0.25f : 0.16f);
    const float beltShare = s.kind == CarKind::Sports                              ? 0.5f
                            : s.kind == CarKind::Suv || s.kind == CarKind::Offroad ? 0.6f
                            : tall                                                 ? 0.45f
                            : s.kind == CarKind::Truck                             ? 0.5f
                                                                                   : 0.56f;
    // For model 0: 0.136 + (1.34 - 0.136) × 0.56 gives a belt of about 0.810.
    s.belt = s.bottom + (s.roof - s.bottom) * beltShare;
    // tumble is how far the half width narrows from belt to roof; vans, the bus and the truck
    // barely narrow.
    s.tumble = tall || s.kind == CarKind::Truck ? 0.05f
               : s.kind == CarKind::Offroad     ? 0.08f
                                                : 0.16f;

    std::vector<P> prof = Profile(s.kind);
    // Keep the eye under the roof and behind the windscreen.
    const float eyeN = EyeZ(s.size) / hl;
    for (size_t i = 0; i + 1 < prof.size(); ++i) {
        // Only the first flat-roof segment, the first two consecutive h = 1 points, is adjusted.
        if (prof[i].h == 1 && prof[i + 1].h == 1) {
            // If the roof's front edge is less than 0.12 ahead of the eye, it and every point
            // before it slide forward by shift. Each point is capped 0.02 behind its predecessor
            // so z keeps decreasing. Point 0, the nose at z = 1, never moves.
            if (prof[i].z < eyeN + 0.12f) {
                const float shift = eyeN + 0.12f - prof[i].z;
                for (size_t j = 1; j <= i; ++j) {
                    prof[j].z = std::min(prof[j].z + shift, prof[j - 1].z - 0.02f);
                }
            }
            // The roof's rear end is pushed back until it lies at least 0.3 (in half lengths)
            // behind the eye.
            if (prof[i + 1].z > eyeN - 0.3f) {
                prof[i + 1].z = eyeN - 0.3f;
            }
            break;
        }
    }
    for (const P& p : prof) {
        // Converts profile heights to metres. For model 0, h = -0.14 gives 0.810 - 0.14 = 0.670,
        // and h = 0.04 gives 0.810 + 0.04 × 0.530 ≈ 0.831.
        const float top = p.h < 0 ? s.belt + p.h : p.h <= 1 ? Lerp(s.belt, s.roof, p.h) : p.h;
        // Every top is kept at least 12 cm above the bottom, and z becomes metres by multiplying
        // by the half length.
        s.stations.push_back({p.z * hl, std::max(top, s.bottom + 0.12f)});
    }
    // Round the corners a little in plan.
    s.stations.front().w = 0.9f;
    // Only the two end stations are narrowed. With half width 0.7, the nose face reaches 0.63 to
    // each side and the tail face 0.644.
    s.stations.back().w = 0.92f;
    // The box starts just behind the cab's last station at 0.46·hl and runs to the tail at full
    // width. The cab's rear station keeps the 0.92 width set above.
    if (s.kind == CarKind::Truck) {
        // Cargo box behind the cab, higher than it.
        const float boxTop = s.roof + 0.7f;
        s.stations.push_back({0.44f * hl, boxTop});
        s.stations.push_back({-hl, boxTop});
        s.stations.back().w = 1;
        // PaintCarSkin letters a label on both sides when the bold font is loaded.
        s.label = "VELKURANO FREIGHT";
    }
    if (s.kind == CarKind::Bus) {
        s.label = "CITY DELIVERY";
    }
    // The lowest belt line over all stations limits sillTop, which keeps the wing step at least 5
    // cm under it everywhere.
    float lowestBelt = s.belt;
    for (const CarStation& st : s.stations) {
        lowestBelt = std::min(lowestBelt, s.BeltAt(st.top));
    }
    // Otherwise sillTop is two wheel heights plus 6 cm; for model 0 that is 0.556.
    s.sillTop = std::min(2 * r + 0.06f, lowestBelt - 0.05f);
    const float rearTop = s.stations.back().top;
    // Tail lamps sit 12 cm under the belt, kept at least 12 cm above the bottom and 10 cm under
    // the rear top.
    s.lampY = std::clamp(s.belt - 0.12f, s.bottom + 0.12f, rearTop - 0.1f);
    if (s.kind == CarKind::Truck) {
        // The truck's lamps go low on the cargo box, 20 cm above the bottom.
        s.lampY = s.bottom + 0.2f;
    }
    // lampX is the lamp centre's distance from the middle, 22 cm inside the rear face's edge.
    // PaintCarSkin divides it by the rear station's w to paint the lamp under the overlay.
    s.lampX = s.W * s.stations.back().w - 0.22f;
    return s;
}

namespace {

// Skin layout (512 x 512).
// Right side (front at the left edge), left side (the same mirrored, so that
// lettering reads the right way on both), top, front and rear faces, and small
// patches of plain colour in the last rows.
constexpr float kSideH = 128, kTopY = 256, kTopH = 128, kFaceY = 384, kFaceH = 112;
// kSide covers rows 0..127 and kSideLeft rows 128..255, kTop covers rows 256..383, and the front
// and rear faces split rows 384..495 into left and right halves. PaintCarSkin paints into these
// same pixel rectangles.
const UvRect kSide = Px(0, 0, 512, kSideH, 512, 512);
const UvRect kSideLeft = Px(0, kSideH, 512, kSideH, 512, 512);
const UvRect kTop = Px(0, kTopY, 512, kTopH, 512, 512);
const UvRect kFront = Px(0, kFaceY, 256, kFaceH, 512, 512);
const UvRect kRear = Px(256, kFaceY, 256, kFaceH, 512, 512);

// Shared by CarBodyMesh and PaintCarSkin so that a body point and the pixel painted for it agree.
// SideS maps z = +hl (nose) to 0 and z = -hl to 1. SideT maps height Hm to 0 and the ground to 1.
// Hm is the tallest station top plus 5 cm; for model 0 that is 1.34 + 0.05 = 1.39.
struct SkinMap {
    const CarShape& s;
    float hl, Hm;
    explicit SkinMap(const CarShape& shape) : s(shape), hl(shape.size.halfLength), Hm(0) {
        for (const CarStation& st : s.stations) {
            Hm = std::max(Hm, st.top);
        }
        Hm += 0.05f;
    }
    float SideS(float z) const { return (hl - z) / (2 * hl); }
    float SideT(float y) const { return (Hm - y) / Hm; }
    // Points at x >= 0 map into kSide. Points at negative x map into kSideLeft with u flipped,
    // which matches the mirrored copy PaintCarSkin makes, so lettering reads forwards on both
    // sides.
    Vertex Side(Vec3 p) const {
        return p.x >= 0 ? Vertex{p, kSide.U(SideS(p.z)), kSide.V(SideT(p.y))}
                        : Vertex{p, kSideLeft.U(1 - SideS(p.z)), kSideLeft.V(SideT(p.y))};
    }
    // CarBodyMesh passes s01 = 0 on the -x edge and 1 on the +x edge, so v runs across the car.
    Vertex Top(Vec3 p, float s01) const { return {p, kTop.U(SideS(p.z)), kTop.V(s01)}; }
    // u runs from 0 at -W·w to 1 at +W·w of the given end station. Rear negates x, so u = 0 is the
    // rear's left as seen from behind.
    Vertex Front(Vec3 p, float w) const {
        return {p, kFront.U((p.x / (s.W * w) + 1) * 0.5f), kFront.V(SideT(p.y))};
    }
    Vertex Rear(Vec3 p, float w) const {
        return {p, kRear.U((-p.x / (s.W * w) + 1) * 0.5f), kRear.V(SideT(p.y))};
    }
};

}  // namespace

// Returns the station before the first segment, front to back, whose far end rises more than 10 cm
// above the belt. For the Micro profile this is the third station (h = 0.04), because the next one
// is at roof height. If no segment climbs that high, it returns the nose station.
CarStation WindscreenFoot(const CarShape& s) {
    const auto& st = s.stations;
    for (size_t i = 0; i + 1 < st.size(); ++i) {
        if (st[i + 1].top > s.belt + 0.1f) {
            return st[i];
        }
    }
    return st.front();
}

namespace {

// The inside seen from the driver's seat: the body's own faces are culled
// from within, so without these the road would show between the bonnet and
// the dashboard. A dashboard top reaching back past the driver from the
// windscreen, a bulkhead under its front edge (a look just past that edge
// goes forwards under the bonnet), and the inner sides of the doors and wings
// from the wings' underside up to the dashboard and the bonnet's edges.
void AddCockpit(Mesh& m, const CarShape& s, const UvRect& trim) {
    const auto& st = s.stations;
    const CarStation foot = WindscreenFoot(s);
    // The loop stops at the foot's own index, found by its z, and the station after it is the
    // windscreen's top end, clamped to the last station.
    size_t next = 0;
    while (next + 1 < st.size() && st[next].z > foot.z) {
        ++next;
    }
    next = std::min(next + 1, st.size() - 1);
    const CarStation& screenTop = st[next];
    // The dashboard meets the windscreen at its foot, or higher up where a
    // driver sits high over a short nose: where a look 19 degrees down meets
    // the glass, so that a band of dashboard shows above the lower edge of
    // the cockpit view (22.5 degrees down) whatever the car.
    constexpr float kSlope = 0.34f;
    const float eyeY = s.size.eyeHeight, eyeZ = EyeZ(s.size);
    // Along the glass from its foot (t = 0) to its top (t = 1): how far the
    // look passes over the foot, and how fast the glass climbs towards it.
    const float over = eyeY - kSlope * (foot.z - eyeZ) - foot.top;
    const float climb = (screenTop.top - foot.top) + kSlope * (screenTop.z - foot.z);
    const float t = over > 0 && climb > 0 ? std::min(over / climb, 0.8f) : 0.0f;
    const float z = Lerp(foot.z, screenTop.z, t), y = Lerp(foot.top, screenTop.top, t);
    // The dashboard reaches 0.6 m behind the eye; if it would not start ahead of that, or above
    // sillTop, no cockpit is added.
    const float zBack = eyeZ - 0.6f;
    if (z <= zBack || y <= s.sillTop) {
        return;
    }
    // The half width at the dashboard's height includes the tumble and the blended end-station
    // width, 1 cm inside the body.
    const float x = s.TopHalfWidth(y) * Lerp(foot.w, screenTop.w, t) - 0.01f;
    const float hz = (z - zBack) / 2, zc = (z + zBack) / 2;
    // Four trim faces: the dashboard top from z back to zBack, a bulkhead 2 mm behind its front
    // edge down to sillTop, and the left and right inner walls over the same span and heights.
    m.Face({0, y, zc}, {x, 0, 0}, {0, 0, -hz}, trim);
    const float hy = (y - s.sillTop) / 2, yc = (y + s.sillTop) / 2;
    m.Face({0, yc, z - 0.002f}, {-x, 0, 0}, {0, hy, 0}, trim);
    m.Face({-x, yc, zc}, {0, 0, -hz}, {0, hy, 0}, trim);
    m.Face({x, yc, zc}, {0, 0, hz}, {0, hy, 0}, trim);
    // The wings' inner sides from the bonnet's front to the windscreen, just
    // under the bonnet's edges.
    const float u = trim.U(0.5f), v = trim.V(0.5f);
    // Covers only the segments ahead of the windscreen foot, which form the bonnet. Segments whose
    // lowered tops do not clear sillTop are skipped.
    for (size_t i = 0; i + 1 < st.size() && st[i].z > foot.z; ++i) {
        const CarStation& a = st[i];
        const CarStation& b = st[i + 1];
        const float xa = s.W * a.w - 0.01f, xb = s.W * b.w - 0.01f;
        const float ta = a.top - 0.01f, tb = b.top - 0.01f, bot = s.sillTop;
        if (ta <= bot || tb <= bot) {
            continue;
        }
        // The two sides list their corners in opposite orders, so the mirrored quads face the same
        // way relative to the car's middle.
        m.Quad({{-xa, bot, a.z}, u, v}, {{-xb, bot, b.z}, u, v}, {{-xb, tb, b.z}, u, v},
               {{-xa, ta, a.z}, u, v});
        m.Quad({{xa, bot, a.z}, u, v}, {{xa, ta, a.z}, u, v}, {{xb, tb, b.z}, u, v},
               {{xb, bot, b.z}, u, v});
    }
}

}  // namespace

// Walks each pair of consecutive stations front to back. For each pair it adds a top strip and, on
// each side, the sill band, the wing up to the belt, the upper side narrowing to the top, and the
// wing's underside. It then closes the nose and tail faces, adds the extras for each kind, the
// cockpit and the underside.
Mesh CarBodyMesh(const CarShape& s, const std::string& name, const std::string& texture) {
    Mesh m;
    m.name = name;
    m.textureName = texture;
    const SkinMap map(s);
    const float B = s.bottom;
    const auto& st = s.stations;
    for (size_t i = 0; i + 1 < st.size(); ++i) {
        const CarStation& a = st[i];
        const CarStation& b = st[i + 1];
        const float Wa = s.W * a.w, Wb = s.W * b.w;
        // The top edge's half width is narrowed by tumble at that height and by the station's end
        // width.
        const float wa = s.TopHalfWidth(a.top) * a.w, wb = s.TopHalfWidth(b.top) * b.w;
        const float ba = s.BeltAt(a.top), bb = s.BeltAt(b.top);
        m.Quad(map.Top({-wa, a.top, a.z}, 0), map.Top({wa, a.top, a.z}, 1),
               map.Top({wb, b.top, b.z}, 1), map.Top({-wb, b.top, b.z}, 0));
        // Right side: the band the wheels stand out of, the step under the
        // wing, the wing up to the belt, the glass up to the top.
        const float Sa = s.sill * a.w, Sb = s.sill * b.w, yS = s.sillTop;
        m.Quad(map.Side({Sa, B, a.z}), map.Side({Sb, B, b.z}), map.Side({Sb, yS, b.z}),
               map.Side({Sa, yS, a.z}));
        m.Quad(map.Side({Wa, yS, a.z}), map.Side({Wb, yS, b.z}), map.Side({Wb, bb, b.z}),
               map.Side({Wa, ba, a.z}));
        m.Quad(map.Side({Wa, ba, a.z}), map.Side({Wb, bb, b.z}), map.Side({wb, b.top, b.z}),
               map.Side({wa, a.top, a.z}));
        // Left side.
        m.Quad(map.Side({-Sa, B, a.z}), map.Side({-Sa, yS, a.z}), map.Side({-Sb, yS, b.z}),
               map.Side({-Sb, B, b.z}));
        m.Quad(map.Side({-Wa, yS, a.z}), map.Side({-Wa, ba, a.z}), map.Side({-Wb, bb, b.z}),
               map.Side({-Wb, yS, b.z}));
        m.Quad(map.Side({-Wa, ba, a.z}), map.Side({-wa, a.top, a.z}), map.Side({-wb, b.top, b.z}),
               map.Side({-Wb, bb, b.z}));
        // Adds the wing underside only where the wing stands more than 5 mm out past the sill.
        if (s.W - s.sill > 0.005f) {
            // Undersides of the wings.
            const UvRect dark = Px(502, 500, 6, 6, 512, 512);
            auto D = [&](Vec3 p) { return Vertex{p, dark.U(0.5f), dark.V(0.5f)}; };
            m.Quad(D({Sb, yS, b.z}), D({Wb, yS, b.z}), D({Wa, yS, a.z}), D({Sa, yS, a.z}));
            m.Quad(D({-Sa, yS, a.z}), D({-Wa, yS, a.z}), D({-Wb, yS, b.z}), D({-Sb, yS, b.z}));
        }
    }
    const float yS = s.sillTop;
    const CarStation& f = st.front();
    const float Wf = s.W * f.w, Sf = s.sill * f.w, wf = s.TopHalfWidth(f.top) * f.w,
                bf = s.BeltAt(f.top);
    m.Quad(map.Front({-Sf, B, f.z}, f.w), map.Front({Sf, B, f.z}, f.w),
           map.Front({Sf, yS, f.z}, f.w), map.Front({-Sf, yS, f.z}, f.w));
    // The face outline has six corners: the wings at sillTop, the belt corners and the narrower
    // top corners. It is fanned from front[0] into four triangles.
    const Vertex front[6] = {map.Front({-Wf, yS, f.z}, f.w),    map.Front({Wf, yS, f.z}, f.w),
                             map.Front({Wf, bf, f.z}, f.w),     map.Front({wf, f.top, f.z}, f.w),
                             map.Front({-wf, f.top, f.z}, f.w), map.Front({-Wf, bf, f.z}, f.w)};
    for (int i = 1; i < 5; ++i) {
        m.Tri(front[0], front[i], front[i + 1]);
    }
    const CarStation& r = st.back();
    const float Wr = s.W * r.w, Sr = s.sill * r.w, wr = s.TopHalfWidth(r.top) * r.w,
                br = s.BeltAt(r.top);
    m.Quad(map.Rear({Sr, B, r.z}, r.w), map.Rear({-Sr, B, r.z}, r.w), map.Rear({-Sr, yS, r.z}, r.w),
           map.Rear({Sr, yS, r.z}, r.w));
    // Same as the front with the x order reversed, since the rear is seen from the other
    // direction.
    const Vertex rear[6] = {map.Rear({Wr, yS, r.z}, r.w),    map.Rear({-Wr, yS, r.z}, r.w),
                            map.Rear({-Wr, br, r.z}, r.w),   map.Rear({-wr, r.top, r.z}, r.w),
                            map.Rear({wr, r.top, r.z}, r.w), map.Rear({Wr, br, r.z}, r.w)};
    for (int i = 1; i < 5; ++i) {
        m.Tri(rear[0], rear[i], rear[i + 1]);
    }
    // Small parts in plain body colour or trim.
    const UvRect body = Px(462, 500, 10, 10, 512, 512);
    // These patches sit inside the paint block (458..473 × 498..511) and the trim block (478..493
    // × 498..511) that PaintCarSkin fills last.
    const UvRect trim = Px(482, 500, 10, 10, 512, 512);
    if (s.kind != CarKind::Truck && s.kind != CarKind::Bus) {
        // Door mirrors behind the windscreen's foot, but no further ahead
        // than the driver's shoulder: nearer than the cockpit camera's near
        // plane, so they never stand in the driver's view as a loose block.
        const float zm = std::min(WindscreenFoot(s).z - 0.12f, EyeZ(s.size) + 0.7f);
        for (float side : {-1.0f, 1.0f}) {
            // x0 is at the body side and x1 16 cm out; min/max order them for either side. Each
            // mirror is 12 cm tall, 10 cm long and ends at zm.
            const float x0 = side * s.W, x1 = side * (s.W + 0.16f);
            m.Box({std::min(x0, x1), s.belt + 0.02f, zm - 0.1f},
                  {std::max(x0, x1), s.belt + 0.14f, zm}, body);
        }
    }
    if (s.kind == CarKind::Sports || s.kind == CarKind::Coupe) {
        // Rear wing on two posts.
        const float z = st.back().z + 0.2f, y = s.TopAt(z);
        m.Box({-s.W * 0.85f, y + 0.12f, z - 0.18f}, {s.W * 0.85f, y + 0.17f, z + 0.04f}, body);
        for (float side : {-1.0f, 1.0f}) {
            m.Box({side * s.W * 0.6f - 0.03f, y - 0.02f, z - 0.08f},
                  {side * s.W * 0.6f + 0.03f, y + 0.12f, z}, trim);
        }
    }
    if (s.kind == CarKind::Offroad || s.kind == CarKind::Suv) {
        // Roof rails.
        float z0 = 0, z1 = 0;
        for (size_t i = 0; i + 1 < st.size(); ++i) {
            // The loop keeps the last pair of consecutive stations at roof height. If none is
            // found, z0 and z1 stay 0.
            if (st[i].top >= s.roof - 0.01f && st[i + 1].top >= s.roof - 0.01f) {
                // Each end is pulled 10 cm inwards, so z1 is the smaller z and is passed as the
                // box's lower corner.
                z0 = st[i].z - 0.1f;
                z1 = st[i + 1].z + 0.1f;
            }
        }
        const float x = s.TopHalfWidth(s.roof) - 0.08f;
        for (float side : {-1.0f, 1.0f}) {
            // No underside: it would show through the roof from the cockpit.
            const UvRect faces[6] = {trim, trim, trim, {}, trim, trim};
            m.Box({side * x - 0.03f, s.roof, z1}, {side * x + 0.03f, s.roof + 0.07f, z0}, faces);
        }
    }
    if (s.kind == CarKind::Offroad) {
        // Spare wheel on the tailgate, within the car's length.
        const Vec3 c{0, (s.belt + s.bottom) * 0.5f + 0.1f, st.back().z};
        // The box is 0.6 m square, centred 10 cm above the midpoint of belt and bottom. It runs
        // from the tail plane at -halfLength forward to the rear station at -0.94·hl, so it fills
        // the last 6% of the half length.
        m.Box({c.x - 0.3f, c.y - 0.3f, -s.size.halfLength}, {c.x + 0.3f, c.y + 0.3f, c.z}, trim);
    }
    AddCockpit(m, s, trim);
    // Underside, dark, for the cameras that look from low down.
    const UvRect under = Px(500, 500, 8, 8, 512, 512);
    // Every profile starts at z = 1 and the nose never moves, so st.front().z is hl. This face
    // therefore spans ±W by ±hl at the bottom height.
    m.Face({0, B, 0}, {s.W, 0, 0}, {0, 0, st.front().z}, under);
    return m;
}

// Overlay quads 2 cm ahead of the rear face at lampX/lampY, each showing the whole light.png. They
// sit over the tail lamps PaintCarSkin paints.
Mesh BrakeLightMesh(const CarShape& s, const std::string& name) {
    Mesh m;
    m.name = name;
    m.textureName = "light.png";
    const float z = s.stations.back().z - 0.02f;
    // Each lamp is w wide and 0.6·w tall: 0.2 × 0.12 m, or 0.22 × 0.132 m on the truck.
    const float w = s.kind == CarKind::Truck ? 0.22f : 0.2f;
    const UvRect lamp{0, 0, 1, 1};
    for (float side : {-1.0f, 1.0f}) {
        // Faces backwards (-z): seen from behind, +x is on the left.
        m.Face({side * s.lampX, s.lampY, z}, {-w, 0, 0}, {0, w * 0.6f, 0}, lamp);
    }
    // Third lamp high up at the back for the tall ones.
    if (s.stations.back().top > s.belt + 0.4f) {
        m.Face({0, s.stations.back().top - 0.1f, z}, {-0.2f, 0, 0}, {0, 0.06f, 0}, lamp);
    }
    return m;
}

namespace {

// Converts (z, y) body points to pixels of the right-side strip through SkinMap, then fills them
// as one polygon.
void SidePoly(Image& img, const SkinMap& map, const std::vector<std::pair<float, float>>& zy,
              const Paint& paint) {
    std::vector<float> xy;
    for (auto [z, y] : zy) {
        xy.push_back(map.SideS(z) * 512);
        xy.push_back(map.SideT(y) * kSideH);
    }
    img.FillPolygon(xy, paint);
}

}  // namespace

// Paints in region order: the right side, its mirrored left copy, lettering on both sides, the top
// strip per station segment, the front and rear faces, and last the plain patches that CarBodyMesh
// samples for small parts.
Image PaintCarSkin(const CarShape& s) {
    Image img(512, 512, s.paint);
    const SkinMap map(s);
    const float hl = s.size.halfLength;
    auto X = [&](float z) { return map.SideS(z) * 512; };
    auto Y = [&](float y) { return map.SideT(y) * kSideH; };
    const Color light = Lighten(s.paint, 0.3f), dark = Shade(s.paint, 0.6f);
    const Color glassTop = Rgb(150, 175, 200), glassBottom = Rgb(25, 32, 45);
    const bool truck = s.kind == CarKind::Truck;

    // --- Side: shading, windows, arches, doors.
    img.SetClip(0, 0, 512, int(kSideH));
    img.FillRect(0, 0, 512, kSideH, VerticalGradient(Y(s.roof), light, Y(s.bottom), dark));
    img.FillRect(0, Y(s.belt) - 3, 512, 4, Lighten(s.paint, 0.45f));  // shoulder highlight
    img.FillRect(0, Y(s.sillTop), 512, 3, Shade(s.paint, 0.4f));      // under the wings
    img.FillRect(0, Y(s.bottom + 0.12f), 512, Y(s.bottom) - Y(s.bottom + 0.12f) + 2,
                 Shade(s.paint, 0.35f));
    // Glass along the greenhouse, pillars left in paint.
    float zs = 0, ze = 0;
    bool found = false;
    // zs becomes the station before the first one more than 12 cm over the belt, and ze the
    // station after the last one. found stays false if no station rises that high, and then no
    // glass is painted.
    for (size_t i = 0; i < s.stations.size(); ++i) {
        if (s.stations[i].top > s.belt + 0.12f) {
            if (!found) {
                zs = s.stations[i > 0 ? i - 1 : 0].z;
                found = true;
            }
            ze = s.stations[i + 1 < s.stations.size() ? i + 1 : i].z;
        }
    }
    // The truck's glass is limited to the cab, from the nose back to 0.46·hl.
    if (truck) {
        zs = hl;
        ze = 0.46f * hl;
    }
    if (found) {
        std::vector<std::pair<float, float>> win;
        const int n = 40;
        const float z0 = zs - 0.12f, z1 = ze + 0.12f;
        for (int i = 0; i <= n; ++i) {
            const float z = Lerp(z0, z1, float(i) / n);
            const float top = s.TopAt(z) - 0.07f;
            win.push_back({z, std::max(top, s.belt + 0.04f)});
        }
        win.push_back({z1, s.belt + 0.04f});
        win.push_back({z0, s.belt + 0.04f});
        SidePoly(img, map, win, VerticalGradient(Y(s.roof), glassTop, Y(s.belt), glassBottom));
        // Pillars behind the driver and, on long cabins, further back.
        const float bz = EyeZ(s.size) - 0.45f;
        if (bz > z1 + 0.3f) {
            img.FillRect(X(bz) - 5, 0, 10, Y(s.belt), Shade(s.paint, 0.5f));
        }
        if (bz - 1.0f > z1 + 0.4f && !truck) {
            img.FillRect(X(bz - 1.0f) - 5, 0, 10, Y(s.belt), Shade(s.paint, 0.5f));
        }
    }
    if (s.stripe) {
        img.FillRect(0, Y(s.belt) + 10, 512, 8, Rgb(250, 250, 250));
        img.FillRect(0, Y(s.belt) + 22, 512, 4, Rgb(250, 250, 250));
    }
    // Door seams and handles.
    if (!truck) {
        // For model 0, d0 = 1.11 - 0.248 × 1.3 ≈ 0.788. A seam is drawn only ahead of -1.25 +
        // 0.248 × 1.2 ≈ -0.952, which keeps seams clear of the rear arch.
        const float d0 = s.size.wheelFront - s.size.wheelHeight * 1.3f;
        const float d1 = EyeZ(s.size) - 0.45f;
        for (float z : {d0, d1, d1 - 0.95f}) {
            if (z > -s.size.wheelBack + s.size.wheelHeight * 1.2f) {
                img.DrawLine(X(z), Y(s.belt + 0.02f), X(z), Y(s.bottom + 0.1f), 1.5f,
                             Shade(s.paint, 0.45f));
                img.FillRoundedRect(X(z) + 6, Y(s.belt - 0.08f), 14, 4, 2, Lighten(s.paint, 0.5f));
            }
        }
    } else {
        // The cab door and the box's lettering.
        img.DrawLine(X(0.5f * hl), Y(s.roof - 0.1f), X(0.5f * hl), Y(s.bottom), 2, dark);
        // The light box panel runs from 0.44·hl to the tail and from 10 cm over the bottom up to
        // the box top at roof + 0.7.
        img.FillRect(X(0.44f * hl), Y(s.roof + 0.7f), X(-hl) - X(0.44f * hl),
                     Y(s.bottom + 0.1f) - Y(s.roof + 0.7f),
                     VerticalGradient(Y(s.roof + 0.7f), Rgb(250, 250, 250), Y(s.bottom),
                                      Rgb(190, 190, 195)));
    }
    // Lamps at the ends of the sides.
    img.FillRoundedRect(1, Y(s.belt - 0.05f), 10, 8, 3, Rgb(240, 230, 180));
    img.FillRoundedRect(501, Y(s.lampY + 0.06f), 10, 10, 3, Rgb(170, 20, 20));
    // Wheel arches.
    for (float z : {s.size.wheelFront, -s.size.wheelBack}) {
        // The same metric radius is converted separately for each axis, since the strip's
        // horizontal scale (2·hl over 512 px) and vertical scale (Hm over 128 px) differ.
        const float r = s.size.wheelHeight * 1.12f;
        img.FillEllipse(X(z), Y(s.size.wheelHeight), r / (2 * hl) * 512, r / map.Hm * kSideH,
                        Rgb(14, 14, 16));
    }

    img.ClearClip();
    // The left side is the right side seen from the other way.
    for (int y = 0; y < int(kSideH); ++y) {
        for (int x = 0; x < 512; ++x) {
            img.Set(x, int(kSideH) + y, img.Get(511 - x, y));
        }
    }
    // Lettering is drawn after the copy so it is not reversed. Each side gets it separately,
    // centred at mid or 512 - mid, so it covers the same body span.
    if (!s.label.empty() && BoldFont().loaded()) {
        const float x0 = truck ? X(0.4f * hl) : X(0.3f * hl);
        const float x1 = X(-0.95f * hl);
        // The size is at most 40 px and fits 90% of the span between the two x ends.
        const float size = BoldFont().FitSize(s.label, 40, (x1 - x0) * 0.9f);
        for (int side = 0; side < 2; ++side) {
            const float mid = side == 0 ? (x0 + x1) / 2 : 512 - (x0 + x1) / 2;
            BoldFont().DrawCentered(img, s.label, mid,
                                    side * kSideH + Y(truck ? s.roof : s.belt - 0.25f), size,
                                    truck ? Rgb(200, 30, 30) : Rgb(30, 80, 160));
        }
    }
    // --- Top: hood, glass, roof (u along the car, v across it).
    const float glassAbove = s.belt + 0.3f * (s.roof - s.belt);
    for (size_t i = 0; i + 1 < s.stations.size(); ++i) {
        const CarStation& a = s.stations[i];
        const CarStation& b = s.stations[i + 1];
        const float x0 = X(a.z), x1 = X(b.z);
        const bool glass = std::max(a.top, b.top) > glassAbove &&
                           std::fabs(a.top - b.top) > 0.12f && !(truck && a.z < 0.9f * hl);
        const bool roofPart = a.top > glassAbove && b.top > glassAbove && !glass;
        if (glass) {
            const bool rising = b.top < a.top;  // towards the back it comes down
            img.FillRect(x0, kTopY, x1 - x0, kTopH, Shade(s.paint, 0.7f));
            img.FillRect(x0 + 3, kTopY + 10, x1 - x0 - 6, kTopH - 20,
                         LinearGradient(x0, 0, rising ? glassTop : glassBottom, x1, 0,
                                        rising ? glassBottom : glassTop));
            img.DrawLine(x0 + (x1 - x0) * 0.3f, kTopY + 24, x0 + (x1 - x0) * 0.6f, kTopY + 56, 5,
                         Rgb(255, 255, 255, 0.35f));
        } else if (roofPart) {
            img.FillRect(x0, kTopY, x1 - x0, kTopH,
                         truck ? Rgb(228, 228, 230) : Lighten(s.paint, 0.22f));
            if (!truck) {
                img.StrokeRoundedRect(x0, kTopY, x1 - x0, kTopH, 0, 5, Shade(s.paint, 0.8f));
            }
        } else if (s.kind == CarKind::Pickup && a.z < 0) {
            img.FillRect(x0, kTopY, x1 - x0, kTopH, Rgb(45, 45, 48));
            for (int k = 0; k < 7; ++k) {
                img.FillRect(x0, kTopY + 12 + k * 16, x1 - x0, 3, Rgb(70, 70, 74));
            }
            img.StrokeRoundedRect(x0, kTopY, x1 - x0, kTopH, 0, 8, s.paint);
        } else {
            img.FillRect(x0, kTopY, x1 - x0, kTopH, Lighten(s.paint, 0.05f));
            img.FillRect(x0, kTopY + 0.3f * kTopH, x1 - x0, 2, Shade(s.paint, 0.85f));
            img.FillRect(x0, kTopY + 0.7f * kTopH, x1 - x0, 2, Shade(s.paint, 0.85f));
            if (s.stripe) {
                img.FillRect(x0, kTopY + 56, x1 - x0, 5, Rgb(250, 250, 250));
                img.FillRect(x0, kTopY + 67, x1 - x0, 5, Rgb(250, 250, 250));
            }
        }
        // Roof parts get the bonnet's stripe pair here; glass segments never get it.
        if (s.stripe && roofPart) {
            img.FillRect(x0, kTopY + 56, x1 - x0, 5, Rgb(250, 250, 250));
            img.FillRect(x0, kTopY + 67, x1 - x0, 5, Rgb(250, 250, 250));
        }
    }

    // --- Front and rear faces.
    auto FX = [&](float x) { return (x / s.W + 1) * 0.5f * 256; };
    auto FY = [&](float y) { return kFaceY + map.SideT(y) * kFaceH; };
    const Color bumper = Shade(s.paint, 0.45f);
    for (int face = 0; face < 2; ++face) {
        const float ox = face == 0 ? 0 : 256;
        const float top = face == 0 ? s.stations.front().top : s.stations.back().top;
        img.FillRect(ox, kFaceY, 256, kFaceH, VerticalGradient(FY(top), light, FY(s.bottom), dark));
        img.FillRect(ox, FY(s.bottom + 0.18f), 256, FY(s.bottom) - FY(s.bottom + 0.18f) + 2,
                     bumper);
        // Glass is painted only where the face's top is more than 15 cm over the belt, and never
        // on the truck's rear, which shows the box doors instead.
        if (top > s.belt + 0.15f && !(truck && face == 1)) {
            // Glass above the belt where the face reaches that high.
            const float w = s.TopHalfWidth(top) - 0.08f;
            img.FillRect(ox + FX(-w), FY(top - 0.06f), FX(w) - FX(-w),
                         FY(s.belt + 0.05f) - FY(top - 0.06f),
                         VerticalGradient(FY(top), glassTop, FY(s.belt), glassBottom));
        }
        if (truck && face == 1) {
            img.FillRect(ox + 4, FY(top - 0.05f), 248, FY(s.bottom + 0.2f) - FY(top - 0.05f),
                         Rgb(235, 235, 238));
            img.DrawLine(ox + 128, FY(top - 0.1f), ox + 128, FY(s.bottom + 0.25f), 2,
                         Rgb(120, 120, 125));
        }
        // Number plate.
        const float py = FY(s.bottom + 0.25f);
        img.FillRoundedRect(ox + 128 - 26, py - 7, 52, 14, 2, Rgb(245, 245, 240));
        img.FillRect(ox + 128 - 22, py - 2, 44, 4, Rgb(40, 40, 40));
    }
    // ly and the grille and headlights use no ox, so they are painted on the front face only.
    const float ly = FY(s.belt - 0.12f);
    // Grille and headlights.
    img.FillRoundedRect(FX(-s.W * 0.45f), ly - 6, FX(s.W * 0.45f) - FX(-s.W * 0.45f), 22, 4,
                        Rgb(20, 20, 24));
    for (int k = 0; k < 6; ++k) {
        img.FillRect(FX(-s.W * 0.42f), ly - 2 + k * 3, FX(s.W * 0.42f) - FX(-s.W * 0.42f), 1,
                     Rgb(70, 70, 75));
    }
    for (float side : {-1.0f, 1.0f}) {
        img.FillEllipse(FX(side * (s.W - 0.2f)), ly, 22, 10, Rgb(250, 248, 225));
        img.FillEllipse(FX(side * (s.W - 0.2f)), ly, 12, 5, kWhite);
        // Tail lamps (unlit; the overlay glows over them when braking).
        const float ry = FY(s.lampY);
        // The mesh's rear u divides x by W·w of the rear station, while FX divides by W alone.
        // Dividing lampX by that w puts the painted lamp under the overlay quad.
        img.FillRoundedRect(256 + FX(side * s.lampX / s.stations.back().w) - 20, ry - 9, 40, 18, 4,
                            Rgb(120, 10, 10));
        img.FillRoundedRect(256 + FX(side * s.lampX / s.stations.back().w) - 14, ry - 5, 28, 10, 3,
                            Rgb(190, 30, 25));
    }
    // These are the plain patches that CarBodyMesh's small parts and underside sample: dark
    // underneath, body paint and trim.
    img.FillRect(456, 496, 56, 16, Rgb(18, 18, 20));
    img.FillRect(458, 498, 16, 14, s.paint);
    img.FillRect(478, 498, 16, 14, Rgb(30, 30, 33));
    return img;
}

// Both wheel ends of an axle in one mesh. Each is a 16-sided cylinder of radius 1 in y and z,
// running between the tyre's inner and outer x, with a tread strip and an outer and inner disc
// fan.
Mesh TireMesh() {
    Mesh m;
    m.name = "tire";
    m.textureName = "tire.png";
    const int n = 16;
    const float kTau = 6.28318531f;
    const UvRect tread = Px(0, 0, 256, 32, 256, 160);
    const UvRect rim = Px(0, 32, 128, 128, 256, 160);
    const UvRect inner = Px(128, 32, 128, 128, 256, 160);
    for (float side : {-1.0f, 1.0f}) {
        const float xo = side * (kTireCentreX + kTireHalfWidth);
        const float xi = side * (kTireCentreX - kTireHalfWidth);
        for (int i = 0; i < n; ++i) {
            const float a0 = kTau * i / n, a1 = kTau * (i + 1) / n;
            const Vec3 p0{0, std::cos(a0), std::sin(a0)}, p1{0, std::cos(a1), std::sin(a1)};
            // Tread, facing out from the axle.
            Vertex q[4] = {{{xi, p0.y, p0.z}, tread.U(float(i) / n), tread.v0},
                           {{xi, p1.y, p1.z}, tread.U(float(i + 1) / n), tread.v0},
                           {{xo, p1.y, p1.z}, tread.U(float(i + 1) / n), tread.v1},
                           {{xo, p0.y, p0.z}, tread.U(float(i) / n), tread.v1}};
            // If the quad's normal points towards the axle, swapping two corners reverses the
            // winding so the tread faces outward. The reference is the unnormalised direction of
            // the segment's middle.
            Vec3 nrm = Cross(q[1].p - q[0].p, q[2].p - q[0].p);
            if (Dot(nrm, Vec3{0, p0.y + p1.y, p0.z + p1.z}) < 0) {
                std::swap(q[1], q[3]);
            }
            m.Quad(q[0], q[1], q[2], q[3]);
            // Outer and inner discs.
            for (int d = 0; d < 2; ++d) {
                const float x = d == 0 ? xo : xi;
                const UvRect& r = d == 0 ? rim : inner;
                Vertex c{{x, 0, 0}, r.U(0.5f), r.V(0.5f)};
                // The disc is laid onto its square patch with z across and y up, so the rim
                // picture is centred on the axle.
                Vertex v0{{x, p0.y, p0.z}, r.U(0.5f + 0.5f * p0.z), r.V(0.5f - 0.5f * p0.y)};
                Vertex v1{{x, p1.y, p1.z}, r.U(0.5f + 0.5f * p1.z), r.V(0.5f - 0.5f * p1.y)};
                // The outer disc faces +x on the right wheel and -x on the left; the inner discs
                // face the opposite way. The triangle order is chosen to match.
                const bool outward = (d == 0) == (side > 0);  // the disc faces +x
                const Vec3 want{outward ? 1.0f : -1.0f, 0, 0};
                if (Dot(Cross(v0.p - c.p, v1.p - c.p), want) > 0) {
                    m.Tri(c, v0, v1);
                } else {
                    m.Tri(c, v1, v0);
                }
            }
        }
    }
    return m;
}

// The 256x160 layout matches TireMesh: rows 0..31 hold 32 tread blocks 8 px apart, the lower-left
// 128 px square holds the rim centred at (64, 96), and the lower-right square holds the plain
// inner disc centred at (192, 96).
Image PaintTire() {
    Image img(256, 160, Rgb(28, 28, 30));
    // Tread blocks.
    for (int i = 0; i < 32; ++i) {
        img.FillRect(i * 8 + 1, 2, 5, 28, Rgb(45, 45, 48));
    }
    // Alloy rim with spokes, dark rubber around it.
    img.FillCircle(64, 96, 63, Rgb(30, 30, 32));
    img.FillCircle(64, 96, 44, RadialGradient(64, 96, 44, Rgb(225, 228, 232), Rgb(140, 144, 150)));
    img.FillCircle(64, 96, 34, Rgb(40, 40, 44));
    // Five spokes 72° apart, starting straight up.
    for (int k = 0; k < 5; ++k) {
        const float a = 6.28318531f * k / 5;
        img.DrawLine(64, 96, 64 + 38 * std::sin(a), 96 - 38 * std::cos(a), 9, Rgb(205, 208, 214));
    }
    img.FillCircle(64, 96, 9, Rgb(170, 172, 178));
    img.FillCircle(192, 96, 63, Rgb(30, 30, 32));
    img.FillCircle(192, 96, 40, Rgb(60, 60, 64));
    return img;
}

// A transparent 64x64 picture: a red halo whose alpha fades from 0.9 to 0 at the edge, with a
// bright lamp shape over it. BrakeLightMesh maps the whole of it onto each lamp quad.
Image PaintBrakeLight() {
    Image img(64, 64, kClear);
    img.FillCircle(32, 32, 31,
                   RadialGradient(32, 32, 31, Rgb(255, 60, 40, 0.9f), Rgb(255, 0, 0, 0.0f)));
    img.FillRoundedRect(10, 18, 44, 28, 8, Rgb(255, 40, 30));
    img.FillRoundedRect(18, 24, 28, 16, 6, Rgb(255, 170, 150));
    return img;
}

}  // namespace gen
