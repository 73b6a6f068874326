// From the driver's eye of every car, drawn as the cockpit view draws it (face
// culling on, counter-clockwise fronts): the car's own body hides nothing
// above the bonnet (the roof and pillars are seen from inside and culled),
// and below it the bonnet and the dashboard close the view: no road shows
// through the car.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"
#include "tests/support/HeadlessGL.h"
#include "tools/assetgen/models/Cars.h"

namespace {

class ModelCockpit : public HeadlessGLTest {
protected:
    int Width() const override { return 160; }
    int Height() const override { return 100; }

    // Every car from the driver's seat on either side of its axis, the car
    // red on blue; calls check(model, side, pixels top-down).
    template <typename Check>
    void ForEachCockpit(Check check) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        for (int i = 0; i < 30; ++i) {
            char name[32];
            CarFileName(name, sizeof name, i, "car", "AI_car", "xbm");
            SCOPED_TRACE(name);
            me_CXBM car;
            car.Load(name);
            ASSERT_EQ(car.nObject, 1);
            const gen::CarSize& s = gen::kCarSizes[i];
            for (float side : {-0.12f, 0.12f}) {
                gl.BeginFrame();
                glClearColor(0, 0, 1, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                // The car stands at the origin facing +z; the eye looks ahead.
                const float ez = gen::EyeZ(s), ex = side * s.pitch;
                Camera cam;
                cam.Set(0, 0, Width(), Height(), 45, 1.6f, 0.8f, 220, 0, -6, 0);
                cam.pos = {ex, s.eyeHeight, ez};
                cam.lookAt = {ex, s.eyeHeight, ez + 7.5f * s.pitch};
                cam.up = {0, 1, 0};
                cam.Apply();
                glEnable(GL_DEPTH_TEST);
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glDisable(GL_TEXTURE_2D);
                glDisable(GL_BLEND);
                glColor4f(1, 0, 0, 1);
                car.BindArrays();
                car.Draw();
                glDisable(GL_CULL_FACE);
                glDisable(GL_DEPTH_TEST);
                check(side, gl.ReadPixels());
            }
        }
        sys::SetBundleDirectory(nullptr);
    }
    bool Covered(const std::vector<uint8_t>& px, int x, int y) const {
        return px[(size_t(y) * Width() + x) * 4] > 0;
    }
};

TEST_F(ModelCockpit, NothingOfTheCarAboveTheBonnet) {
    ForEachCockpit([&](float side, const std::vector<uint8_t>& px) {
        // The upper half (the road ahead and the sky) is clear.
        int covered = 0;
        for (int y = 0; y < Height() / 2; ++y) {
            for (int x = 0; x < Width(); ++x) {
                covered += Covered(px, x, y);
            }
        }
        EXPECT_EQ(covered, 0) << "eye side " << side;
    });
}

TEST_F(ModelCockpit, BonnetAndDashboardCloseTheViewBelow) {
    ForEachCockpit([&](float side, const std::vector<uint8_t>& px) {
        // The lowest rows, where the dashboard meets the picture's edge, are
        // all car but for the far corners (a look out past the door, which
        // the steering wheel and pedals cover on screen).
        int open = 0;
        for (int y = Height() - 8; y < Height(); ++y) {
            for (int x = Width() / 8; x < Width() - Width() / 8; ++x) {
                open += !Covered(px, x, y);
            }
        }
        EXPECT_EQ(open, 0) << "eye side " << side;
    });
}

// Whatever stands out of a car's sides (the door mirrors) sits no further
// ahead of the driver's eye than the cockpit camera's near plane (0.8 m), so
// that it never shows at the edge of the cockpit view as a loose block.
TEST(ModelCockpitParts, NothingBesideTheCarInTheDriversView) {
    for (int i = 0; i < 30; ++i) {
        const gen::CarShape shape = gen::MakeCarShape(i);
        const gen::Mesh body = gen::CarBodyMesh(shape, "body", "skin.png");
        const float eyeZ = gen::EyeZ(shape.size);
        for (const gen::Vertex& v : body.vertices) {
            if (std::fabs(v.p.x) > shape.W + 0.01f) {
                EXPECT_LT(v.p.z - eyeZ, 0.8f) << "car " << i << " x " << v.p.x;
            }
        }
    }
}

}  // namespace
