// The generated car bodies fit the car table: as long and wide as the table
// says, the driver's eye under the roof (so the cockpit camera sits inside the car),
// wheels inside the body's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"
#include "tools/assetgen/models/Cars.h"

namespace {

struct Bounds {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

Bounds Measure(const me_SXBMObject& o) {
    Bounds b;
    for (int k = 0; k < o.nUnique; ++k) {
        for (int i = 0; i < 3; ++i) {
            b.lo[i] = std::min(b.lo[i], o.positions[k * 3 + i]);
            b.hi[i] = std::max(b.hi[i], o.positions[k * 3 + i]);
        }
    }
    return b;
}

// Height of the first triangle straight above (x, z) that faces down, or -1:
// seen from inside the car the roof is a back face, so the camera looks
// through it, and there must be one.
float RoofAbove(const me_SXBMObject& o, float x, float y, float z) {
    float best = -1;
    for (int t = 0; t + 2 < o.nIndex; t += 3) {
        const float* p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = &o.positions[o.indices[t + k] * 3];
        }
        // Barycentric test in the xz plane.
        const float d =
            (p[1][2] - p[2][2]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][2] - p[2][2]);
        if (d == 0) {
            continue;
        }
        const float a =
            ((p[1][2] - p[2][2]) * (x - p[2][0]) + (p[2][0] - p[1][0]) * (z - p[2][2])) / d;
        const float b =
            ((p[2][2] - p[0][2]) * (x - p[2][0]) + (p[0][0] - p[2][0]) * (z - p[2][2])) / d;
        const float c = 1 - a - b;
        if (a < 0 || b < 0 || c < 0) {
            continue;
        }
        const float h = a * p[0][1] + b * p[1][1] + c * p[2][1];
        // Outward normal's y: the triangle is counter-clockwise from outside.
        const float ux = p[1][0] - p[0][0], uz = p[1][2] - p[0][2];
        const float vx = p[2][0] - p[0][0], vz = p[2][2] - p[0][2];
        const float ny = uz * vx - ux * vz;
        if (h > y && ny > 0 && (best < 0 || h < best)) {
            best = h;
        }
    }
    return best;
}

TEST(ModelCars, BodiesFitTheCarTable) {
    sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    for (int i = 0; i < 30; ++i) {
        char name[32];
        CarFileName(name, sizeof name, i, "car", "AI_car", "xbm");
        SCOPED_TRACE(name);
        const gen::CarSize& s = gen::kCarSizes[i];
        me_CXBM m;
        m.Load(name);
        ASSERT_EQ(m.nObject, 1);
        const Bounds b = Measure(m.Object[0]);
        // Facing +z, origin at the car's centre on the road.
        EXPECT_NEAR(b.hi[2], s.halfLength, 0.05f);
        EXPECT_NEAR(b.lo[2], -s.halfLength, 0.05f);
        EXPECT_GE(b.hi[0], s.halfWidth - 0.01f);
        EXPECT_LE(b.hi[0], s.halfWidth + 0.2f);  // door mirrors stand out a little
        EXPECT_GT(b.lo[1], 0.0f);
        EXPECT_LT(s.wheelFront + s.wheelHeight, s.halfLength + 0.3f);
        // The cockpit camera's eye, a little to either side of the axis.
        const float ez = gen::EyeZ(s);
        for (float side : {-0.12f, 0.12f}) {
            const float roof = RoofAbove(m.Object[0], side * s.pitch, s.eyeHeight, ez);
            EXPECT_GT(roof, s.eyeHeight + 0.05f) << "side " << side;
        }
        EXPECT_GT(b.hi[1], s.eyeHeight + 0.1f);
    }
    sys::SetBundleDirectory(nullptr);
}

}  // namespace
