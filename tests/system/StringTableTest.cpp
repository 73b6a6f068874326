/*
 * Tests StringTable's parser for "key" = "text"; lines, its lookup fallbacks, and its limits on
 * entries, pool space and file size. Also tests CopyUtf8's truncation at character boundaries.
 * Every test takes the one static table through Fresh, which clears it first. Parse returns the
 * number of lines it accepted, while Count gives the number of distinct keys. Malformed input must
 * be logged with the file name and line number, then skipped without stopping the lines after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/system/StringTable.h"
#include "tests/support/LogCapture.h"

namespace {

// The table is large; tests share one in static storage.
StringTable& Fresh() {
    // Static so the large table is built only once. Fresh returns the same object each time, so
    // references taken from it alias one another, and each call wipes what earlier ones loaded.
    static StringTable t;
    t.Clear();
    return t;
}

int Parse(StringTable& t, const std::string& text) {
    // The fixed name test.strings is the prefix the malformed-line log messages are checked for.
    return t.Parse(text.data(), text.size(), "test.strings");
}

}  // namespace

TEST(StringTable, ReadsEntriesCommentsAndEscapes) {
    StringTable& t = Fresh();
    const std::string text =
        "\xEF\xBB\xBF// heading comment\n"
        "\"Ok\" = \"OK\";\r\n"
        "\n"
        "   \"Spaced\"   =   \"a b\"  ;   // trailing comment\n"
        "\"Quote\" = \"say \\\"hi\\\"\\n\\tback\\\\slash\";\n"
        "\"Utf8\" = \"Caf\xC3\xA9 \xE2\x82\xAC\";\n"
        "\"Empty\" = \"\";\n"
        "\"Ok\" = \"Okay\";";  // last line without newline, replaces the first
    // Six lines are accepted; the BOM and comment lines are not counted. Ok appears twice, so only
    // five keys remain, and the later value wins.
    EXPECT_EQ(Parse(t, text), 6);
    EXPECT_EQ(t.Count(), 5);
    EXPECT_STREQ(t.Lookup("Ok", ""), "Okay");
    EXPECT_STREQ(t.Lookup("Spaced", ""), "a b");
    EXPECT_STREQ(t.Lookup("Quote", ""), "say \"hi\"\n\tback\\slash");
    EXPECT_STREQ(t.Lookup("Utf8", ""), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_STREQ(t.Lookup("Empty", "x"), "");
}

TEST(StringTable, MissingKeyGivesTheDefaultOrTheKeyItself) {
    StringTable& t = Fresh();
    Parse(t, "\"Win\" = \"Win!\";\n");
    EXPECT_STREQ(t.Lookup("Lose", ""), "Lose");
    EXPECT_STREQ(t.Lookup("Lose", nullptr), "Lose");
    EXPECT_STREQ(t.Lookup("Lose", "Defeat"), "Defeat");
    EXPECT_STREQ(t.Lookup("win", ""), "win");  // keys are case-sensitive
    EXPECT_STREQ(t.Lookup(nullptr, ""), "");
}

TEST(StringTable, MalformedLinesAreLoggedAndSkipped) {
    const char* const bad[] = {
        "Ok = \"OK\";",            // key not quoted
        "\"Ok\" \"OK\";",          // no equals sign
        "\"Ok\" = \"OK\"",         // no semicolon
        "\"Ok\" = \"OK;",          // text not closed
        "\"Ok\" = \"OK\"; junk",   // trailing text
        "\"\" = \"empty key\";",   // empty key
        "\"Ok\" = \"bad \\q\";",   // unknown escape
        "\"Ok\" = \"\xC3\";",      // cut UTF-8 sequence
        "\"Ok\" = \"\xC0\xAF\";",  // overlong UTF-8
        "\"Ok\" = \"a\tb\";",      // raw control byte
        "\"Ok\"",                  // key only
    };
    for (const char* line : bad) {
        StringTable& t = Fresh();
        LogCapture log;
        const std::string text = std::string(line) + "\n\"Next\" = \"fine\";\n";
        EXPECT_EQ(Parse(t, text), 1) << line;
        EXPECT_STREQ(t.Lookup("Ok", ""), "Ok") << line;
        EXPECT_STREQ(t.Lookup("Next", ""), "fine") << line;
        EXPECT_TRUE(log.Contains("test.strings:1: malformed line skipped")) << line;
    }
}

TEST(StringTable, NulBytesAndFullTablesStayInBounds) {
    StringTable& t = Fresh();
    // The explicit 25-byte length keeps the NUL inside the string. The A line holding it is
    // refused, while B still parses.
    const std::string withNul("\"A\" = \"x\0y\";\n\"B\" = \"b\";\n", 25);
    LogCapture log;
    EXPECT_EQ(Parse(t, withNul), 1);
    EXPECT_STREQ(t.Lookup("B", ""), "b");

    std::string many;
    for (int i = 0; i < StringTable::kMaxEntries + 10; ++i) {
        many += "\"k" + std::to_string(i) + "\" = \"v\";\n";
    }
    StringTable& full = Fresh();
    // Entries beyond kMaxEntries are neither stored nor counted, and the overflow is logged as
    // table full.
    EXPECT_EQ(Parse(full, many), StringTable::kMaxEntries);
    EXPECT_EQ(full.Count(), StringTable::kMaxEntries);
    EXPECT_TRUE(log.Contains("table full"));

    // Texts that outgrow the pool are refused line by line, not written past it.
    StringTable& big = Fresh();
    const std::string longText(40000, 'x');
    const std::string two = "\"a\" = \"" + longText + "\";\n\"b\" = \"" + longText + "\";\n";
    // The first 40000-byte text is accepted and the second no longer fits the pool, so b falls
    // back to its own key.
    EXPECT_EQ(Parse(big, two), 1);
    EXPECT_STREQ(big.Lookup("b", ""), "b");
}

TEST(StringTable, LoadReadsAFileAndRefusesMissingOrHugeOnes) {
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/table.strings";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("\"Price\" = \"Price\";\n\"Ok\" = \"OK\";\n", f);
    fclose(f);
    StringTable& t = Fresh();
    EXPECT_TRUE(t.Load(path.c_str()));
    EXPECT_EQ(t.Count(), 2);

    LogCapture log;
    EXPECT_FALSE(t.Load((dir + "/missing.strings").c_str()));
    // A failed Load also empties the table: the two entries loaded before are gone.
    EXPECT_EQ(t.Count(), 0);
    EXPECT_TRUE(log.Contains("cannot open"));

    const std::string hugePath = dir + "/huge.strings";
    f = fopen(hugePath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string line = "\"k\" = \"" + std::string(100, 'v') + "\";\n";
    // Lines are written until the file passes kMaxFileSize, so Load must refuse it because of its
    // size.
    for (size_t n = 0; n <= static_cast<size_t>(StringTable::kMaxFileSize); n += line.size()) {
        fputs(line.c_str(), f);
    }
    fclose(f);
    EXPECT_FALSE(t.Load(hugePath.c_str()));
    EXPECT_TRUE(log.Contains("too large"));
    EXPECT_FALSE(t.Load(nullptr));
}

TEST(StringTable, CopiesIntoFixedFieldsWithoutSplittingCharacters) {
    struct Case {
        std::string text;
        size_t size;
        std::string want;
    };
    // The size includes the terminating NUL. For example, 254 x's plus the 2-byte accent need 257
    // bytes, so in 256 the accent is dropped whole.
    const std::string e = "\xC3\xA9";  // two bytes
    const Case cases[] = {
        {"hello", 256, "hello"},
        {"hello", 4, "hel"},
        {"ab" + e, 4, "ab"},  // the accent would need 2 of the 1 free byte
        {"ab" + e, 5, "ab" + e},
        {std::string(300, 'x'), 256, std::string(255, 'x')},
        {std::string(254, 'x') + e, 256, std::string(254, 'x')},
        {"", 256, ""},
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        char out[512];
        CopyUtf8(c.text.c_str(), out, c.size);
        EXPECT_EQ(std::string(out), c.want) << c.text.size() << " bytes into " << c.size;
    }
    char out[8] = "keep";
    // A null source still overwrites what out held with an empty string.
    CopyUtf8(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
}
