// The generated bundle holds every model and model texture the renderer loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"
#include "tests/support/LogCapture.h"

namespace {

// Points resource lookup at the bundle directory set for the build before each test, and undoes
// that after it.
class XbmBundle : public ::testing::Test {
protected:
    void SetUp() override { sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR); }
    void TearDown() override { sys::SetBundleDirectory(nullptr); }
};

// Builds the renderer's list of model files. For each of kCarModelSlots slots it gets a body name
// and a brake-light name from CarFileName, then adds every name in kRoadModelFiles. The total is
// asserted to be 80, so changing the slot count or the road list means updating that number.
TEST_F(XbmBundle, EveryModelLoadsWithObjects) {
    // The renderer's files: car bodies and brake lights, then road pieces.
    std::vector<std::string> names;
    char file[32];
    const char* const prefixes[2][2] = {{"car", "AI_car"}, {"light", "light_AI"}};
    for (const auto& prefix : prefixes) {
        for (int i = 0; i < kCarModelSlots; ++i) {
            // CarFileName gets both prefixes and the extension; which prefix a given slot uses is
            // up to CarFileName.
            CarFileName(file, sizeof file, i, prefix[0], prefix[1], "xbm");
            names.push_back(file);
        }
    }
    for (const char* road : kRoadModelFiles) {
        names.push_back(road);
    }
    ASSERT_EQ(names.size(), 80u);
    // One capture spans all loads, so a log line from any model fails the final check.
    LogCapture log;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        me_CXBM m;
        m.Load(name.c_str());
        // Every model must load with at least one object and exactly one frame, and its first
        // object must have corners and indices.
        ASSERT_GE(m.nObject, 1);
        EXPECT_EQ(m.nFrame, 1);
        EXPECT_GT(m.Object[0].nUnique, 0);
        EXPECT_GT(m.Object[0].nIndex, 0);
    }
    EXPECT_TRUE(log.lines.empty());
}

// Decodes each car texture, all expected to be 512 x 512, and each listed world texture straight
// from the bundle, and checks every pixel size.
TEST_F(XbmBundle, EveryModelTextureDecodes) {
    struct Tex {
        std::string name;
        int width, height;
    };
    std::vector<Tex> textures;
    for (int i = 0; i < kCarModelSlots; ++i) {
        char name[32];
        CarFileName(name, sizeof name, i, "car", "AI_car", "png");
        textures.push_back({name, 512, 512});
    }
    const Tex world[] = {
        {"road_road.jpg", 1024, 512},
        {"road_barricade.png", 256, 256},
        {"check.jpg", 512, 512},
        {"sky.jpg", 1024, 512},
        {"road_traffic_off.png", 256, 256},
        {"road_traffic_on.png", 256, 256},
        {"tiretrack.png", 32, 64},
        {"tire.png", 256, 160},
        {"driver.jpg", 256, 256},
        {"light.png", 64, 64},
        {"police.jpg", 256, 256},
        {"vip.jpg", 256, 256},
        {"parking_box.png", 256, 256},
        {"road_block_1.png", 1024, 1024},
        {"road_block_2.png", 1024, 1024},
    };
    textures.insert(textures.end(), std::begin(world), std::end(world));
    for (const Tex& t : textures) {
        SCOPED_TRACE(t.name);
        // A null path means the name was not found in the bundle, and the test stops for that
        // file.
        const char* path = GetResourcePath(t.name.c_str(), nullptr);
        ASSERT_NE(path, nullptr);
        DecodedImage img;
        ASSERT_TRUE(DecodeImageFile(path, &img));
        EXPECT_EQ(img.width, t.width);
        EXPECT_EQ(img.height, t.height);
        // Frees the decoded pixels before the next file is decoded.
        FreeDecodedImage(&img);
    }
}

}  // namespace
