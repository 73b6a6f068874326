/*
 * Checks GetResourcePath against a bundle directory holding two empty files. Lookups by full name
 * and by name plus type succeed. Missing, miscased, empty, parent and subdirectory names give
 * null. A bundle directory named by VELKURANO_BUNDLE that does not exist is logged only once
 * across many lookups. The fixture sets the bundle directory only after the files exist, and
 * clears it before deleting them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/system/ResourcePath.h"
#include "tests/support/LogCapture.h"

namespace {

struct TempBundle : ::testing::Test {
    // mkdtemp replaces the X's in place, so after SetUp dir holds the real path that the expected
    // results are built from.
    char dir[64] = "/tmp/bundleXXXXXX";
    void SetUp() override {
        ASSERT_NE(nullptr, mkdtemp(dir));
        Touch("car00.xbm");
        Touch("Crash2.wav");
        sys::SetBundleDirectory(dir);
    }
    void TearDown() override {
        sys::SetBundleDirectory(nullptr);
        std::string cmd = std::string("rm -rf ") + dir;
        ASSERT_EQ(0, system(cmd.c_str()));
    }
    void Touch(const char* name) {
        std::string path = std::string(dir) + "/" + name;
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        fclose(f);
    }
};

TEST_F(TempBundle, FindsFilesByNameAndByNameWithType) {
    const char* a = GetResourcePath("car00.xbm", nullptr);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(std::string(dir) + "/car00.xbm", a);
    const char* b = GetResourcePath("Crash2", "wav");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(std::string(dir) + "/Crash2.wav", b);
    // The first result is still valid after the second call.
    EXPECT_EQ(std::string(dir) + "/car00.xbm", a);
}

TEST_F(TempBundle, MissingMiscasedOrEscapingNamesGiveNull) {
    const char* names[] = {"car01.xbm", "crash2.wav", "", "../etc/passwd", "..", "sub/car00.xbm"};
    for (const char* name : names) {
        EXPECT_EQ(nullptr, GetResourcePath(name, nullptr)) << name;
    }
    EXPECT_EQ(nullptr, GetResourcePath(nullptr, nullptr));
    EXPECT_EQ(nullptr, GetResourcePath(".", nullptr));
}

TEST(ResourcePath, MissingBundleDirectoryFromTheEnvironmentIsNamedOnce) {
    struct Case {
        const char* dir;
        bool logged;
    };
    char made[] = "/tmp/bundleXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(made));
    const Case cases[] = {{"/tmp/velkurano-no-such-bundle", true}, {made, false}};
    for (const Case& c : cases) {
        setenv("VELKURANO_BUNDLE", c.dir, 1);
        sys::SetBundleDirectory(nullptr);
        LogCapture log;
        // Eighty failed lookups against at most one log line show the missing directory is
        // reported once rather than per call. The existing but empty made directory logs nothing.
        for (int i = 0; i < 80; ++i) {
            EXPECT_EQ(nullptr, GetResourcePath("car00.xbm", nullptr));
        }
        EXPECT_STREQ(c.dir, sys::BundleDirectory());
        ASSERT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.dir;
        if (c.logged) {
            EXPECT_NE(log.lines[0].find(c.dir), std::string::npos) << log.lines[0];
        }
    }
    unsetenv("VELKURANO_BUNDLE");
    sys::SetBundleDirectory(nullptr);
    rmdir(made);
}

}  // namespace
