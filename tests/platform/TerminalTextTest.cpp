#include <gtest/gtest.h>

#include <string>

#include "platform/TerminalText.h"

// A log line goes to the terminal through the same escaping, once more: the
// parts escaped where they entered read as they were written, and whatever
// came in raw is escaped now.
TEST(TerminalTextTest, ALogLineIsEscapedOnceWhateverItsPartsHad) {
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"script " + TerminalText("a\x1b[2J\\b.script") + " cannot be read",
         "script a\\x1b[2J\\x5cb.script cannot be read"},
        {"bundle in /tmp/\x1b]0;x\x07 is missing", "bundle in /tmp/\\x1b]0;x\\x07 is missing"},
        {"server said \xe0\x80\x9b[2J\xe2\x80\xa8",
         "server said \\xe0\\x80\\x9b[2J\\xe2\\x80\\xa8"},
        {"caf\xc3\xa9 C:\\games", "caf\xc3\xa9 C:\\games"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, TerminalLine(c.line)) << c.shown;
        EXPECT_EQ(c.shown, TerminalLine(TerminalLine(c.line))) << c.shown;
    }
}
