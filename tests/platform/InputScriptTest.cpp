#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/InputScript.h"
#include "tests/support/LogCapture.h"

namespace {

using Kind = ScriptEvent::Kind;

TEST(InputScriptTest, ReadsEveryKindOfEventInTimeOrder) {
    InputScript s;
    LogCapture log;
    const int bad = s.Parse(
        "# a comment\n"
        "\n"
        "2.00 shot shots/menu one.png  \n"
        "0.5 touch began 1250 700\r\n"
        "0.6 touch moved 1240.5 690 300 400\n"
        "0.7 touch ended 1240 690\n"
        "0.7 touch cancelled 300 400\n"
        "1 key down Up\n"
        "1.2 key up Up\n"
        "1.5 text  Ann #1 \r\n",
        "t");
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(log.lines.empty());
    const std::vector<ScriptEvent>& e = s.Events();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0].kind, Kind::TouchBegan);
    EXPECT_EQ(e[0].line, 4);
    EXPECT_EQ(e[0].touchCount, 1);
    EXPECT_EQ(e[0].x[0], 1250.0);
    EXPECT_EQ(e[1].kind, Kind::TouchMoved);
    EXPECT_EQ(e[1].touchCount, 2);
    EXPECT_EQ(e[1].x[0], 1240.5);
    EXPECT_EQ(e[1].y[1], 400.0);
    EXPECT_EQ(e[2].kind, Kind::TouchEnded) << "equal times keep the file's order";
    EXPECT_EQ(e[3].kind, Kind::TouchCancelled);
    EXPECT_EQ(e[4].kind, Kind::KeyDown);
    EXPECT_EQ(e[4].text, "Up");
    EXPECT_EQ(e[5].kind, Kind::KeyUp);
    EXPECT_EQ(e[6].kind, Kind::Text);
    EXPECT_EQ(e[6].text, "Ann #1");
    EXPECT_EQ(e[7].kind, Kind::Shot);
    EXPECT_EQ(e[7].text, "shots/menu one.png");
    EXPECT_EQ(s.EndTime(), 2.0);
}

TEST(InputScriptTest, BadLinesAreLoggedAndSkipped) {
    const char* lines[] = {
        "touch began 1 2",        // no time
        "-1 touch began 1 2",     // before the start
        "nan touch began 1 2",    //
        "1 touch began 1",        // half a position
        "1 touch began",          // no position
        "1 touch began 1 2 abc",  // junk after it
        "1 touch pressed 1 2",    // no such phase
        "1 key sideways Up",      //
        "1 key down",             // no key
        "1 key down Up Down",     //
        "1 key down Upp",         // no such key
        "1 key up NoSuchKey",     //
        "1 shot",                 // no file
        "1 text ",                // no text
        "1 jump",                 //
        "1 touch began 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22",
    };
    for (const char* line : lines) {
        InputScript s;
        LogCapture log;
        EXPECT_EQ(s.Parse(std::string(line) + "\n0.5 shot a.png\n", "bad.script"), 1) << line;
        EXPECT_EQ(s.Events().size(), 1u) << line;
        EXPECT_TRUE(log.Contains("bad.script:1: not an input event")) << line;
    }
}

// A skipped line is echoed to the terminal: whatever it holds, it must not
// act on the terminal (an escape sequence, a C1 control, a stray byte).
TEST(InputScriptTest, ABadLineIsEchoedWithItsControlCharactersEscaped) {
    const struct {
        std::string line;
        std::string echoed;
    } cases[] = {
        {"1 jump \x1b]0;owned\x07\x1b[2J", "1 jump \\x1b]0;owned\\x07\\x1b[2J"},
        {"1 jump \r\t\x7f", "1 jump \\x0d\\x09\\x7f"},
        {"1 jump \xc2\x9b[31m", "1 jump \\xc2\\x9b[31m"},
        {"1 jump \x9b\xff", "1 jump \\x9b\\xff"},
        {"1 jump \\x1b", "1 jump \\x5cx1b"},
        {"1 jump caf\xc3\xa9 \xe2\x82\xac", "1 jump caf\xc3\xa9 \xe2\x82\xac"},
        // A right-to-left override would show what follows it backwards.
        {"1 jump \xe2\x80\xaegnp.exe", "1 jump \\xe2\\x80\\xaegnp.exe"},
        // The Arabic letter mark reorders too; the line and paragraph
        // separators break the line on some terminals.
        {"1 jump \xd8\x9c|\xe2\x80\xa8|\xe2\x80\xa9",
         "1 jump \\xd8\\x9c|\\xe2\\x80\\xa8|\\xe2\\x80\\xa9"},
        // Not the shortest form of a character: an overlong ESC (three and
        // four bytes), a UTF-16 surrogate, a code point past U+10FFFF.
        {"1 jump \xe0\x80\x9b[2J", "1 jump \\xe0\\x80\\x9b[2J"},
        {"1 jump \xf0\x80\x80\x9b", "1 jump \\xf0\\x80\\x80\\x9b"},
        {"1 jump \xed\xa0\x80", "1 jump \\xed\\xa0\\x80"},
        {"1 jump \xf4\x90\x80\x80", "1 jump \\xf4\\x90\\x80\\x80"},
        // The first and last characters of each length are shown.
        {"1 jump \xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         "1 jump \xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        InputScript s;
        LogCapture log;
        EXPECT_EQ(s.Parse(c.line + "\n", "bad.script"), 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "bad.script:1: not an input event, skipped: " + c.echoed);
    }
    // A long line is cut, its escapes whole.
    InputScript s;
    LogCapture log;
    s.Parse("1 jump " + std::string(200, '\x1b') + "\n", "long.script");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].find('\x1b'), std::string::npos);
    EXPECT_NE(log.lines[0].find("1 jump \\x1b"), std::string::npos);
}

TEST(InputScriptTest, LoadsAFileAndRefusesAMissingOne) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("velkurano-script-" + std::to_string(getpid()));
    {
        std::ofstream out(path);
        out << "0.25 touch began 10 20\n0.30 touch ended 10 20\n";
    }
    InputScript s;
    EXPECT_TRUE(s.Load(path.c_str()));
    EXPECT_EQ(s.Events().size(), 2u);
    std::filesystem::remove(path);
    LogCapture log;
    EXPECT_FALSE(s.Load(path.c_str()));
    EXPECT_TRUE(s.Events().empty());
    EXPECT_TRUE(log.Contains("cannot be read"));
    EXPECT_EQ(s.EndTime(), 0.0);
}

}  // namespace
