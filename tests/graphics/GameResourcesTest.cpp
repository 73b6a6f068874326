/*
 * Checks that GameResources::Load fills its atlas textures, sprite frames, font frames and sound
 * ids from a bundle directory. Most tests build a temporary bundle of solid PNG atlases of four
 * different sizes plus short WAV files; one loads an empty bundle and one the bundle generated by
 * the build. Cut turns a frame's texture coordinates back into a pixel rectangle for comparison
 * with the atlas layout tables. The global texture cache is cleared around every test and sound is
 * shut down in TearDown, because both are global state.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/GameResources.h"
#include "engine/graphics/TextureCache.h"
#include "platform/SoundSystem.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempBundle.h"
#include "tests/support/WavFile.h"

// Found by argument lookup, so outside the unnamed namespace.
inline bool operator==(const AtlasRect& a, const AtlasRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline std::ostream& operator<<(std::ostream& os, const AtlasRect& r) {
    return os << "(" << r.x << ", " << r.y << ") " << r.w << " x " << r.h;
}

namespace {

// Listed in the order of the members sndClick to sndBrake, which the id ordering check relies on.
const char* const kSounds[] = {"click1.wav", "start2.mp3",      "Crash2.wav", "horn.wav",
                               "clap.wav",   "submission2.wav", "brake.wav"};

// Stand-in atlases of four different sizes, so a frame cut from the wrong
// atlas shows in its texture coordinates.
struct AtlasSize {
    const char* file;
    int w, h;
};
// Same order as texUi, texMenu, texWorld, texBackground and as the cache slots checked in the
// first test.
const AtlasSize kAtlases[] = {{"ui.png", 64, 64},
                              {"menu.png", 128, 64},
                              {"world.png", 64, 128},
                              {"background.png", 128, 128}};

class GameResourcesTest : public HeadlessGLTest {
protected:
    TempBundle bundle;
    std::unique_ptr<GameResources> res = std::make_unique<GameResources>();

    void SetUp() override {
        HeadlessGLTest::SetUp();
        // Sets SDL_AUDIODRIVER to dummy, replacing any existing value, before anything loads
        // sound.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ClearCache();
    }
    void TearDown() override {
        // Sound is shut down before the cache is cleared; both are global, so leaving either would
        // carry state into the next test.
        ShutdownSound();
        ClearCache();
    }
    static void ClearCache() {
        // Resets every slot to a default entry, so entries from an earlier test cannot satisfy or
        // break the slot checks.
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
    }
    void AddEverything() {
        for (const AtlasSize& a : kAtlases) {
            ASSERT_TRUE(bundle.AddSolidPng(a.file, a.w, a.h, 255, 255, 255, 255));
        }
        for (const char* sound : kSounds) {
            // A WAV under an .mp3 name decodes too; the decoder goes by content.
            ASSERT_TRUE(WriteWav(bundle.Path(sound), 0.1));
        }
    }

    // The rectangle a frame was cut at, from its coordinates and an atlas size.
    static AtlasRect Cut(const SpriteFrame& f, const me_STexture& atlas) {
        // Multiplying back by the atlas size and adding 0.5 before truncating rounds to the
        // nearest pixel, so float error cannot shift the rectangle; flag 236's x of 120 on the
        // 64-wide world atlas is stored as 1.875.
        return {int(f.texcoords[0] * atlas.Width + 0.5f), int(f.texcoords[1] * atlas.Height + 0.5f),
                f.w, f.h};
    }
};

// Cache slots 0 to 3 must hold the four atlases in kAtlases order, each sized as its file and with
// a texture name.
TEST_F(GameResourcesTest, LoadsTheAtlasesFirstInTheirOrder) {
    AddEverything();
    res->Load();
    const me_STexture* textures[] = {&res->texUi, &res->texMenu, &res->texWorld,
                                     &res->texBackground};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(g_TextureCache[i].name, kAtlases[i].file);
        EXPECT_EQ(textures[i]->Width, kAtlases[i].w);
        EXPECT_EQ(textures[i]->Height, kAtlases[i].h);
        EXPECT_NE(textures[i]->TexID, 0u);
    }
    // The effects are registered in the member order.
    const SystemSoundID ids[] = {res->sndClick, res->sndStart,      res->sndCrash, res->sndHorn,
                                 res->sndClap,  res->sndSubmission, res->sndBrake};
    EXPECT_NE(ids[0], 0u);
    // Strictly rising ids show the seven effects were registered in member order, the first with a
    // nonzero id.
    for (int i = 1; i < 7; ++i) {
        EXPECT_GT(ids[i], ids[i - 1]) << kSounds[i];
    }
}

// Rectangles come from the atlas layout, not from the small test images, so many coordinates lie
// beyond 1; Cut recovers the pixel rectangles all the same.
TEST_F(GameResourcesTest, FramesSitAtTheirRectangles) {
    AddEverything();
    res->Load();
    struct Case {
        const char* name;
        const SpriteFrame& frame;
        const me_STexture& atlas;
        AtlasRect rect;
    };
    const Case cases[] = {
        {"flag 0", res->flagFrames[0], res->texWorld, {10, 10, 48, 36}},
        {"flag 17", res->flagFrames[17], res->texWorld, {945, 10, 48, 36}},
        {"flag 18", res->flagFrames[18], res->texWorld, {10, 55, 48, 36}},
        {"flag 236", res->flagFrames[236], res->texWorld, {120, 595, 48, 36}},
        {"badge 0", res->badgeFrames[0], res->texMenu, {670, 225, 104, 104}},
        {"badge 6", res->badgeFrames[6], res->texMenu, {10, 225, 104, 104}},
        {"hud 21", res->hudFrames[21], res->texUi, {415, 585, 74, 74}},
        {"hud 24", res->hudFrames[24], res->texUi, {655, 585, 74, 74}},
        {"hud 25", res->hudFrames[25], res->texUi, {415, 665, 74, 74}},
        {"hud 29", res->hudFrames[29], res->texUi, {415, 745, 74, 74}},
        {"hud 39, gear 1 selected", res->hudFrames[39], res->texUi, {102, 0, 25, 27}},
        {"hud 54 on world.png", res->hudFrames[54], res->texWorld, {490, 850, 72, 72}},
        {"hud 55", res->hudFrames[55], res->texUi, {769, 175, 76, 76}},
        {"button 3", res->buttonFrames[3], res->texMenu, {5, 1000, 524, 24}},
        {"button 30", res->buttonFrames[30], res->texMenu, {705, 820, 134, 108}},
        {"button 35", res->buttonFrames[35], res->texMenu, {5, 820, 134, 108}},
        {"button 47", res->buttonFrames[47], res->texMenu, {5, 55, 84, 74}},
        {"button 52", res->buttonFrames[52], res->texMenu, {455, 55, 84, 74}},
        {"button 68", res->buttonFrames[68], res->texMenu, {793, 224, 227, 108}},
        {"ui 0", res->uiFrames[0], res->texUi, {820, 390, 72, 72}},
        {"ui 21", res->uiFrames[21], res->texUi, {10, 475, 450, 34}},
        {"background", res->backgroundFrame, res->texBackground, {10, 10, 800, 640}},
        {"credits board", res->creditsBoardFrame, res->texBackground, {11, 671, 182, 198}},
        {"ui font 0", res->uiFont.frames['0' - 33], res->texUi, {271, 514, 18, 30}},
        {"menu font m", res->menuFont.frames['m' - 33], res->texMenu, {562, 179, 24, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cut(c.frame, c.atlas), c.rect) << c.name;
        // The quad is the frame's size at scale 1.
        EXPECT_EQ(c.frame.vertices[6], float(c.rect.w)) << c.name;
        EXPECT_EQ(c.frame.vertices[7], float(c.rect.h)) << c.name;
    }
}

TEST_F(GameResourcesTest, EveryFrameIsCutFromTheAtlasOfItsGroup) {
    AddEverything();
    res->Load();
    // Compares each frame of a group with its layout rectangle on the atlas atlasOf picks for its
    // index; atlasOf is generic so each group passes its own lambda.
    auto check = [&](const char* group, const SpriteFrame* frames, const AtlasRect* rects, int n,
                     auto atlasOf) {
        for (int i = 0; i < n; ++i) {
            const me_STexture& atlas = res->Atlas(atlasOf(i));
            EXPECT_EQ(Cut(frames[i], atlas), rects[i]) << group << " " << i;
            // Bottom-right corner too, so that the size in the coordinates agrees.
            EXPECT_FLOAT_EQ(frames[i].texcoords[6], float(rects[i].x + rects[i].w) / atlas.Width)
                << group << " " << i;
            EXPECT_FLOAT_EQ(frames[i].texcoords[7], float(rects[i].y + rects[i].h) / atlas.Height)
                << group << " " << i;
        }
    };
    check("badge", res->badgeFrames, atlas::badgeFrames.begin(), atlas::kBadgeCount,
          [](int) { return atlas::AtlasId::Menu; });
    check("button", res->buttonFrames, atlas::buttonFrames, atlas::kButtonCount,
          [](int) { return atlas::AtlasId::Menu; });
    check("ui", res->uiFrames, atlas::uiFrames, atlas::kUiFrameCount,
          [](int) { return atlas::AtlasId::Ui; });
    check("flag", res->flagFrames, atlas::flagFrames.begin(), atlas::kFlagCount,
          [](int) { return atlas::AtlasId::World; });
    check("hud", res->hudFrames, atlas::hudFrames, atlas::kHudFrameCount,
          [](int k) { return k == 54 ? atlas::AtlasId::World : atlas::AtlasId::Ui; });
    check("background", &res->backgroundFrame, &atlas::backgroundFrame, 1,
          [](int) { return atlas::AtlasId::Background; });
    check("credits board", &res->creditsBoardFrame, &atlas::creditsBoardFrame, 1,
          [](int) { return atlas::AtlasId::Background; });
    for (int i = 0; i < atlas::kGlyphCount; ++i) {
        EXPECT_EQ(Cut(res->uiFont.frames[i], res->texUi), atlas::GlyphFrame(atlas::uiFontRows, i));
        EXPECT_EQ(Cut(res->menuFont.frames[i], res->texMenu),
                  atlas::GlyphFrame(atlas::menuFontRows, i));
    }
}

// With no files Load leaves every atlas at texture 0 and width 0 and every sound id at 0.
TEST_F(GameResourcesTest, AnEmptyBundleLeavesEmptyAtlasesAndNoSounds) {
    res->Load();
    for (const me_STexture* t : {&res->texUi, &res->texMenu, &res->texWorld, &res->texBackground}) {
        EXPECT_EQ(t->TexID, 0u);
        EXPECT_EQ(t->Width, 0);
    }
    // Frames keep their sizes; their coordinates are zero, not a division by zero.
    EXPECT_EQ(res->flagFrames[236].w, 48);
    EXPECT_EQ(res->flagFrames[236].texcoords[6], 0.0f);
    EXPECT_EQ(res->uiFont.widths['0' - 33], 18.0f);
    for (SystemSoundID id : {res->sndClick, res->sndStart, res->sndCrash, res->sndHorn,
                             res->sndClap, res->sndSubmission, res->sndBrake}) {
        EXPECT_EQ(id, 0u);
    }
    // Playing id 0 is part of the test: it must return without failing.
    PlaySystemSound(res->sndClick);
}

// Every atlas must have the size listed in atlas::atlases and every sound must get a nonzero id.
TEST_F(GameResourcesTest, TheGeneratedBundleLoads) {
    // The bundle is generated with the build: a missing file is a fault.
    sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    res->Load();
    for (int i = 0; i < atlas::kAtlasCount; ++i) {
        const me_STexture& t = res->Atlas(atlas::AtlasId(i));
        EXPECT_EQ(t.Width, atlas::atlases[i].width) << atlas::atlases[i].file;
        EXPECT_EQ(t.Height, atlas::atlases[i].height) << atlas::atlases[i].file;
    }
    for (SystemSoundID id : {res->sndClick, res->sndStart, res->sndCrash, res->sndHorn,
                             res->sndClap, res->sndSubmission, res->sndBrake}) {
        EXPECT_NE(id, 0u);
    }
}

}  // namespace
