#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/FontFiles.h"

namespace {

// What the fc-match program answers for a pattern (escaped as the game does).
std::string FcMatchFile(const std::string& pattern) {
    const std::string command = "fc-match -f '%{file}' '" + pattern + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return {};
    }
    std::string file;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) {
        file.append(buffer, n);
    }
    pclose(out);
    return file;
}

// The library is asked what the program was asked before, with the same answers.
TEST(FontFilesTest, TheLibraryFindsTheFilesFcMatchNames) {
    struct Case {
        const char* family;
        bool bold;
        const char* pattern;
    };
    const Case cases[] = {
        {"Helvetica", false, "Helvetica"},
        {"Helvetica", true, "Helvetica:bold"},
        {"Liberation Sans", true, "Liberation Sans:bold"},
        {"Sans:weight=0,-x\\", false, "Sans\\:weight=0\\,\\-x\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string expected = FcMatchFile(c.pattern);
        ASSERT_FALSE(expected.empty());
        const char* found = FindFontFile(c.family, c.bold);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(found), expected);
    }
}

}  // namespace
