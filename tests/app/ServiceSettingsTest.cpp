// The settings of the game network, the remote version and the house ads:
// read from the file and the flags, bad values refused with their key named
// and never echoed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Settings.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(ServiceSettings, FileKeysAndFlags) {
    char path[] = "/tmp/velkurano-settings-XXXXXX";
    FILE* f = fdopen(mkstemp(path), "w");
    fputs(
        "player-id = L:0123abcd\n"
        "sign-in = ask\n"
        "iAppVersion = 70\n"
        "ad-fill = off\n"
        "ad-fail = present\n"
        "ad-load-seconds = 0.5\n"
        "ad-close-seconds = 3\n"
        "ad-video-seconds = 2.5\n"
        "player-id = has space\n"
        "sign-in = maybe\n"
        "iAppVersion = -1\n"
        "ad-fail = always\n"
        "ad-close-seconds = 601\n"
        "ad-video-seconds = nan\n",
        f);
    fclose(f);
    Settings s;
    LogCapture log;
    EXPECT_EQ(6, LoadSettingsFile(path, &s));
    std::remove(path);
    EXPECT_EQ("L:0123abcd", s.playerId);
    EXPECT_TRUE(s.signInAsks);
    EXPECT_EQ(70, s.appVersion);
    EXPECT_FALSE(s.adFill);
    EXPECT_EQ(Settings::AdFailure::Present, s.adFailure);
    EXPECT_DOUBLE_EQ(0.5, s.adLoadSeconds);
    EXPECT_DOUBLE_EQ(3.0, s.adCloseSeconds);
    EXPECT_DOUBLE_EQ(2.5, s.adVideoSeconds);
    EXPECT_FALSE(log.Contains("has space"));

    const char* argv[] = {"velkurano", "--sign-in", "auto", "--ad-fill", "on", "--ad-fail", "load"};
    std::string error;
    ASSERT_TRUE(ParseCommandLine(7, argv, &s, &error)) << error;
    EXPECT_FALSE(s.signInAsks);
    EXPECT_TRUE(s.adFill);
    EXPECT_EQ(Settings::AdFailure::Load, s.adFailure);
    const char* bad[] = {"velkurano", "--ad-fill", "sometimes"};
    EXPECT_FALSE(ParseCommandLine(3, bad, &s, &error));
    EXPECT_NE(std::string::npos, error.find("ad-fill")) << error;
}

}  // namespace
