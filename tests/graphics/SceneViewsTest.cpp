#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/TextureCache.h"
#include "engine/world/CMap.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneSetup.h"
#include "tests/support/TempBundle.h"
#include "tests/support/XbmFixture.h"

namespace {

// Plain boxes and one-colour textures, so that every pixel says which object
// it shows.
const Rgba kSky{60, 120, 230, 255};
const Rgba kRoad{128, 128, 128, 255};
const Rgba kCar{0, 200, 0, 255};
const Rgba kNose{250, 220, 0, 255};
const Rgba kCheck{230, 20, 20, 255};
const Rgba kDriver{255, 0, 255, 255};
const Rgba kPolice{0, 230, 230, 255};
const Rgba kBarricade{255, 150, 150, 255};
const Rgba kPostOff{255, 128, 0, 255};
const Rgba kPostOn{128, 0, 255, 255};
const Rgba kBrakeLight{255, 255, 255, 255};
const Rgba kTire{30, 30, 120, 255};

bool Near(const uint8_t* p, const Rgba& c, int tol = 10) {
    return abs(p[0] - c.r) <= tol && abs(p[1] - c.g) <= tol && abs(p[2] - c.b) <= tol;
}

struct Region {
    int x0, y0, x1, y1;  // columns x0..x1-1, rows y0..y1-1 from the top
};

struct Frame {
    std::vector<uint8_t> px;
    int w, h;

    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
    Rgba Pixel(int x, int y) const {
        const uint8_t* p = At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // Share of the region's pixels near colour c.
    float Share(const Region& r, const Rgba& c) const {
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                n += Near(At(x, y), c) ? 1 : 0;
            }
        }
        return float(n) / float((r.x1 - r.x0) * (r.y1 - r.y0));
    }
    // Mean column and row of the region's pixels near c; false when none.
    bool Centroid(const Region& r, const Rgba& c, float* cx, float* cy, int* count) const {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                if (Near(At(x, y), c)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        *count = n;
        if (n == 0) {
            return false;
        }
        *cx = float(sx / n);
        *cy = float(sy / n);
        return true;
    }
};

class SceneViewsTest : public HeadlessGLTest {
protected:
    int Width() const override { return 320; }
    int Height() const override { return 180; }

    void SetUp() override {
        HeadlessGLTest::SetUp();
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
        WriteBundle();
        {
            // The pieces these tests leave out are reported missing.
            LogCapture quiet;
            renderer.Init(Width(), Height());
        }
        scenesetup::PrepareWorld();
        // A SPEED round with car 0, a second into the first block, heading
        // 180 (+z): the car's right is −x.
        scenesetup::DriveRound(map, 0, 0, 1.0f);
        map.checkpoint.bVisible = false;
        for (GObject& b : map.barricades) {
            b.bVisible = false;
        }
        M = {map.player.m_cx, map.player.m_cy};
    }
    void TearDown() override { g_Profile = PlayerProfile(); }

    void AddModel(const std::string& name, const XbmFixture& m) {
        ASSERT_TRUE(bundle.AddFile(name, m.Bytes()));
    }
    void AddColour(const std::string& name, const Rgba& c) {
        ASSERT_TRUE(bundle.AddSolidPng(name, 1, 1, c.r, c.g, c.b, 255));
    }
    void WriteBundle() {
        XbmFixture sky;  // a room around the camera, within every far plane
        sky.Box(-140, -2, -140, 140, 100, 140, true);
        AddModel("sky.xbm", sky);
        AddColour("sky.jpg", kSky);
        XbmFixture road;
        road.Quad({{-70, 0, -70}, {70, 0, -70}, {70, 0, 70}, {-70, 0, 70}}, {0, 1, 0});
        AddModel("road_road.xbm", road);
        AddColour("road_road.jpg", kRoad);
        // 1.8 m wide, 4.4 m long, a little off the ground, facing +z; its
        // front metre is yellow to tell front from back.
        XbmFixture car;
        car.texU = 0.25f;
        car.Box(-0.9f, 0.3f, -2.2f, 0.9f, 1.4f, 1.2f);
        car.texU = 0.75f;
        car.Box(-0.9f, 0.3f, 1.2f, 0.9f, 1.4f, 2.2f, false, true);
        XbmFixture figure;
        figure.Box(-0.3f, 0, -0.2f, 0.3f, 1.8f, 0.2f);
        for (int i = 0; i < 28; ++i) {
            char name[32];
            snprintf(name, sizeof name, "car%02d.xbm", i);
            AddModel(name, car);
            snprintf(name, sizeof name, "car%02d.png", i);
            ASSERT_TRUE(bundle.AddPng(
                name, 2, 1, {kCar.r, kCar.g, kCar.b, 255, kNose.r, kNose.g, kNose.b, 255}));
        }
        // Brake lights: a strip across the back of the car. Wheels: one block
        // per axle, a unit half size that the car's wheel values scale.
        XbmFixture light;
        light.Box(-0.8f, 0.8f, -2.3f, 0.8f, 1.1f, -2.2f);
        for (int i = 0; i < 28; ++i) {
            char name[32];
            snprintf(name, sizeof name, "light%02d.xbm", i);
            AddModel(name, light);
        }
        AddColour("light.png", kBrakeLight);
        XbmFixture axle;
        axle.Box(-1, -1, -1, 1, 1, 1);
        AddModel("tire.xbm", axle);
        AddColour("tire.png", kTire);
        XbmFixture check;
        check.Box(-1, 0, -1, 1, 3, 1);
        AddModel("check.xbm", check);
        AddColour("check.jpg", kCheck);
        for (const char* n : {"driver.xbm", "drivers.xbm", "police.xbm", "polices.xbm"}) {
            AddModel(n, figure);
        }
        AddColour("driver.jpg", kDriver);
        AddColour("police.jpg", kPolice);
        XbmFixture half;  // half a barricade: 4 m along z
        half.Box(-0.25f, 0, -2, 0.25f, 1, 2);
        AddModel("road_barricade.xbm", half);
        AddColour("road_barricade.png", kBarricade);
        // Only the post model of traffic keeping right is in this bundle.
        XbmFixture post;
        post.Box(-0.3f, 0, -0.3f, 0.3f, 5, 0.3f);
        AddModel("road_traffic_off.xbm", post);
        AddColour("road_traffic_off.png", kPostOff);
        AddColour("road_traffic_on.png", kPostOn);
    }

    Frame Read() const {
        if (const char* dir = getenv("SCENE_TEST_PNG")) {
            static int k = 0;
            gl.SavePng(std::string(dir) + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                       std::to_string(k++) + ".png");
        }
        return {gl.ReadPixels(), Width(), Height()};
    }
    void Begin() {
        gl.BeginFrame();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
    }
    void ShowCheck(float x, float y) {
        map.checkpoint.bVisible = true;
        map.checkpoint.rec.Set(x, y, 1.0f, 1.0f);
    }

    TempBundle bundle;
    MapRenderer renderer;
    CMap map;
    Vector2 M;
};

TEST_F(SceneViewsTest, ChaseViewsShowTheCarUprightWithTheRoadAheadUnmirrored) {
    // Ahead and to the car's right.
    ShowCheck(M.x - 5.0f, M.y + 25.0f);
    // An oncoming car 40 m ahead on the other side of the road (+x).
    Direction towards;
    towards.Set(0);
    map.AddTrafficCar(3, 14, 21, towards, 0, 0, 0, 140.0f * 21 - (M.y + 40.0f), 0);
    ASSERT_TRUE(map.cars[0].bVisible);
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Begin();
        renderer.DrawDrivingScene(map, mode);
        const Frame f = Read();
        const Region all{0, 0, 320, 180};
        EXPECT_EQ(f.Share(all, {0, 0, 0, 255}), 0.0f) << "black pixels";
        EXPECT_EQ(f.Pixel(160, 90), kCar) << "the car at the centre";
        EXPECT_GT(f.Share({0, 170, 320, 180}, kRoad), 0.9f) << "road at the bottom";
        float cx, cy;
        int n;
        ASSERT_TRUE(f.Centroid(all, kCheck, &cx, &cy, &n));
        EXPECT_GT(cx, 160.0f) << "right of the car";
        EXPECT_LT(cy, 90.0f) << "ahead of the car, so higher up";

        // Front and back: the player's bonnet is farther from the camera than
        // its boot, so higher up; the oncoming car's bonnet is nearer.
        const Region player{100, 60, 220, 140};
        float bodyX, bodyY, noseX, noseY;
        ASSERT_TRUE(f.Centroid(player, kCar, &bodyX, &bodyY, &n));
        ASSERT_TRUE(f.Centroid(player, kNose, &noseX, &noseY, &n));
        EXPECT_LT(noseY, bodyY);
        const Region oncoming{0, 0, 158, 70};
        ASSERT_TRUE(f.Centroid(oncoming, kCar, &bodyX, &bodyY, &n));
        ASSERT_TRUE(f.Centroid(oncoming, kNose, &noseX, &noseY, &n));
        EXPECT_GT(noseY, bodyY);
    }
}

TEST_F(SceneViewsTest, BarricadeHalvesLieAlongTheLongSideOfTheirRectangle) {
    struct Case {
        float halfwidth, halfheight;
        bool across;
    };
    const Case cases[] = {{9.5f, 2.2f, true}, {2.2f, 9.5f, false}, {3.0f, 3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfwidth);
        map.barricades[0].bVisible = true;
        map.barricades[0].rec.Set(M.x, M.y + 30.0f, c.halfwidth, c.halfheight);
        Begin();
        renderer.DrawDrivingScene(map, 3);
        const Frame f = Read();
        // Leftmost and rightmost barricade columns.
        int left = 320, right = -1;
        bool centre = false;
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (Near(f.At(x, y), kBarricade)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    centre = centre || (x >= 155 && x <= 165);
                }
            }
        }
        ASSERT_GE(right, 0);
        if (c.across) {
            // Two halves turned across the road at ±5 m, a gap between them.
            EXPECT_LT(left, 110);
            EXPECT_GT(right, 210);
            EXPECT_FALSE(centre);
        } else {
            // End on: one narrow column of both halves, one behind the other.
            EXPECT_LT(right - left, 20);
            EXPECT_TRUE(centre);
        }
    }
}

TEST_F(SceneViewsTest, BrakeLightsShowOnlyWhileBraking) {
    // A car ahead in the next lane, driving the same way.
    Direction along;
    along.Set(2);
    map.AddTrafficCar(4, 14, 20, along, 0, 0, 0, M.y + 20.0f - 140.0f * 20, 0);
    ASSERT_TRUE(map.cars[0].bVisible);
    struct Case {
        bool player, traffic;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.player << c.traffic);
        map.player.bBrake = c.player;
        map.cars[0].bBrake = c.traffic;
        Begin();
        renderer.DrawDrivingScene(map, 3);
        const Frame f = Read();
        // The player's car fills the middle; the traffic car is up and left.
        EXPECT_EQ(f.Share({120, 70, 200, 130}, kBrakeLight) > 0.0f, c.player);
        EXPECT_EQ(f.Share({0, 0, 155, 70}, kBrakeLight) > 0.0f, c.traffic);
    }
}

TEST_F(SceneViewsTest, WheelsSitOnTheGroundAtTheirAxles) {
    // From the car's right side (the crash orbit's start), the camera looking
    // at the car's centre: its front is to the right.
    Begin();
    renderer.DrawCrashScene(map, 0.0f);
    const Frame f = Read();
    const Region all{0, 0, 320, 180};
    float x, y, carX, carY;
    int n;
    ASSERT_TRUE(f.Centroid(all, kTire, &x, &y, &n));
    // Both axles show; the rear one (1.25 m back) is a little farther from
    // the centre than the front one (1.11 m ahead).
    EXPECT_GT(f.Share({0, 0, 150, 180}, kTire), 0.0f);
    EXPECT_GT(f.Share({170, 0, 320, 180}, kTire), 0.0f);
    EXPECT_LT(x, 160.0f);
    ASSERT_TRUE(f.Centroid(all, kCar, &carX, &carY, &n));
    EXPECT_GT(y, carY) << "below the body's middle";
    // The body stands 0.3 m off the ground; the wheels reach down to it.
    int lowestTire = 0, lowestBody = 0;
    for (int row = 0; row < 180; ++row) {
        for (int col = 0; col < 320; ++col) {
            lowestTire = Near(f.At(col, row), kTire) ? row : lowestTire;
            lowestBody = Near(f.At(col, row), kCar) ? row : lowestBody;
        }
    }
    EXPECT_GT(lowestTire, lowestBody + 2);
}

TEST_F(SceneViewsTest, TrafficLightPostsBlinkAndFollowTheDrivingSide) {
    struct Case {
        bool rightDriver;
        float travelTime;
        Rgba shown, hidden;
    };
    const Case cases[] = {
        {false, 0.1f, kPostOff, kPostOn},
        {false, 0.5f, kPostOn, kPostOff},
        {false, 1.2f, kPostOff, kPostOn},
    };
    const Region all{0, 0, 320, 180};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travelTime);
        map.g_fTravelTime = c.travelTime;
        Begin();
        renderer.DrawDrivingScene(map, 3);
        const Frame f = Read();
        EXPECT_GT(f.Share(all, c.shown), 0.0f);
        EXPECT_EQ(f.Share(all, c.hidden), 0.0f);
    }
    // Keeping left takes the other post model, which this bundle lacks.
    g_Profile.bRightDriver = true;
    Begin();
    renderer.DrawDrivingScene(map, 3);
    const Frame f = Read();
    EXPECT_EQ(f.Share(all, kPostOff) + f.Share(all, kPostOn), 0.0f);
}

TEST_F(SceneViewsTest, CockpitSeesSkyOverRoadAndTheCheckpointOnTheRight) {
    ShowCheck(M.x - 4.0f, M.y + 30.0f);
    Begin();
    renderer.DrawDrivingScene(map, 4);
    const Frame f = Read();
    // The viewport starts 40 px up and reaches past the top; the horizon lies
    // at its middle, row 40.
    EXPECT_GT(f.Share({0, 0, 320, 30}, kSky), 0.95f);
    EXPECT_GT(f.Share({0, 55, 320, 135}, kRoad), 0.95f);
    // Below the viewport nothing is drawn (the dashboard covers it).
    EXPECT_EQ(f.Share({0, 145, 320, 180}, {0, 0, 0, 255}), 1.0f);
    float cx, cy;
    int n;
    ASSERT_TRUE(f.Centroid({0, 0, 320, 140}, kCheck, &cx, &cy, &n));
    EXPECT_GT(cx, 160.0f);
}

TEST_F(SceneViewsTest, MirrorsShowWhatIsBehindAsAMirrorDoes) {
    // Behind the car and to its right.
    ShowCheck(M.x - 4.0f, M.y - 25.0f);
    Begin();
    renderer.DrawDrivingScene(map, 4);
    const Frame before = Read();
    renderer.DrawMirrors(map, true, true, true);
    const Frame f = Read();

    // Back mirror: columns 110..209, its lower 30 rows on screen, horizon at
    // row 10.
    const Region back{110, 0, 210, 30};
    EXPECT_GT(f.Share({110, 0, 210, 8}, kSky), 0.7f);
    EXPECT_GT(f.Share({110, 14, 210, 30}, kRoad), 0.7f);
    float cx, cy;
    int n;
    ASSERT_TRUE(f.Centroid(back, kCheck, &cx, &cy, &n));
    // Seen in a mirror, what is behind on the right stays on the right.
    EXPECT_GT(cx, 160.0f);

    // Side mirrors: left 70..99, right 220..249, rows 10..29, horizon at 20.
    for (const Region& side : {Region{70, 10, 100, 30}, Region{220, 10, 250, 30}}) {
        SCOPED_TRACE(side.x0);
        EXPECT_GT(f.Share({side.x0, 10, side.x1, 18}, kSky), 0.7f);
        EXPECT_GT(f.Share({side.x0, 22, side.x1, 30}, kRoad), 0.7f);
    }
    // The right mirror sees the checkpoint on its inner (left) half.
    ASSERT_TRUE(f.Centroid({220, 10, 250, 30}, kCheck, &cx, &cy, &n));
    EXPECT_LT(cx, 235.0f);

    // Outside the mirrors the cockpit view stays as it was.
    EXPECT_EQ(f.Pixel(20, 100), before.Pixel(20, 100));
    EXPECT_EQ(f.Pixel(300, 60), before.Pixel(300, 60));
}

TEST_F(SceneViewsTest, CrashOrbitShowsTheCarWithTheDriverAndThePoliceFacingEachOther) {
    map.driver.bVisible = true;
    map.driver.rec.Set(M.x, M.y - 3.5f, 0.9f, 0.9f);
    Begin();
    renderer.DrawCrashScene(map, 0.0f);
    const Frame f = Read();
    const Region all{0, 0, 320, 180};
    EXPECT_EQ(f.Share(all, {0, 0, 0, 255}), 0.0f);
    EXPECT_EQ(f.Pixel(160, 90), kCar);
    EXPECT_GT(f.Share({0, 0, 320, 10}, kSky), 0.9f) << "sky at the top";
    EXPECT_GT(f.Share({0, 170, 320, 180}, kRoad), 0.9f) << "road at the bottom";
    float dx, dy, px, py;
    int dn, pn;
    ASSERT_TRUE(f.Centroid(all, kDriver, &dx, &dy, &dn));
    ASSERT_TRUE(f.Centroid(all, kPolice, &px, &py, &pn));
    // The camera starts on the −x side looking along +x, so +z is on the
    // right: the driver (−0.8 m) is left of the police officer (+0.8 m).
    EXPECT_LT(dx, px);
    EXPECT_LT(dx, 160.0f);
    // Seen from its left side, the car (heading +z) has its front on the right.
    float bodyX, bodyY, noseX, noseY;
    ASSERT_TRUE(f.Centroid(all, kCar, &bodyX, &bodyY, &dn));
    ASSERT_TRUE(f.Centroid(all, kNose, &noseX, &noseY, &dn));
    EXPECT_GT(noseX, bodyX + 20.0f);
}

TEST_F(SceneViewsTest, CarSelectAndSuccessViewsLookAtTheCar) {
    map.ResetForCarSelect();
    map.player.Place(0, 1960.0f - 4.8f, 1984.0f, 180.0f);
    Begin();
    renderer.DrawCarSelect(map, 0.0f);
    Frame f = Read();
    EXPECT_EQ(f.Share({0, 0, 320, 180}, {0, 0, 0, 255}), 0.0f);
    EXPECT_EQ(f.Pixel(160, 90), kCar);
    EXPECT_GT(f.Share({0, 0, 320, 10}, kSky), 0.9f);
    EXPECT_GT(f.Share({0, 170, 320, 180}, kRoad), 0.9f);

    renderer.camSuccess.GetPos().Set(M.x + 16.0f, 4.0f, M.y + 10.0f);
    map.player.Place(0, M.x, M.y, 180.0f);
    Begin();
    renderer.DrawSuccessScene(map, 0.5f);
    f = Read();
    EXPECT_EQ(f.Share({0, 0, 320, 180}, {0, 0, 0, 255}), 0.0f);
    EXPECT_EQ(f.Pixel(160, 90), kCar);
}

TEST_F(SceneViewsTest, GarageCarStandsOverTheBackgroundWithoutWorld) {
    Begin();
    glClearColor(0.2f, 0.2f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.DrawGarageCar(0);
    const Frame f = Read();
    // The viewport is 200 px tall from the bottom; its middle is row 80.
    EXPECT_GT(f.Share({130, 70, 190, 95}, kCar), 0.5f);
    EXPECT_EQ(f.Share({0, 0, 320, 180}, kSky), 0.0f) << "no sky in the garage";
    EXPECT_EQ(f.Share({0, 0, 320, 180}, kRoad), 0.0f) << "no road in the garage";
    EXPECT_EQ(f.Pixel(5, 5), (Rgba{51, 51, 153, 255}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(SceneViewsTest, OnlineOpponentIsAFaintGhostAndOfflineIsNotDrawn) {
    map.opponent.Place(0, M.x, M.y + 12.0f, 180.0f);
    for (bool online : {false, true}) {
        SCOPED_TRACE(online);
        map.g_bOnlineMode = online;
        Begin();
        renderer.DrawDrivingScene(map, 3);
        const Frame f = Read();
        float cx, cy;
        int n;
        // 12 m ahead of the player's car, above it on screen.
        const Rgba ahead = f.Pixel(160, 55);
        if (!online) {
            EXPECT_EQ(ahead, kRoad);
        } else {
            // A quarter of the car's colour over three quarters of the road.
            EXPECT_NEAR(ahead.g, 0.25 * kCar.g + 0.75 * kRoad.g, 6);
            EXPECT_NEAR(ahead.r, 0.75 * kRoad.r, 6);
            EXPECT_FALSE(f.Centroid({0, 0, 320, 60}, kCar, &cx, &cy, &n))
                << "no full-strength car there";
        }
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(colour[3], 1.0f);
    }
}

}  // namespace

namespace {

// The generated bundle: every slot loads, and a driving frame of a real round
// is a street, not an empty frame.
class BundleSceneTest : public HeadlessGLTest {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 112; }
    void SetUp() override {
        HeadlessGLTest::SetUp();
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }
    void TearDown() override {
        sys::SetBundleDirectory(nullptr);
        g_Profile = PlayerProfile();
    }
};

TEST_F(BundleSceneTest, EverySlotLoadsAndTheDrivingViewsShowAStreet) {
    MapRenderer r;
    {
        LogCapture log;
        r.Init(Width(), Height());
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
    for (int i = 0; i < kCarModelSlots; ++i) {
        EXPECT_GT(r.carModels[i].nObject, 0) << "car model " << i;
        EXPECT_GT(r.brakeModels[i].nObject, 0) << "brake model " << i;
        EXPECT_NE(r.carTextures[i].TexID, 0u) << "car texture " << i;
    }
    for (int i = 0; i < kRoadModelSlots; ++i) {
        EXPECT_GT(r.roadModels[i].nObject, 0) << kRoadModelFiles[i];
    }
    for (int i = 0; i < kRoadTextureSlots; ++i) {
        EXPECT_NE(r.roadTextures[i].TexID, 0u) << kRoadTextureFiles[i];
    }

    CMap map;
    scenesetup::PrepareWorld();
    scenesetup::DriveRound(map, 0, 2, 2.0f);
    for (int mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        // Without culling every instance is drawn: sky, three cells of eight
        // posts, road, block and fence, 50 skid marks, the car and two axles;
        // barricades and traffic on top. With it, the same picture from
        // fewer draws.
        std::vector<uint8_t> pictures[2];
        int draws[2] = {};
        for (int cull = 0; cull < 2; ++cull) {
            gl.BeginFrame();
            glEnable(GL_TEXTURE_2D);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            r.cullHidden = cull == 1;
            r.drawCalls = 0;
            r.DrawDrivingScene(map, mode);
            pictures[cull] = gl.ReadPixels();
            draws[cull] = r.drawCalls;
        }
        EXPECT_GE(draws[0], 1 + 3 * 11 + 50 + 3);
        EXPECT_LT(draws[1], draws[0]);
        EXPECT_TRUE(pictures[0] == pictures[1]);
        const Frame f{pictures[1], Width(), Height()};
        // The cockpit leaves the strip below its viewport to the dashboard.
        const Region view{0, 0, Width(), mode == 4 ? 80 : Height()};
        EXPECT_LT(f.Share(view, {0, 0, 0, 255}), 0.02f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The other camera slots are never placed: nothing is drawn from them.
    for (int mode : {0, 1, 5, -1}) {
        gl.BeginFrame();
        r.drawCalls = 0;
        r.DrawDrivingScene(map, mode);
        EXPECT_EQ(r.drawCalls, 0) << mode;
    }
}

}  // namespace
