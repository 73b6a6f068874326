/*
 * Checks Camera, SetPerspective and SetLookAt against matrices written out independently in double
 * precision. Set is tested for the fields it fills; the GL tests read the projection and modelview
 * matrices back with glGetFloatv and compare them element by element. Degenerate look-at input
 * must give zero rows without NaN, and a quad rendered at the target must land at the viewport
 * centre.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "tests/support/HeadlessGL.h"

namespace {

using Matrix = std::array<float, 16>;  // column-major, as GL keeps it

Matrix Read(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

void ExpectNear(const Matrix& got, const Matrix& want, const char* what, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << what << ", element " << i;
    }
}

// The frustum matrix for the given planes, written out independently.
Matrix Frustum(double l, double r, double b, double t, double n, double f) {
    // The standard perspective frustum in column-major order: scale terms on the diagonal,
    // off-centre terms in column 2, -1 in element 11 to carry -z into w, and the depth translation
    // in element 14.
    return {float(2 * n / (r - l)),
            0,
            0,
            0,
            0,
            float(2 * n / (t - b)),
            0,
            0,
            float((r + l) / (r - l)),
            float((t + b) / (t - b)),
            float(-(f + n) / (f - n)),
            -1,
            0,
            0,
            float(-2 * f * n / (f - n)),
            0};
}

// The classic look-at in double precision: rows side, up, back, then the
// translation by -eye.
Matrix LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
              double uy, double uz) {
    // Back runs from the target to the eye; side is up x back and true up is back x side, so the
    // three rows are orthonormal whenever up is not parallel to the view.
    double b[3] = {ex - cx, ey - cy, ez - cz};
    double bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    for (double& v : b) {
        v /= bl;
    }
    double s[3] = {uy * b[2] - uz * b[1], uz * b[0] - ux * b[2], ux * b[1] - uy * b[0]};
    double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s) {
        v /= sl;
    }
    const double u[3] = {b[1] * s[2] - b[2] * s[1], b[2] * s[0] - b[0] * s[2],
                         b[0] * s[1] - b[1] * s[0]};
    const double e[3] = {ex, ey, ez};
    // Each basis row dotted with the eye and negated, which moves the eye to the origin.
    auto dot = [&](const double* a) { return -(a[0] * e[0] + a[1] * e[1] + a[2] * e[2]); };
    return {
        float(s[0]), float(u[0]), float(b[0]), 0, float(s[1]),   float(u[1]),   float(b[1]),   0,
        float(s[2]), float(u[2]), float(b[2]), 0, float(dot(s)), float(dot(u)), float(dot(b)), 1};
}

TEST(Camera, SetStandsTheCameraOnTheYAxisLookingDownMinusZ) {
    Camera c;
    // The last three arguments put the eye at height 2 on the y axis, the target at (0, 3, -1) and
    // mulFactor at 10, as the checks below show.
    c.Set(0, 0, 960, 640, 45, 1.5f, 1, 100, 2, 3, 10);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.width, 960);
    EXPECT_EQ(c.height, 640);
    EXPECT_EQ(c.fieldOfView, 45.0f);
    EXPECT_EQ(c.aspectRatio, 1.5f);
    EXPECT_EQ(c.near, 1.0f);
    EXPECT_EQ(c.far, 100.0f);
    EXPECT_EQ(c.mulFactor, 10.0f);
    EXPECT_EQ(c.GetPos().x, 0.0f);
    EXPECT_EQ(c.GetPos().y, 2.0f);
    EXPECT_EQ(c.GetPos().z, 0.0f);
    EXPECT_EQ(c.GetUp().x, 0.0f);
    EXPECT_EQ(c.GetUp().y, 1.0f);
    EXPECT_EQ(c.GetUp().z, 0.0f);
    EXPECT_EQ(c.GetLookAt().x, 0.0f);
    EXPECT_EQ(c.GetLookAt().y, 3.0f);
    EXPECT_EQ(c.GetLookAt().z, -1.0f);
    // GetPos returns a reference: writing through it changes c.pos.
    c.GetPos().Set(5, 6, 7);
    EXPECT_EQ(c.pos.z, 7.0f);
}

using CameraGLTest = HeadlessGLTest;

TEST_F(CameraGLTest, ApplySetsViewportProjectionAndViewAndLeavesModelView) {
    Camera c;
    c.Set(20, 10, 300, 200, 60, 1.5f, 0.5f, 250, 0, 0, 0);
    c.GetPos().Set(3, 4, 5);
    c.GetLookAt().Set(-1, 0.5f, -8);
    c.GetUp().Set(0.1f, 2, 0);
    // Selecting the texture matrix first shows that Apply leaves GL_MODELVIEW current whatever
    // mode was active before.
    glMatrixMode(GL_TEXTURE);
    c.Apply();

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 20);
    EXPECT_EQ(viewport[1], 10);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 200);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // Half height of the near plane is near x tan(fov / 2), here 0.5 x tan(30 degrees); the half
    // width is that times the aspect 1.5.
    const double ymax = 0.5 * std::tan(60 * M_PI / 360);
    ExpectNear(Read(GL_PROJECTION_MATRIX), Frustum(-ymax * 1.5, ymax * 1.5, -ymax, ymax, 0.5, 250),
               "projection");
    ExpectNear(Read(GL_MODELVIEW_MATRIX), LookAt(3, 4, 5, -1, 0.5, -8, 0.1, 2, 0), "view");
}

TEST_F(CameraGLTest, NinetyDegreesAtNearOneReachesOneUpAndAspectAcross) {
    // At 90 degrees and near 1, ymax is 1 and xmax is the aspect; a symmetric frustum leaves
    // elements 8 and 9 zero.
    for (double aspect : {1.0, 1.5, 2436.0 / 1125.0}) {
        SetPerspective(90, aspect, 1, 100);
        const Matrix m = Read(GL_PROJECTION_MATRIX);
        // 2n / (xmax - xmin) = 1 / aspect and 2n / (ymax - ymin) = 1.
        EXPECT_NEAR(m[0], 1.0 / aspect, 1e-6) << aspect;
        EXPECT_NEAR(m[5], 1.0, 1e-6) << aspect;
        EXPECT_NEAR(m[8], 0.0, 1e-6) << aspect;
        EXPECT_NEAR(m[9], 0.0, 1e-6) << aspect;
    }
}

// Each expected row is zero where the vector it comes from has zero length, and every element must
// be a number.
TEST_F(CameraGLTest, DegenerateLookAtGivesZeroRowsWithoutDividingByZero) {
    struct Case {
        const char* what;
        float eye[3], centre[3], up[3];
        Matrix want;
    };
    const Case cases[] = {
        // Eye on the target: nothing but (0, 0, 0, 1) survives the translation.
        {"eye on the target",
         {1, 2, 3},
         {1, 2, 3},
         {0, 1, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // Up along the view: side and true up are zero, the back row stays.
        {"up along the view",
         {0, 5, 0},
         {0, 0, 0},
         {0, 3, 0},
         {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -5, 1}},
    };
    // In the second case back is (0, 1, 0), which gives element 6 the value 1 and element 14 the
    // value -(back . eye) = -5.
    for (const Case& c : cases) {
        SetLookAt(c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2], c.up[0],
                  c.up[1], c.up[2]);
        const Matrix m = Read(GL_MODELVIEW_MATRIX);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FALSE(std::isnan(m[i])) << c.what << ", element " << i;
        }
        ExpectNear(m, c.want, c.what);
    }
}

// Side is normalised, so scaling up by anything from 0.01 to 1000 leaves the matrix unchanged
// within 1e-5.
TEST_F(CameraGLTest, UpVectorLengthDoesNotMatter) {
    SetLookAt(10, 3, -4, 0, 1, 2, 0.2f, 1, 0.1f);
    const Matrix unit = Read(GL_MODELVIEW_MATRIX);
    for (float k : {0.01f, 7.0f, 1000.0f}) {
        SetLookAt(10, 3, -4, 0, 1, 2, 0.2f * k, 1 * k, 0.1f * k);
        ExpectNear(Read(GL_MODELVIEW_MATRIX), unit, "scaled up", 1e-5f);
    }
}

TEST_F(CameraGLTest, TheTargetLandsInTheMiddleOfTheViewport) {
    // Right half of the framebuffer; a small quad on the target, facing the eye.
    Camera c;
    // The viewport spans x 400 to 800 and y 0 to 600, so its centre is pixel (600, 300) and pixel
    // 200 lies outside it.
    c.Set(400, 0, 400, 600, 45, 400.0f / 600.0f, 1, 100, 0, 0, 0);
    c.GetPos().Set(0, 2, 10);
    c.GetLookAt().Set(3, 2, 0);
    c.Apply();
    glTranslatef(3, 2, 0);
    // Turns the quad about y by atan2(-3, 10) in degrees so it faces back along the line to the
    // eye at (0, 2, 10).
    glRotatef(atan2f(-3, 10) * 180 / float(M_PI), 0, 1, 0);
    const GLfloat quad[] = {-0.05f, -0.05f, 0.05f, -0.05f, -0.05f, 0.05f, 0.05f, 0.05f};
    // Texturing is off so the quad shows the flat current colour.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);

    EXPECT_EQ(gl.Pixel(600, 300), (Rgba{255, 255, 0, 255}));
    // About 10.4 units from the eye the 0.1-unit quad covers only a few pixels, so 20 pixels right
    // of the centre is background.
    EXPECT_EQ(gl.Pixel(620, 300), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(gl.Pixel(200, 300), (Rgba{0, 0, 0, 255}));
}

}  // namespace
