/*
 * Tests how MapRenderer sets up and places its cameras: viewports and projections from Init, where
 * each scene camera sits relative to the player car, and the helpers SelectBlockWindow,
 * WorldWindowHeading and PostsShowOffTexture. RendererInitTest runs Init under a headless GL
 * context with an empty bundle and a cleared global texture cache, so no assets are found.
 * ScenePlacementTest never calls Init. It sets the cameras by hand with Camera::Set, using the
 * values Init produces for 1334×750, and places the car at (100, 200) facing heading 90. It resets
 * the global g_Profile after each test, because the tests change its driver side.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/TextureCache.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempBundle.h"

namespace {

// Allowed float error for positions derived through trigonometry.
constexpr float kTol = 1e-3f;

// The label tells which vector failed, since several are checked in one case.
void ExpectVec(const Vector3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, kTol) << what;
    EXPECT_NEAR(v.y, y, kTol) << what;
    EXPECT_NEAR(v.z, z, kTol) << what;
}

struct Viewport {
    int x, y, w, h;
};

void ExpectViewport(const Camera& c, Viewport v, const char* what) {
    EXPECT_EQ(c.x, v.x) << what;
    EXPECT_EQ(c.y, v.y) << what;
    EXPECT_EQ(c.width, v.w) << what;
    EXPECT_EQ(c.height, v.h) << what;
}

// Init needs a context for its textures; an empty bundle keeps it quick and
// leaves every slot empty.
class RendererInitTest : public HeadlessGLTest {
protected:
    // A 16×16 surface is enough; Init is given its own screen size separately.
    int Width() const override { return 16; }
    int Height() const override { return 16; }
    void SetUp() override {
        HeadlessGLTest::SetUp();
        // g_TextureCache is global, so slots left filled by earlier tests are reset to default
        // before each test.
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
    }
    TempBundle bundle;
    // Captures the expected load-failure messages, keeps them out of the output, and lets the
    // tests check them.
    LogCapture quiet;
};

TEST_F(RendererInitTest, MirrorAndCockpitViewportsUseIntegerArithmetic) {
    struct Case {
        int W, H;
        Viewport cockpit;
        float cockpitAspect, cockpitFar;
        Viewport back, left, right;
    };
    // The expected values match truncating integer division. For example, at 1334×750 the cockpit
    // height is 1334·5/8 = 833.75 → 833 and its y is 1334/8 = 166.75 → 166. The left mirror is
    // 1334·3/32 = 125.06 → 125 wide and 1334/16 = 83.4 → 83 high.
    const Case cases[] = {
        {1334,
         750,
         {0, 166, 1334, 833},
         1.6f,
         220.0f,
         {458, 625, 416, 166},
         {291, 625, 125, 83},
         {917, 625, 125, 83}},
        {2048,
         1536,
         {0, 256, 2048, 1280},
         1.6f,
         220.0f,
         {704, 1344, 640, 256},
         {448, 1344, 192, 128},
         {1408, 1344, 192, 128}},
        // Wider than 2:1: the cockpit keeps the full height and the screen's ratio.
        {2436,
         1125,
         {0, 304, 2436, 1125},
         2436.0f / 1125.0f,
         210.0f,
         {837, 897, 761, 304},
         {532, 897, 228, 152},
         {1674, 897, 228, 152}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        MapRenderer r;
        r.Init(c.W, c.H);
        EXPECT_EQ(r.scrWidth, c.W);
        EXPECT_EQ(r.scrHeight, c.H);
        ExpectViewport(r.cams[4], c.cockpit, "cockpit");
        EXPECT_FLOAT_EQ(r.cams[4].aspectRatio, c.cockpitAspect);
        EXPECT_FLOAT_EQ(r.cams[4].far, c.cockpitFar);
        ExpectViewport(r.camBack, c.back, "back");
        ExpectViewport(r.camLeft, c.left, "left");
        ExpectViewport(r.camRight, c.right, "right");
        // Mirrored projections.
        EXPECT_FLOAT_EQ(r.camBack.aspectRatio, -2.5f);
        EXPECT_FLOAT_EQ(r.camLeft.aspectRatio, -1.5f);
        EXPECT_FLOAT_EQ(r.camRight.aspectRatio, -1.5f);
    }
}

TEST_F(RendererInitTest, SceneCamerasKeepTheirHeightsDistancesAndShowroomPlaces) {
    MapRenderer r;
    r.Init(1334, 750);
    // The screen's width-to-height ratio, which all full-screen scene cameras use.
    const float A = 1334.0f / 750.0f;
    struct Case {
        const Camera* cam;
        const char* name;
        float fov, aspect, near, far, posY, lookAtY, mul;
    };
    // Fields follow the order of Camera::Set's arguments after the viewport: fov, aspect, near,
    // far, position height, look-at height, multiplier.
    const Case cases[] = {
        {&r.cams[2], "far chase", 20, A, 20, 330, 12, 1, 40},
        {&r.cams[3], "near chase", 20, A, 6, 330, 5, 1, 19.5f},
        {&r.camEnding, "crash orbit", 20, A, 5, 330, 8, 1, 30},
        {&r.camSuccess, "success", 25, A, 1, 330, 4, 1, 30},
        {&r.camCarSel, "car select", 36, A, 2, 300, 3, 0.5f, 10},
        {&r.cams[0], "unused 0", 1, A, 37900, 40000, 0, -150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.cam->fieldOfView, c.fov);
        EXPECT_FLOAT_EQ(c.cam->aspectRatio, c.aspect);
        EXPECT_FLOAT_EQ(c.cam->near, c.near);
        EXPECT_FLOAT_EQ(c.cam->far, c.far);
        EXPECT_FLOAT_EQ(c.cam->mulFactor, c.mul);
        ExpectVec(c.cam->pos, 0, c.posY, 0, "pos");
        ExpectVec(c.cam->lookAt, 0, c.lookAtY, -1, "lookAt");
        ExpectVec(c.cam->up, 0, 1, 0, "up");
        ExpectViewport(*c.cam, {0, 0, 1334, 750}, "viewport");
    }
    ExpectVec(r.camOnline.pos, 0, 5, 22, "garage pos");
    ExpectVec(r.camOnline.lookAt, 0, 1.5f, 0, "garage lookAt");
    // The garage view is 833 high, the same as the cockpit height at this width.
    ExpectViewport(r.camOnline, {0, 0, 1334, 833}, "garage");
    ExpectVec(r.camCargo.pos, 0, 3, 18, "cargo pos");
    // The cargo view takes the right half of the screen width (667 of 1334).
    ExpectViewport(r.camCargo, {667, 375 - 104, 667, 416}, "cargo");
}

TEST_F(RendererInitTest, MissingFilesLeaveEmptySlotsAndDrawNothing) {
    MapRenderer r;
    r.Init(64, 48);
    EXPECT_TRUE(quiet.Contains("me_CXBM::load fail."));
    // Every car slot must stay empty: no objects and texture id 0.
    for (int i = 0; i < kCarModelSlots; ++i) {
        EXPECT_EQ(r.carModels[i].nObject, 0) << i;
        EXPECT_EQ(r.carTextures[i].TexID, 0u) << i;
    }
    EXPECT_EQ(r.roadModels[kModelSky].nObject, 0);
    CMap map;
    // The car specs must be initialised before the car is placed.
    g_CarSpecs.Init();
    map.player.Place(0, 1960, 1984, 180);
    r.drawCalls = 0;
    // Drawing with every model missing must be a no-op in both the near-chase view (mode 3) and
    // all three mirrors.
    r.DrawDrivingScene(map, 3);
    r.DrawMirrors(map, true, true, true);
    EXPECT_EQ(r.drawCalls, 0);
    // Empty slots must not reach GL with invalid names or states.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Placement only: the cameras are set as Init sets them, nothing is drawn.
class ScenePlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_CarSpecs.Init();
        g_Profile = PlayerProfile();
        const float A = 1334.0f / 750.0f;
        // The same values Init gives for 1334×750, so placement can be checked without a GL
        // context.
        r.cams[2].Set(0, 0, 1334, 750, 20, A, 20, 330, 12, 1, 40);
        r.cams[3].Set(0, 0, 1334, 750, 20, A, 6, 330, 5, 1, 19.5f);
        r.cams[4].Set(0, 166, 1334, 833, 45, 1.6f, 0.8f, 220, 0, -6, 0);
        r.camEnding.Set(0, 0, 1334, 750, 20, A, 5, 330, 8, 1, 30);
        r.camSuccess.Set(0, 0, 1334, 750, 25, A, 1, 330, 4, 1, 30);
        r.camCarSel.Set(0, 0, 1334, 750, 36, A, 2, 300, 3, 0.5f, 10);
        r.camBack.Set(458, 625, 416, 166, 15, -2.5f, 4, 300, 0, -6, 0);
        r.camLeft.Set(291, 625, 125, 83, 30, -1.5f, 0.6f, 300, 0, -6, 0);
        r.camRight.Set(917, 625, 125, 83, 30, -1.5f, 0.6f, 300, 0, -6, 0);
        // Puts the car's centre at (100, 200) facing heading 90, which every expected position
        // below is based on.
        map.player.Place(0, 100, 200, 90);
        // Zero inertia keeps the cockpit up vector exactly (0, 1, 0).
        map.vecInertia.Set(0, 0);
    }
    // g_Profile is global, so the driver side set by a test must not leak into the next one.
    void TearDown() override { g_Profile = PlayerProfile(); }

    MapRenderer r;
    CMap map;
};

TEST_F(ScenePlacementTest, CarSelectCirclesTheRestingSpotOnTheDriversSide) {
    map.player.m_cx = 1964.8f;
    map.player.m_cy = 1904.0f;
    g_Profile.bRightDriver = true;
    // Angle 0 puts the camera at z 1984 for both sides, at height 3, looking at the car's centre
    // at height 0.5 (camCarSel's look-at height).
    r.PlaceCarSelectCamera(map, 0.0f);
    ExpectVec(r.camCarSel.pos, 1954.8f, 3, 1984, "right driver pos");
    ExpectVec(r.camCarSel.lookAt, 1964.8f, 0.5f, 1904, "looks at the car");

    g_Profile.bRightDriver = false;
    r.PlaceCarSelectCamera(map, 0.0f);
    // The left-hand driver's position moves x from 1954.8 to 1965.2 and keeps z.
    ExpectVec(r.camCarSel.pos, 1965.2f, 3, 1984, "left driver pos");

    // A quarter turn on: 10 m behind the resting spot along z.
    r.PlaceCarSelectCamera(map, static_cast<float>(M_PI / 2));
    // From the left-hand position, a quarter turn changes both x and z by −10.
    ExpectVec(r.camCarSel.pos, 1955.2f, 3, 1974, "quarter turn");
}

TEST_F(ScenePlacementTest, CrashOrbitBacksOutThenCircles) {
    struct Case {
        float t, x, y, z;
    };
    const float M[2] = {map.player.m_cx, map.player.m_cy};
    // The expected values fit an angle of 0.3·t, a radius of 15 + t and a height of 3 + 0.2·t
    // until t = 5. At t = 30 the radius and height are still 20 and 4 while the angle has reached
    // 9.0.
    const Case cases[] = {
        {0.0f, M[0] - 15, 3, M[1]},
        {2.0f, M[0] - 17 * cosf(0.6f), 3.4f, M[1] + 17 * sinf(0.6f)},
        {5.0f, M[0] - 20 * cosf(1.5f), 4, M[1] + 20 * sinf(1.5f)},
        {30.0f, M[0] - 20 * cosf(9.0f), 4, M[1] + 20 * sinf(9.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        r.PlaceCrashCamera(map, c.t);
        ExpectVec(r.camEnding.pos, c.x, c.y, c.z, "pos");
        ExpectVec(r.camEnding.lookAt, M[0], 1, M[1], "lookAt");
    }
}

TEST_F(ScenePlacementTest, SuccessViewTurnsToTheCarFromWhereTheModeLeftIt) {
    r.camSuccess.GetPos().Set(90, 4, 230);
    // Only the aim changes: the position is kept as the earlier mode left it, and the view turns
    // to the car's centre at height 1.
    r.PlaceSuccessCamera(map);
    ExpectVec(r.camSuccess.pos, 90, 4, 230, "pos untouched");
    ExpectVec(r.camSuccess.lookAt, 100, 1, 200, "lookAt");
}

TEST_F(ScenePlacementTest, ChaseViewsSitBehindTheLaggingHeading) {
    // Heading 90 (facing +x): behind is −x.
    map.poslist.Reset();
    for (int i = 0; i < 10; ++i) {
        map.poslist.Add(0.02f, 90.0f);
    }
    // Far chase sits 40 (its multiplier) behind the centre, at x 100 − 40 = 60, and 12 up.
    r.PlaceDrivingCamera(map, 2);
    ExpectVec(r.cams[2].pos, 60, 12, 200, "far chase");
    ExpectVec(r.cams[2].lookAt, 100, 1, 200, "far chase lookAt");
    r.PlaceDrivingCamera(map, 3);
    // Near chase is 19.5 behind, at 100 − 19.5 = 80.5, and 5 up.
    ExpectVec(r.cams[3].pos, 80.5f, 5, 200, "near chase");

    // Just turned from 90 to 180: the camera follows the heading of 0.09 s ago.
    map.poslist.Add(0.05f, 180.0f);
    map.poslist.Add(0.05f, 180.0f);
    // Two 0.05 s samples at 180 come after the run at 90, so looking 0.09 s back must give a
    // heading between the two.
    const float past = map.poslist.GetPastAngle(0.09f);
    EXPECT_GT(past, 90.0f);
    EXPECT_LT(past, 180.0f);
    // Degrees to radians; the expected offset is 19.5·(−sin a, cos a) from the car's centre.
    const float a = past * 0.01745329f;
    r.PlaceDrivingCamera(map, 3);
    ExpectVec(r.cams[3].pos, 100 - 19.5f * sinf(a), 5, 200 + 19.5f * cosf(a), "lagging");
}

TEST_F(ScenePlacementTest, CockpitEyeSitsOnTheDriversSideAndLeansWithInertia) {
    // Heading 90: forward d = (pitch, 0), right s = (0, pitch).
    const SCar& car = map.player;
    const float p = car.m_pitch;
    const float e = car.m_eye;
    struct Case {
        bool rightDriver;
        float side;
    };
    for (const Case c : {Case{true, 1.0f}, Case{false, -1.0f}}) {
        SCOPED_TRACE(c.rightDriver);
        g_Profile.bRightDriver = c.rightDriver;
        r.PlaceDrivingCamera(map, 4);
        // The eye is offset from m_x/m_y, while the target is offset from m_cx/m_cy; the driver
        // side sets the sign of the small sideways offsets (0.12 and 0.08 of pitch).
        ExpectVec(r.cams[4].pos, car.m_x + e * p, car.m_eyeheight, car.m_y + c.side * 0.12f * p,
                  "eye");
        ExpectVec(r.cams[4].lookAt, car.m_cx + 7.5f * p, car.m_eyeheight,
                  car.m_cy + c.side * 0.08f * p, "target");
        // vec holds the sideways axis, (0, pitch) at heading 90, which the mirror placement also
        // uses.
        EXPECT_NEAR(r.vec.x, 0, kTol);
        EXPECT_NEAR(r.vec.y, p, kTol);
    }
    EXPECT_EQ(r.cams[4].up.x, 0.0f);
    EXPECT_EQ(r.cams[4].up.y, 1.0f);
    EXPECT_EQ(r.cams[4].up.z, 0.0f);

    // Inertia (4, −2) tilts up to (−0.02, 1, 0.01), that is −0.005 times each component.
    map.vecInertia.Set(4, -2);
    r.PlaceDrivingCamera(map, 4);
    ExpectVec(r.cams[4].up, -0.02f, 1, 0.01f, "leaning up");
}

TEST_F(ScenePlacementTest, MirrorsLookBackFromBesideAndBehindTheEye) {
    const SCar& car = map.player;
    const float p = car.m_pitch;
    const float h = car.m_eyeheight;
    // Sentinel values show whether the sideways axis was recomputed.
    r.vec.Set(-7, -7);
    // Only the back mirror: the sideways axis is not recomputed.
    r.PlaceMirrorCameras(map, true, false, false);
    // The sentinel survives when only the back mirror is placed.
    EXPECT_EQ(r.vec.x, -7.0f);
    // The back mirror sits 1.5 pitch ahead of the centre and looks 1.5 pitch behind m_x, at eye
    // height.
    ExpectVec(r.camBack.pos, 100 + 1.5f * p, h, 200, "back pos");
    ExpectVec(r.camBack.lookAt, car.m_x - 1.5f * p, h, 200, "back target");

    r.PlaceMirrorCameras(map, false, true, true);
    EXPECT_NEAR(r.vec.y, p, kTol);
    // Heading 90: the car's left is −z, its right +z.
    ExpectVec(r.camLeft.pos, 100 + 0.5f * p, h - 0.2f, 200 - p, "left pos");
    ExpectVec(r.camLeft.lookAt, car.m_x - 0.5f * p, h - 0.2f, 200 - 1.4f * p, "left target");
    ExpectVec(r.camRight.pos, 100 + 0.5f * p, h - 0.2f, 200 + p, "right pos");
    ExpectVec(r.camRight.lookAt, car.m_x - 0.5f * p, h - 0.2f, 200 + 1.4f * p, "right target");
}

TEST(BlockWindowTest, HeadingBoundariesPickTheDirectionOfTravel) {
    struct Case {
        float heading;
        bool alongZ;
    };
    // Headings from 0 to under 45, 135 to under 225, and above 315 count as along z; exactly 45,
    // 225 and 315 fall on the x side, while exactly 135 falls on the z side.
    const Case cases[] = {
        {0, true},    {44.9f, true},  {45, false},    {90, false},  {134.9f, false},
        {135, true},  {180, true},    {224.9f, true}, {225, false}, {270, false},
        {315, false}, {315.1f, true}, {359.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        for (int widen : {0, 1}) {
            // widen only stretches the window across the road; along the road it always spans one
            // block either side.
            const BlockWindow w = SelectBlockWindow(c.heading, 14, 20, widen);
            if (c.alongZ) {
                EXPECT_EQ(w.i0, 14 - widen);
                EXPECT_EQ(w.i1, 14 + widen);
                EXPECT_EQ(w.j0, 19);
                EXPECT_EQ(w.j1, 21);
            } else {
                EXPECT_EQ(w.i0, 13);
                EXPECT_EQ(w.i1, 15);
                EXPECT_EQ(w.j0, 20 - widen);
                EXPECT_EQ(w.j1, 20 + widen);
            }
        }
    }
    const BlockWindow w = SelectBlockWindow(180, 14, 14, 0);
    // The car's own cell and one block on either side along the road.
    EXPECT_EQ(w.i0, 14);
    EXPECT_EQ(w.i1, 14);
    EXPECT_EQ(w.j0, 13);
    EXPECT_EQ(w.j1, 15);
}

TEST(BlockWindowTest, FollowsTheCarNearJunctionsAndTheRoadMidBlock) {
    CMap map;
    map.currDir.Set(2);  // road along +y
    // A car angle of 100 differs from the road's 180, so the cases show which of the two is
    // returned.
    map.player.m_CarAngle = 100.0f;
    struct Case {
        float cx, cy, dx, dy;
        float heading;
    };
    const Case cases[] = {
        {60, 5, 80, 5, 180},       // mid-block: the road's direction even when sliding
        {20, 25, 120, 5, 100},     // within 30 m of the junction behind on both axes
        {120, 5, 20, 29.9f, 100},  // and of the one ahead
        {20, 30, 120, 30, 180},    // 30 m is no longer near
    };
    for (const Case& c : cases) {
        map.g_cx = c.cx;
        map.g_cy = c.cy;
        map.g_dx = c.dx;
        map.g_dy = c.dy;
        EXPECT_FLOAT_EQ(WorldWindowHeading(map), c.heading) << c.cx << " " << c.dy;
    }
}

TEST(PostBlinkTest, FirstThirdOfEverySecondShowsTheOffTexture) {
    struct Case {
        float t;
        bool off;
    };
    const Case cases[] = {
        {0.0f, true}, {0.2f, true}, {0.33f, true},  {0.34f, false}, {0.9f, false},
        {1.0f, true}, {1.3f, true}, {1.34f, false}, {2.5f, false},  {65.1f, true},
    };
    // The texture is off while the fractional part of t is below one third: 0.33 is off and 0.34
    // is on, and 65.1 (fraction 0.1) is off.
    for (const Case& c : cases) {
        EXPECT_EQ(PostsShowOffTexture(c.t), c.off) << c.t;
    }
}

}  // namespace
