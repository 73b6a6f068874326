#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/system/ResourcePath.h"

namespace {

struct TempBundle : ::testing::Test {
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

}  // namespace
