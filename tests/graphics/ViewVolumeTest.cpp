#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/graphics/Camera.h"
#include "engine/graphics/ViewVolume.h"
#include "tests/support/HeadlessGL.h"

namespace {

using ViewVolumeTest = HeadlessGLTest;

// One GL call of a model's placement and the same on a ModelPlacement.
struct Step {
    char op;  // 't'ranslate, 'r'otate, 's'cale
    float a, b, c, d;
};

TEST_F(ViewVolumeTest, PlacementIsTheMatrixGlComposes) {
    const std::vector<Step> cases[] = {
        // A world piece: moved, then turned about y.
        {{'t', 1960.0f, 0.0f, -1984.5f, 0}, {'r', 450.0f, 0.0f, 1.0f, 0.0f}},
        // A wheel: moved, turned, along the car, spun about x, scaled.
        {{'t', 1820.3f, 0.36f, 2110.7f, 0},
         {'r', 180.0f - 37.5f, 0.0f, 1.0f, 0.0f},
         {'t', 0.0f, 0.0f, -1.42f, 0},
         {'r', 1234.5f, 1.0f, 0.0f, 0.0f},
         {'s', 0.31f, 0.36f, 0.36f, 0}},
        // Axes that are not unit vectors, and a mirrored scale.
        {{'r', 33.0f, 0.0f, 2.0f, 0.0f},
         {'r', 71.0f, 1.0f, -2.0f, 3.0f},
         {'s', -1.5f, 0.5f, 2.5f, 0}},
    };
    const float stretches[] = {1.0f, 0.36f, 2.5f};
    for (size_t n = 0; n < std::size(cases); ++n) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ModelPlacement p = ModelPlacement::At(0.0f, 0.0f, 0.0f);
        for (const Step& s : cases[n]) {
            if (s.op == 't') {
                glTranslatef(s.a, s.b, s.c);
                p.Translate(s.a, s.b, s.c);
            } else if (s.op == 'r') {
                glRotatef(s.a, s.b, s.c, s.d);
                p.Rotate(s.a, s.b, s.c, s.d);
            } else {
                glScalef(s.a, s.b, s.c);
                p.Scale(s.a, s.b, s.c);
            }
        }
        float gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                const double want = gl[col * 4 + row];
                EXPECT_NEAR(p.m[row][col], want, 1e-4 * (1.0 + std::fabs(want)))
                    << "case " << n << ", row " << row << ", column " << col;
            }
        }
        EXPECT_NEAR(p.stretch, stretches[n], 1e-6) << "case " << n;
    }
}

// The cameras of the driving views, placed in the city: a view's projection
// and view matrix as Camera::Apply loads them.
struct ViewCase {
    const char* name;
    float fov, aspect, zNear, zFar;
    float eye[3], target[3], up[3];
};

const ViewCase kViews[] = {
    {"cockpit",
     45.0f,
     1.6f,
     0.8f,
     220.0f,
     {1960.0f, 1.1f, 1984.0f},
     {1960.0f, 1.1f, 1970.0f},
     {-0.01f, 1.0f, 0.02f}},
    {"chase",
     20.0f,
     1.7787f,
     6.0f,
     330.0f,
     {1950.0f, 5.0f, 1990.0f},
     {1960.0f, 1.0f, 1984.0f},
     {0.0f, 1.0f, 0.0f}},
    // Mirrors: negative aspect ratios flip the image left to right.
    {"back mirror",
     15.0f,
     -2.5f,
     4.0f,
     300.0f,
     {1960.0f, 1.1f, 1980.0f},
     {1960.0f, 1.1f, 1990.0f},
     {0.0f, 1.0f, 0.0f}},
    {"left mirror",
     30.0f,
     -1.5f,
     0.6f,
     300.0f,
     {1959.0f, 0.9f, 1982.0f},
     {1958.6f, 0.9f, 1988.0f},
     {0.0f, 1.0f, 0.0f}},
};

struct Clip {
    float projection[16], modelview[16];

    void Read() {
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    }
    // Whether the point lies inside the clip volume, by the GL matrices.
    bool Inside(const double p[3]) const {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r) {
            eye[r] = modelview[r] * p[0] + modelview[4 + r] * p[1] + modelview[8 + r] * p[2] +
                     modelview[12 + r];
        }
        for (int r = 0; r < 4; ++r) {
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] +
                      projection[8 + r] * eye[2] + projection[12 + r] * eye[3];
        }
        const double w = clip[3];
        return std::fabs(clip[0]) <= w && std::fabs(clip[1]) <= w && std::fabs(clip[2]) <= w;
    }
};

void ApplyView(const ViewCase& v) {
    Camera cam;
    cam.Set(0, 0, 800, 600, v.fov, v.aspect, v.zNear, v.zFar, 0.0f, 0.0f, 0.0f);
    cam.GetPos().Set(v.eye[0], v.eye[1], v.eye[2]);
    cam.GetLookAt().Set(v.target[0], v.target[1], v.target[2]);
    cam.GetUp().Set(v.up[0], v.up[1], v.up[2]);
    cam.Apply();
}

// Spheres on a grid around the eye, out to beyond the far plane: a sphere
// ruled out must have its centre and every sampled point of its surface
// outside the clip volume; spheres well behind the eye are ruled out.
TEST_F(ViewVolumeTest, RulesOutOnlySpheresWhollyOutsideTheView) {
    const double kDirs[][3] = {{1, 0, 0},  {-1, 0, 0},  {0, 1, 0},  {0, -1, 0},
                               {0, 0, 1},  {0, 0, -1},  {1, 1, 1},  {-1, -1, -1},
                               {1, -1, 1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}};
    for (const ViewCase& v : kViews) {
        ApplyView(v);
        Clip clip;
        clip.Read();
        ViewVolume volume;
        volume.LoadFromGl();
        EXPECT_EQ(volume.count, 6) << v.name;
        int ruledOut = 0, samples = 0;
        for (float dx = -340.0f; dx <= 340.0f; dx += 8.5f) {
            for (float dz = -340.0f; dz <= 340.0f; dz += 8.5f) {
                for (float y : {-2.0f, 0.0f, 1.0f, 4.0f, 30.0f}) {
                    for (float radius : {0.0f, 0.7f, 3.0f}) {
                        const float x = v.eye[0] + dx, z = v.eye[2] + dz;
                        // Half the radius, doubled by the placement.
                        const ModelBounds bounds{{0.0f, 0.0f, 0.0f}, 0.5f * radius};
                        const ModelPlacement at =
                            ModelPlacement::At(x, y, z).Scale(2.0f, 1.0f, 1.0f);
                        ++samples;
                        if (volume.MayShow(bounds, at)) {
                            continue;
                        }
                        ++ruledOut;
                        const double c[3] = {x, y, z};
                        ASSERT_FALSE(clip.Inside(c))
                            << v.name << " at " << x << ", " << y << ", " << z;
                        for (const auto& d : kDirs) {
                            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                            const double p[3] = {x + radius * d[0] / len, y + radius * d[1] / len,
                                                 z + radius * d[2] / len};
                            ASSERT_FALSE(clip.Inside(p)) << v.name << " at " << x << ", " << y
                                                         << ", " << z << " radius " << radius;
                        }
                    }
                }
            }
        }
        // A narrow view out of a wide grid: most of it goes.
        EXPECT_GT(ruledOut, samples / 2) << v.name;

        // Straddling the near plane, right in front of the eye: kept.
        const double f[3] = {v.target[0] - v.eye[0], v.target[1] - v.eye[1],
                             v.target[2] - v.eye[2]};
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        const float k = v.zNear / static_cast<float>(fl);
        const ModelBounds small{{0.0f, 0.0f, 0.0f}, 0.1f};
        EXPECT_TRUE(volume.MayShow(
            small, ModelPlacement::At(v.eye[0] + k * float(f[0]), v.eye[1] + k * float(f[1]),
                                      v.eye[2] + k * float(f[2]))))
            << v.name;
    }
}

TEST_F(ViewVolumeTest, DegenerateViewsAndUnknownBoundsRuleNothingOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ModelBounds unit{{0.0f, 0.0f, 0.0f}, 1.0f};
    const ModelBounds empty{{0.0f, 0.0f, 0.0f}, -1.0f};
    const ModelBounds endless{{0.0f, 0.0f, 0.0f}, std::numeric_limits<float>::infinity()};

    // Eye on its target: the view matrix has zero rows.
    ViewCase still = kViews[0];
    for (int a = 0; a < 3; ++a) {
        still.target[a] = still.eye[a];
    }
    ApplyView(still);
    ViewVolume volume;
    volume.LoadFromGl();
    for (float d : {-500.0f, 0.0f, 500.0f}) {
        EXPECT_TRUE(volume.MayShow(unit, ModelPlacement::At(d, 0.0f, d)));
    }

    ApplyView(kViews[0]);
    volume.LoadFromGl();
    const ModelPlacement behind = ModelPlacement::At(1960.0f, 1.0f, 2100.0f);
    EXPECT_FALSE(volume.MayShow(unit, behind));
    EXPECT_TRUE(volume.MayShow(empty, behind));
    EXPECT_TRUE(volume.MayShow(endless, behind));
    EXPECT_TRUE(volume.MayShow(unit, ModelPlacement::At(nan, 1.0f, 2100.0f)));
    EXPECT_TRUE(volume.MayShow(unit, ModelPlacement::At(1960.0f, 1.0f, 2100.0f).Scale(nan, 1, 1)));
    volume.Clear();
    EXPECT_TRUE(volume.MayShow(unit, behind));
}

}  // namespace
