// Leaving out what lies outside a view must not change a single pixel: every
// scene of scene_shots and the driving views of round_shots, drawn with the
// renderer's culling on and off, byte for byte, at the phone, tablet and
// wide phone sizes.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game/CGame.h"
#include "engine/graphics/MapRenderer.h"
#include "engine/system/StringTable.h"
#include "engine/world/CarSpecs.h"
#include "tests/support/GameSetup.h"
#include "tests/support/HeadlessGL.h"
#include "tools/roundshots/RoundList.h"
#include "tools/scenes/SceneList.h"

namespace {

struct Size {
    int w, h;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}

std::string SizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

std::vector<uint8_t> ReadFramebuffer(int w, int h) {
    glFinish();
    std::vector<uint8_t> px(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Empty when the two frames are the same; otherwise how many pixels differ
// and where the first one is (GL rows, bottom up).
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w) {
    if (a == b) {
        return "";
    }
    if (a.size() != b.size()) {
        return "frames of different sizes";
    }
    size_t count = 0, first = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3]) {
            first = count++ == 0 ? i / 4 : first;
        }
    }
    return std::to_string(count) + " pixels differ, the first at column " +
           std::to_string(first % w) + ", row " + std::to_string(first / w) + " from the bottom";
}

class SceneCullingTest : public ::testing::TestWithParam<Size> {};

TEST_P(SceneCullingTest, EverySceneIsTheSamePictureWithFewerDraws) {
    const Size size = GetParam();
    GameTestEnvironment env;
    HeadlessGL gl;
    ASSERT_TRUE(gl.Open(size.w, size.h)) << "no headless GL ES 1";
    MapRenderer renderer;
    renderer.Init(size.w, size.h);

    int scenes = 0, drawsOn = 0, drawsOff = 0;
    sceneshots::ForEachScene(renderer, [&](const char* name, auto draw) {
        std::vector<uint8_t> frames[2];
        int draws[2] = {};
        for (int cull = 0; cull < 2; ++cull) {
            gl.BeginFrame();
            renderer.cullHidden = cull == 1;
            sceneshots::BeginShot(renderer, size.w, size.h);
            draw();
            frames[cull] = ReadFramebuffer(size.w, size.h);
            draws[cull] = renderer.drawCalls;
        }
        EXPECT_EQ(Difference(frames[0], frames[1], size.w), "") << name;
        EXPECT_LE(draws[1], draws[0]) << name;
        ++scenes;
        drawsOff += draws[0];
        drawsOn += draws[1];
    });
    // Eleven round scenes, then every car's cockpit and the starter's from the right.
    EXPECT_EQ(scenes, 11 + kCarModelCount + 1);
    // Most of each round's world is out of view.
    EXPECT_LT(drawsOn * 2, drawsOff);
}

class DrivingViewCullingTest : public ::testing::TestWithParam<Size> {};

TEST_P(DrivingViewCullingTest, EveryDrivingViewIsTheSamePictureWithFewerDraws) {
    const Size size = GetParam();
    HostedGame hosted;
    ASSERT_TRUE(hosted.Open(size.w, size.h)) << "no headless GL ES 1";
    LoadMainStringTable();
    g_CarSpecs.Init();
    CGame& game = hosted.Game();
    MapRenderer& renderer = game.renderer;

    // The shot's frame drawn again as it stands (no time passes): culling
    // off, on, and off once more to show that drawing again is repeatable.
    int views = 0;
    roundshots::Shots shots{size.w, &hosted.host, &game, [&](const char* name) {
                                std::vector<uint8_t> frames[3];
                                int draws[3] = {};
                                for (int k = 0; k < 3; ++k) {
                                    renderer.cullHidden = k == 1;
                                    renderer.drawCalls = 0;
                                    hosted.host.View().setFramebuffer();
                                    game.RenderByMode(0.0f);
                                    frames[k] = ReadFramebuffer(size.w, size.h);
                                    draws[k] = renderer.drawCalls;
                                }
                                renderer.cullHidden = true;
                                ASSERT_EQ(Difference(frames[0], frames[2], size.w), "") << name;
                                EXPECT_EQ(Difference(frames[0], frames[1], size.w), "") << name;
                                EXPECT_LT(draws[1], draws[0]) << name;
                                ++views;
                            }};
    roundshots::ShootDrivingViews(shots);
    EXPECT_EQ(views, 5);
}

const Size kSizes[] = {{1334, 750}, {1024, 768}, {2436, 1125}};

INSTANTIATE_TEST_SUITE_P(Sizes, SceneCullingTest, ::testing::ValuesIn(kSizes), SizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, DrivingViewCullingTest, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
