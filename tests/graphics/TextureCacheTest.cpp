/*
 * Tests the texture cache g_TextureCache. Loading a bundled image makes a linear-filtered GL
 * texture, and repeated loads of one name share a single entry whose refcount counts the loads.
 * ReleaseTexture deletes the GL texture and frees the entry only at the last release. Missing,
 * undecodable, empty, null and overlong names, and a full table, each get their own case. The
 * fixture empties the table before and after every test. Its helpers scan all entries by exact
 * name with strcmp and treat an entry whose name is empty as free.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/graphics/TextureCache.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempBundle.h"

namespace {

// Each test runs in a headless GL context, with a temporary bundle of image files that LoadTexture
// and LoadTextureNamed read from.
class TextureCacheTest : public HeadlessGLTest {
protected:
    void SetUp() override {
        HeadlessGLTest::SetUp();
        // Each test has a fresh GL context, so names from earlier tests mean nothing.
        ClearCache();
    }
    // Emptying the table again afterwards keeps one test's entries, and their GL names, out of the
    // next test.
    void TearDown() override { ClearCache(); }

    // Resets every entry by assigning a value-initialised one, which zeroes its name and refcount;
    // no GL texture is deleted here.
    static void ClearCache() {
        for (TextureCacheEntry& e : g_TextureCache) {
            e = TextureCacheEntry{};
        }
    }

    // Counts the entries that match the name exactly; a count of 1 shows that repeated loads did
    // not add duplicates.
    static int EntriesNamed(const char* name) {
        int n = 0;
        for (const TextureCacheEntry& e : g_TextureCache) {
            n += strcmp(e.name, name) == 0 ? 1 : 0;
        }
        return n;
    }
    // Returns the first entry whose name matches exactly, or nullptr; an empty name would match
    // any free entry, so the tests only look up real names.
    static const TextureCacheEntry* Entry(const char* name) {
        for (const TextureCacheEntry& e : g_TextureCache) {
            if (strcmp(e.name, name) == 0) {
                return &e;
            }
        }
        return nullptr;
    }
    // An entry counts as used when the first byte of its name is non-zero.
    static int UsedEntries() {
        int n = 0;
        for (const TextureCacheEntry& e : g_TextureCache) {
            n += e.name[0] ? 1 : 0;
        }
        return n;
    }

    // AddSolidPng writes a single-colour image of the given width and height under the given name,
    // so each test states the size it expects back.
    TempBundle bundle;
};

// GL_TEXTURE_2D is disabled first so that the later check shows LoadTexture enabled it. The new
// texture must still be bound, with both filters set to GL_LINEAR. m_bReady is expected false even
// though the ID and size are set.
TEST_F(TextureCacheTest, LoadMakesALinearTextureOfTheImageSizeAndLeavesItBound) {
    ASSERT_TRUE(bundle.AddSolidPng("ui.png", 30, 20, 255, 0, 0, 255));
    glDisable(GL_TEXTURE_2D);
    const me_STexture t = LoadTexture("ui.png");
    EXPECT_NE(t.TexID, 0u);
    EXPECT_EQ(t.Width, 30);
    EXPECT_EQ(t.Height, 20);
    EXPECT_FALSE(t.m_bReady);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), t.TexID);
    GLint minFilter = 0;
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Tracing the counts: two loads give refcount 2, and the first release drops it to 1 while the
// texture still exists. The second release deletes the texture and frees the entry, leaving no
// used entries. Both releases pass the same GL name, since release goes by texture ID.
TEST_F(TextureCacheTest, SameNameSharesOneEntryUntilTheLastRelease) {
    ASSERT_TRUE(bundle.AddSolidPng("ui.png", 4, 4, 0, 255, 0, 255));
    const me_STexture first = LoadTextureNamed("ui.png");
    const me_STexture second = LoadTextureNamed("ui.png");
    EXPECT_EQ(first.TexID, second.TexID);
    EXPECT_EQ(EntriesNamed("ui.png"), 1);
    ASSERT_NE(Entry("ui.png"), nullptr);
    EXPECT_EQ(Entry("ui.png")->refcount, 2);

    ReleaseTexture(first.TexID);
    EXPECT_EQ(Entry("ui.png")->refcount, 1);
    EXPECT_TRUE(glIsTexture(first.TexID));

    ReleaseTexture(first.TexID);
    EXPECT_FALSE(glIsTexture(first.TexID));
    EXPECT_EQ(Entry("ui.png"), nullptr);
    EXPECT_EQ(UsedEntries(), 0);

    // The next load reads the file again.
    ASSERT_TRUE(bundle.AddSolidPng("ui.png", 8, 2, 0, 255, 0, 255));
    // The entry was freed, so the 8 x 2 file now under the old name must come back as 8 x 2, not
    // as the earlier 4 x 4.
    const me_STexture third = LoadTextureNamed("ui.png");
    EXPECT_NE(third.TexID, 0u);
    EXPECT_EQ(third.Width, 8);
    EXPECT_EQ(third.Height, 2);
    EXPECT_EQ(Entry("ui.png")->refcount, 1);
}

// A missing file yields an all-zero texture and exactly one log line naming it, yet still claims
// an entry with refcount 1. Later loads of that name therefore hit the entry and neither read the
// disk nor log again.
TEST_F(TextureCacheTest, MissingImageIsNamedInTheLogOnceAndCachedEmpty) {
    LogCapture log;
    const me_STexture a = LoadTextureNamed("nothing.png");
    EXPECT_EQ(a.TexID, 0u);
    EXPECT_EQ(a.Width, 0);
    EXPECT_EQ(a.Height, 0);
    ASSERT_NE(Entry("nothing.png"), nullptr);
    EXPECT_EQ(Entry("nothing.png")->refcount, 1);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_TRUE(log.Contains("nothing.png"));

    // Even once the file exists, the name keeps its empty texture.
    ASSERT_TRUE(bundle.AddSolidPng("nothing.png", 4, 4, 0, 0, 255, 255));
    // The second load finds the cached empty entry, so refcount rises to 2 and the log stays at
    // one line.
    const me_STexture b = LoadTextureNamed("nothing.png");
    EXPECT_EQ(b.TexID, 0u);
    EXPECT_EQ(b.Width, 0);
    EXPECT_EQ(Entry("nothing.png")->refcount, 2);
    EXPECT_EQ(1u, log.lines.size());
}

// A file that does not decode and a zero-byte file must each be logged by name and cached as an
// empty texture, like a missing file.
TEST_F(TextureCacheTest, UndecodableFileIsLoggedAndCachedEmpty) {
    ASSERT_TRUE(bundle.AddFile("broken.png", "\x89PNG\r\n\x1a\n not really"));
    ASSERT_TRUE(bundle.AddFile("empty.jpg", ""));
    for (const char* name : {"broken.png", "empty.jpg"}) {
        // A new capture for each name, so each Contains check sees only the log of that one load.
        LogCapture log;
        const me_STexture t = LoadTextureNamed(name);
        EXPECT_EQ(t.TexID, 0u) << name;
        EXPECT_EQ(t.Width, 0) << name;
        EXPECT_EQ(t.Height, 0) << name;
        EXPECT_TRUE(log.Contains(name)) << name;
        ASSERT_NE(Entry(name), nullptr) << name;
    }
}

// The whole table is snapshot as raw bytes, so any change to any count or name shows up.
// ReleaseTexture(0) must not count down missing.png, whose cached texture has ID 0, and 987654
// matches no entry.
TEST_F(TextureCacheTest, ReleasingZeroOrAnUnknownNameChangesNothing) {
    ASSERT_TRUE(bundle.AddSolidPng("ui.png", 4, 4, 0, 255, 0, 255));
    LoadTextureNamed("ui.png");
    LoadTextureNamed("missing.png");
    static TextureCacheEntry before[kTextureCacheSize];
    memcpy(before, g_TextureCache, sizeof before);
    ReleaseTexture(0);
    ReleaseTexture(987654);
    EXPECT_EQ(memcmp(before, g_TextureCache, sizeof before), 0);
}

// Lookup compares bytes exactly, so car.png (4 wide) and Car.png (2 wide) get two entries and two
// textures.
TEST_F(TextureCacheTest, NamesAreCaseSensitive) {
    ASSERT_TRUE(bundle.AddSolidPng("car.png", 4, 4, 255, 0, 0, 255));
    ASSERT_TRUE(bundle.AddSolidPng("Car.png", 2, 2, 0, 0, 255, 255));
    const me_STexture lower = LoadTextureNamed("car.png");
    const me_STexture upper = LoadTextureNamed("Car.png");
    EXPECT_NE(lower.TexID, upper.TexID);
    EXPECT_EQ(lower.Width, 4);
    EXPECT_EQ(upper.Width, 2);
    EXPECT_EQ(UsedEntries(), 2);
}

// Each missing name still claims an entry, so kTextureCacheSize of them fill the table. A further
// name must then still load, but every load makes a fresh GL texture and no entry records it.
TEST_F(TextureCacheTest, FullTableStillLoadsButDoesNotRemember) {
    char name[32];
    for (int i = 0; i < kTextureCacheSize; ++i) {
        // The slot number makes every name distinct.
        snprintf(name, sizeof name, "missing%03d.png", i);
        LoadTextureNamed(name);
    }
    ASSERT_EQ(UsedEntries(), kTextureCacheSize);
    ASSERT_TRUE(bundle.AddSolidPng("extra.png", 4, 4, 255, 255, 255, 255));
    const me_STexture a = LoadTextureNamed("extra.png");
    const me_STexture b = LoadTextureNamed("extra.png");
    EXPECT_NE(a.TexID, 0u);
    EXPECT_EQ(a.Width, 4);
    // With no entry to share, the two loads give two different textures, and both must still
    // exist.
    EXPECT_NE(a.TexID, b.TexID);
    EXPECT_EQ(Entry("extra.png"), nullptr);
    EXPECT_TRUE(glIsTexture(a.TexID));
    EXPECT_TRUE(glIsTexture(b.TexID));
}

TEST_F(TextureCacheTest, EmptyAndOverlongNamesAreNotCached) {
    // An empty name must not match a free entry.
    EXPECT_EQ(LoadTextureNamed("").TexID, 0u);
    // A null name must behave like an empty one: texture 0 and no entry.
    EXPECT_EQ(LoadTextureNamed(nullptr).TexID, 0u);
    EXPECT_EQ(UsedEntries(), 0);
    // Slot 0 would be the first free slot, so its count staying at zero shows that the empty names
    // did not claim it.
    EXPECT_EQ(g_TextureCache[0].refcount, 0);

    // A name too long for an entry still loads, but uncached.
    const std::string longName = std::string(150, 'x') + ".png";
    // With its extension the name is 154 characters. The test expects it to load a real 2 x 2
    // texture, log a "too long" message and take no entry.
    ASSERT_TRUE(bundle.AddSolidPng(longName, 2, 2, 1, 2, 3, 255));
    LogCapture log;
    const me_STexture t = LoadTextureNamed(longName.c_str());
    EXPECT_NE(t.TexID, 0u);
    EXPECT_EQ(t.Width, 2);
    EXPECT_EQ(UsedEntries(), 0);
    EXPECT_TRUE(log.Contains("too long"));
}

}  // namespace
