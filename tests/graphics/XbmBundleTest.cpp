// The generated bundle holds every model and model texture the renderer loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"
#include "tests/support/LogCapture.h"

namespace {

std::string Numbered(const char* prefix, int n, const char* ext) {
    char buf[64];
    snprintf(buf, sizeof buf, "%s%02d.%s", prefix, n, ext);
    return buf;
}

class XbmBundle : public ::testing::Test {
protected:
    void SetUp() override { sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR); }
    void TearDown() override { sys::SetBundleDirectory(nullptr); }
};

TEST_F(XbmBundle, EveryModelLoadsWithObjects) {
    std::vector<std::string> names;
    for (int i = 0; i < 28; ++i) {
        names.push_back(Numbered("car", i, "xbm"));
        names.push_back(Numbered("light", i, "xbm"));
    }
    for (const char* n : {"AI_car01.xbm",
                          "AI_car02.xbm",
                          "light_AI01.xbm",
                          "light_AI02.xbm",
                          "road_road.xbm",
                          "road_barricade.xbm",
                          "check.xbm",
                          "sky.xbm",
                          "road_traffic_off.xbm",
                          "road_traffic_on.xbm",
                          "tiretrack.xbm",
                          "tire.xbm",
                          "driver.xbm",
                          "drivers.xbm",
                          "police.xbm",
                          "polices.xbm",
                          "parking_off.xbm",
                          "parking_on.xbm",
                          "driver2.xbm",
                          "driver2s.xbm",
                          "vip.xbm",
                          "vips.xbm",
                          "road_block.xbm",
                          "road_fence.xbm"}) {
        names.push_back(n);
    }
    ASSERT_EQ(names.size(), 80u);
    LogCapture log;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        me_CXBM m;
        m.Load(name.c_str());
        ASSERT_GE(m.nObject, 1);
        EXPECT_EQ(m.nFrame, 1);
        EXPECT_GT(m.Object[0].nUnique, 0);
        EXPECT_GT(m.Object[0].nIndex, 0);
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(XbmBundle, EveryModelTextureDecodes) {
    struct Tex {
        std::string name;
        int width, height;
    };
    std::vector<Tex> textures;
    for (int i = 0; i < 28; ++i) {
        textures.push_back({Numbered("car", i, "png"), 512, 512});
    }
    textures.push_back({"AI_car01.png", 512, 512});
    textures.push_back({"AI_car02.png", 512, 512});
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
        const char* path = GetResourcePath(t.name.c_str(), nullptr);
        ASSERT_NE(path, nullptr);
        DecodedImage img;
        ASSERT_TRUE(DecodeImageFile(path, &img));
        EXPECT_EQ(img.width, t.width);
        EXPECT_EQ(img.height, t.height);
        FreeDecodedImage(&img);
    }
}

}  // namespace
