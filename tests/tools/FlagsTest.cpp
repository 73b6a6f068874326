#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/graphics/AtlasLayout.h"
#include "tools/assetgen/flags/FlagTable.h"

TEST(Flags, CountryCodesPickTheirFlagAndUnknownOnesTheFallback) {
    struct Case {
        const char* code;
        int index;
    };
    const Case cases[] = {
        {"AL", 2},
        {"GB", 220},
        {"UK", 220},
        {"DX", 220},
        {"US", 222},
        {"EN", 222},
        {"XX", 222},
        {"EGYPT", 65},
        {"IRAN", 97},
        {"FA", 97},
        {"CN", 45},
        {"ZH", 45},
        {"FR", 76},
        {"RE", 76},
        {"AF", 236},
        {"KR", 192},
        {"LO", 112},
        // Unknown, wrong case, empty, null: the fallback.
        {"ZZ", 156},
        {"gb", 156},
        {"", 156},
        {"G", 156},
        {"GBR", 156},
        {nullptr, 156},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flags::FlagIndexForCountry(c.code), c.index) << (c.code ? c.code : "(null)");
    }
}

TEST(Flags, EveryIndexHasAPictureInTheFlagSet) {
    for (int i = 0; i < flags::kFlagCount; ++i) {
        const std::string path =
            std::string(flags::kDefaultFlagDir) + "/" + flags::kFlags[i].file + ".png";
        EXPECT_TRUE(std::filesystem::exists(path)) << i << ": " << path;
    }
}

// The bundle's world atlas, decoded to RGBA.
struct WorldAtlas {
    const std::string path = std::string(VELKURANO_BUNDLE_DIR) + "/world.png";
    int w = 0, h = 0, n = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> image{stbi_load(path.c_str(), &w, &h, &n, 4),
                                                          stbi_image_free};
};

TEST(Flags, WorldAtlasHoldsAll237FlagsAtTheirFrames) {
    const WorldAtlas atlas;
    const std::string& path = atlas.path;
    const int w = atlas.w, h = atlas.h;
    const auto& image = atlas.image;
    ASSERT_NE(image, nullptr) << path;
    // The frames are read at atlas coordinates: an atlas of another size fails here.
    const atlas::AtlasInfo& info = atlas::Info(atlas::flagAtlas);
    ASSERT_EQ(w, info.width) << path;
    ASSERT_EQ(h, info.height) << path;
    const unsigned char* px = image.get();
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 4; };
    for (int i = 0; i < atlas::kFlagCount; ++i) {
        const AtlasRect r = atlas::flagFrames[i];
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << "flag " << i;
        // Each flag is the scaled picture of its row: compare the middle
        // pixels with a fresh scale of the source.
        gen::Image want = flags::LoadFlag(flags::kDefaultFlagDir, i, r.w, r.h);
        ASSERT_FALSE(want.empty()) << i;
        double err = 0;
        int opaque = 0;
        for (int y = 4; y < r.h - 4; ++y) {
            for (int x = 4; x < r.w - 4; ++x) {
                const unsigned char* p = at(r.x + x, r.y + y);
                const gen::Color c = want.Get(x, y);
                err += std::fabs(p[0] / 255.0 - c.r) + std::fabs(p[1] / 255.0 - c.g) +
                       std::fabs(p[2] / 255.0 - c.b);
                opaque += p[3] >= 240;
            }
        }
        const int count = (r.w - 8) * (r.h - 8);
        EXPECT_LT(err / count, 0.02) << "flag " << i << " differs from " << flags::kFlags[i].file;
        EXPECT_GT(opaque, count * 3 / 4) << "flag " << i << " does not fill its frame";
    }
}

// A player whose locale names no country (such as "C") gets the fallback flag:
// it must read as a flag, not as a blank grey card where a picture is missing.
TEST(Flags, TheFallbackFlagIsAColouredPicture) {
    const WorldAtlas atlas;
    ASSERT_NE(atlas.image, nullptr) << atlas.path;
    const AtlasRect r = atlas::flagFrames[flags::kFallbackFlag];
    int coloured = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            const unsigned char* p = atlas.image.get() + (static_cast<size_t>(y) * atlas.w + x) * 4;
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            coloured += p[3] > 200 && hi - lo > 80;
        }
    }
    EXPECT_GT(coloured, r.w * r.h / 4);
}
