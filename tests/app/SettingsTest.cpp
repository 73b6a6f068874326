#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/Settings.h"
#include "tests/support/LogCapture.h"

namespace {

bool Parse(std::initializer_list<const char*> args, Settings* s, std::string* error) {
    std::vector<const char*> argv = {"velkurano"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), s, error);
}

std::string WriteFile(const char* text) {
    char path[] = "/tmp/velkurano-settings-XXXXXX";
    const int fd = mkstemp(path);
    FILE* f = fdopen(fd, "w");
    fputs(text, f);
    fclose(f);
    return path;
}

}  // namespace

TEST(Settings, DefaultsAndEveryOption) {
    Settings s;
    std::string error;
    EXPECT_EQ(1334, s.width);
    EXPECT_EQ(750, s.height);
    ASSERT_TRUE(Parse({"--size", "2436x1125", "--headless", "--script", "in.txt", "--screenshot",
                       "out.png", "--frames", "120", "--data-dir", "/tmp/d", "--locale", "ja_JP",
                       "--alias", "Ann", "--server", "redis://127.0.0.1:6390"},
                      &s, &error))
        << error;
    EXPECT_EQ(2436, s.width);
    EXPECT_EQ(1125, s.height);
    EXPECT_TRUE(s.headless);
    EXPECT_EQ("in.txt", s.scriptPath);
    EXPECT_EQ("out.png", s.screenshotPath);
    EXPECT_EQ(120, s.frames);
    EXPECT_EQ("/tmp/d", s.dataDir);
    EXPECT_EQ("ja_JP", s.locale);
    EXPECT_EQ("Ann", s.alias);
    EXPECT_EQ("redis://127.0.0.1:6390", s.serverAddress);
}

// The longer side is the width: a portrait size is the same screen turned.
TEST(Settings, SizesAreLandscapeWhicheverWayTheyAreWritten) {
    const struct {
        const char* text;
        int width;
        int height;
    } sizes[] = {
        {"1334x750", 1334, 750}, {"750x1334", 1334, 750},   {"640x960", 960, 640},
        {"768x1024", 1024, 768}, {"1125x2436", 2436, 1125}, {"500x500", 500, 500},
    };
    for (const auto& size : sizes) {
        Settings s;
        std::string error;
        ASSERT_TRUE(Parse({"--size", size.text}, &s, &error)) << size.text << ": " << error;
        EXPECT_EQ(size.width, s.width) << size.text;
        EXPECT_EQ(size.height, s.height) << size.text;
    }
}

// --seed takes a whole number; without it no seed is set.
TEST(Settings, SeedIsAWholeNumber) {
    Settings s;
    std::string error;
    EXPECT_EQ(-1, s.seed);
    ASSERT_TRUE(Parse({"--seed", "42"}, &s, &error)) << error;
    EXPECT_EQ(42, s.seed);
    ASSERT_TRUE(Parse({"--seed", "100000000"}, &s, &error)) << error;
    EXPECT_EQ(100000000, s.seed);
    for (const char* bad : {"-3", "x", "100000001", "4294967295", " 42", "+42", "42 "}) {
        Settings t;
        EXPECT_FALSE(Parse({"--seed", bad}, &t, &error)) << bad;
        EXPECT_NE(std::string::npos, error.find("from 0 to 100000000")) << error;
    }
}

// Each side is a plain number within the limits; one too large for an int
// is refused, never wrapped into the range.
TEST(Settings, SizesOutOfRangeOrMalformedAreRefused) {
    for (const char* bad :
         {"4294967616x400", "400x4294967616", "99999999999999999999x400", "1334", "12x", "x750",
          "100x100", "8193x750", "1334x750x2", "-1334x750", "+1334x750", " 1334x750", "1334x 750",
          "1334x750 ", "1334X750", "0x0", ""}) {
        int width = 7;
        int height = 7;
        EXPECT_FALSE(ParseWindowSize(bad, &width, &height)) << bad;
        EXPECT_EQ(7, width) << bad;
        Settings s;
        std::string error;
        EXPECT_FALSE(Parse({"--size", bad}, &s, &error)) << bad;
        // An empty one is refused as empty, as for every option.
        if (*bad != '\0') {
            EXPECT_EQ(0u, error.find("--size wants WIDTHxHEIGHT, each side 320 to 8192")) << error;
        }
    }
    int width = 0;
    int height = 0;
    EXPECT_TRUE(ParseWindowSize("320x8192", &width, &height));
    EXPECT_EQ(8192, width);
    EXPECT_EQ(320, height);
}

TEST(Settings, BadOptionsAreRefusedWithAMessage) {
    const std::initializer_list<const char*> bad[] = {
        {"--size", "1334"}, {"--size", "100x100"},      {"--size", "1334x750x2"},
        {"--frames", "-1"}, {"--frames", "ten"},        {"--script"},
        {"--fullscreen"},   {"--server-password", "x"},
    };
    for (const auto& args : bad) {
        Settings s;
        std::string error;
        EXPECT_FALSE(Parse(args, &s, &error)) << *args.begin();
        EXPECT_FALSE(error.empty());
    }
}

// A server address on the command line that is no address is a usage error,
// and the address is not repeated (it may hold the password); in the file it
// is kept, for the online start to log and play offline. One with a password
// in it says where the password goes.
TEST(Settings, AServerFlagMustBeAnAddress) {
    constexpr const char* kNoAddress = "--server wants redis://HOST:PORT";
    constexpr const char* kNoPassword =
        "--server takes no password in the address: put it in server-password in the settings "
        "file or in VELKURANO_REDIS_PASSWORD";
    const struct {
        const char* value;
        const char* refused;  // null: usable
    } cases[] = {
        {"redis://127.0.0.1:6390", nullptr},
        {"redis://[::1]:6379", nullptr},
        {"redis-cluster://[fd00::1]:7000,[fd00::2]:7000", nullptr},
        {"redis-sentinel://s1,s2:26380/velkurano", nullptr},
        {"", "--server needs a value, not an empty one"},
        {"http://example.org:6379", kNoAddress},
        {"redis://::1:6379", kNoAddress},
        {"127.0.0.1:6379", kNoAddress},
        {"redis://:hunter2@example.org:6379", kNoPassword},
        {"redis://player:hunter2@example.org", kNoPassword},
        {"redis-cluster://:hunter2@[fd00::1]:7000,[fd00::2]:7000", kNoPassword},
        {"redis-sentinel://:hunter2@s1,s2:26380/velkurano", kNoPassword},
        {"rediss://:hunter2@example.org:6380", kNoPassword},
    };
    for (const auto& c : cases) {
        Settings s;
        s.serverAddress = "redis://from-file:1";
        std::string error;
        EXPECT_EQ(c.refused == nullptr, Parse({"--server", c.value}, &s, &error))
            << c.value << ": " << error;
        if (c.refused == nullptr) {
            EXPECT_EQ(c.value, s.serverAddress);
        } else {
            EXPECT_EQ(0u, error.find(c.refused)) << error;
            EXPECT_EQ(std::string::npos, error.find("hunter2")) << error;
        }
    }
    const std::string path = WriteFile("server = http://example.org:6379\n");
    Settings s;
    EXPECT_EQ(0, LoadSettingsFile(path, &s));
    EXPECT_EQ("http://example.org:6379", s.serverAddress);
    remove(path.c_str());
}

namespace {

// Every setting a command line can give, to compare two parses.
std::string Described(const Settings& s) {
    std::ostringstream out;
    out << s.width << "x" << s.height << " " << s.sizeGiven << s.headless << " [" << s.scriptPath
        << "] [" << s.screenshotPath << "] " << s.frames << " " << s.seed << " [" << s.dataDir
        << "] [" << s.serverAddress << "] [" << s.alias << "] [" << s.locale << "] " << s.signInAsks
        << s.adFill << static_cast<int>(s.adFailure) << s.help;
    return out.str();
}

}  // namespace

// "--name=VALUE", as GNU tools take it, is the same as "--name VALUE" for
// every option that takes a value; the value may hold '='.
TEST(Settings, EveryValueOptionTakesTheEqualsForm) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"--size", "960x640"},
        {"--script", "in=1.script"},
        {"--screenshot", "out.png"},
        {"--frames", "120"},
        {"--seed", "42"},
        {"--data-dir", "/tmp/a=b"},
        {"--server", "redis://[::1]:6380"},
        {"--alias", "Ann=Bo"},
        {"--locale", "en_GB"},
        {"--sign-in", "ask"},
        {"--ad-fill", "off"},
        {"--ad-fail", "load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        Settings apart;
        Settings joined;
        apart.serverAddress = joined.serverAddress = "redis://from-file:1";
        std::string error;
        ASSERT_TRUE(Parse({c.name, c.value, "--headless"}, &apart, &error)) << error;
        const std::string equals = std::string(c.name) + "=" + c.value;
        ASSERT_TRUE(Parse({equals.c_str(), "--headless"}, &joined, &error)) << error;
        EXPECT_EQ(Described(apart), Described(joined));
        EXPECT_NE(Described(Settings()), Described(joined));
    }
}

// An empty value is refused in either form, for every option that takes
// one: it is a slip (an unset variable, a name left out), never "unset".
TEST(Settings, AnEmptyValueIsRefusedForEveryOption) {
    for (const char* name :
         {"--size", "--script", "--screenshot", "--frames", "--seed", "--data-dir", "--server",
          "--alias", "--locale", "--sign-in", "--ad-fill", "--ad-fail"}) {
        const std::string equals = std::string(name) + "=";
        const std::initializer_list<const char*> forms[] = {{name, ""}, {equals.c_str()}};
        for (const auto& args : forms) {
            SCOPED_TRACE(*args.begin());
            Settings s;
            std::string error;
            EXPECT_FALSE(Parse(args, &s, &error));
            EXPECT_EQ(std::string(name) + " needs a value, not an empty one", error);
        }
    }
}

// "--" ends the options, as GNU tools have it; the game takes no other
// arguments, so anything after it, or any word that is no option, is refused
// (up to an '=', as for an unknown option).
TEST(Settings, TwoDashesEndTheOptions) {
    const struct {
        std::initializer_list<const char*> args;
        const char* refused;  // null: accepted
    } cases[] = {
        {{"--headless", "--"}, nullptr},
        {{"--"}, nullptr},
        {{"--", "--headless"}, "unexpected argument \"--headless\""},
        {{"--headless", "--", "out.png"}, "unexpected argument \"out.png\""},
        {{"--", "--"}, "unexpected argument \"--\""},
        {{"--", ""}, "unexpected argument \"\""},
        {{"--", "--server=redis://:hunter2@example.org"}, "unexpected argument \"--server\""},
        {{"out.png"}, "unexpected argument \"out.png\""},
        {{"--frames", "1", "2"}, "unexpected argument \"2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.args.begin());
        Settings s;
        std::string error;
        EXPECT_EQ(c.refused == nullptr, Parse(c.args, &s, &error)) << error;
        EXPECT_EQ(c.refused == nullptr ? "" : c.refused, error);
    }
    Settings s;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--frames", "3", "--"}, &s, &error)) << error;
    EXPECT_TRUE(s.headless);
    EXPECT_EQ(3, s.frames);
}

// The value of a refused "--name=VALUE" is never repeated: a password typed
// in the wrong place stays off the terminal.
TEST(Settings, ARefusedEqualsFormNeverRepeatsItsValue) {
    const struct {
        const char* arg;
        const char* error;
    } cases[] = {
        {"--server=redis://:hunter2@example.org", "--server takes no password in the address"},
        {"--server=hunter2", "--server wants redis://HOST:PORT"},
        {"--server-password=hunter2", "unknown option --server-password"},
        {"--password=hunter2", "unknown option --password"},
        {"-p=hunter2", "unknown option -p"},
        {"--headless=hunter2", "--headless takes no value"},
        {"--help=hunter2", "--help takes no value"},
    };
    for (const auto& c : cases) {
        Settings s;
        std::string error;
        EXPECT_FALSE(Parse({c.arg}, &s, &error)) << c.arg;
        EXPECT_EQ(c.error, error.substr(0, strlen(c.error))) << c.arg;
        EXPECT_EQ(std::string::npos, error.find("hunter2")) << error;
    }
}

// One line for the error and one saying where the options are, not the
// whole usage.
TEST(Settings, AUsageErrorIsOneLineAndAPointerToHelp) {
    EXPECT_EQ(
        "velkurano: unknown option --fullscreen\n"
        "Try 'build/velkurano --help' for the options and keys.\n",
        UsageErrorText("build/velkurano", "unknown option --fullscreen"));
}

// What was typed reaches the terminal escaped: the error quotes it, and the
// program's name is the caller's to choose.
TEST(Settings, AUsageErrorShowsWhatWasTypedEscaped) {
    const struct {
        const char* program;
        std::initializer_list<const char*> args;
        const char* shown;
    } cases[] = {
        {"velkurano", {"--size", "\x1b]0;x\x07"}, "\"\\x1b]0;x\\x07\""},
        {"velkurano", {"--seed", "4\x1b[2J2"}, "\"4\\x1b[2J2\""},
        {"velkurano",
         {"--\x9b"
          "2J"},
         "unknown option --\\x9b2J"},
        {"velkurano", {"--\xe0\x80\x9b[2J"}, "unknown option --\\xe0\\x80\\x9b[2J"},
        {"/tmp/\x1b[2Jvelkurano", {"--fullscreen"}, "Try '/tmp/\\x1b[2Jvelkurano --help'"},
    };
    for (const auto& c : cases) {
        Settings s;
        std::string error;
        ASSERT_FALSE(Parse(c.args, &s, &error)) << c.shown;
        const std::string text = UsageErrorText(c.program, error);
        EXPECT_NE(std::string::npos, text.find(c.shown)) << text;
        EXPECT_EQ(std::string::npos, text.find_first_of("\x1b\x07\x9b")) << text;
        EXPECT_EQ(std::string::npos, text.find("\xe0\x80")) << text;
    }
}

TEST(Settings, FileThenFlags) {
    const std::string path = WriteFile(
        "# my settings\n"
        "size = 960x640\n"
        "alias = Bo  # trailing comment\n"
        "server-password = from-file\n"
        "cloud-id = 0123456789abcdefABCDEF-_\n"
        "\n"
        "locale=en_GB\n");
    Settings s;
    std::string error;
    ASSERT_EQ(0, LoadSettingsFile(path, &s));
    EXPECT_EQ(960, s.width);
    EXPECT_EQ("Bo", s.alias);
    EXPECT_EQ("en_GB", s.locale);
    EXPECT_EQ("0123456789abcdefABCDEF-_", s.cloudId);
    ASSERT_TRUE(Parse({"--size", "1024x768"}, &s, &error));
    EXPECT_EQ(1024, s.width);
    EXPECT_EQ("from-file", s.serverPassword);
    remove(path.c_str());

    // Bad lines are skipped, never echoed (one may hold the password).
    const std::string broken = WriteFile(
        "size = 960x640\nvolume = 11\nserver-password secret\nsize = 5x5\nalias = Cy\n"
        "cloud-id = secret/../x\n");
    Settings t;
    LogCapture log;
    EXPECT_EQ(4, LoadSettingsFile(broken, &t));
    EXPECT_EQ("", t.cloudId);
    EXPECT_EQ(960, t.width);
    EXPECT_EQ("Cy", t.alias);
    EXPECT_TRUE(log.Contains(":2 skipped"));
    EXPECT_TRUE(log.Contains(":3 skipped"));
    for (const std::string& line : log.lines) {
        EXPECT_EQ(std::string::npos, line.find("secret")) << line;
    }
    remove(broken.c_str());
    EXPECT_EQ(0, LoadSettingsFile("/nonexistent/settings.conf", &t));
}

// Only a regular file of a sane size is read: a FIFO would hang the start
// and a link to an endless device would fill the memory.
TEST(Settings, OnlyARegularFileOfASaneSizeIsRead) {
    char tmpl[] = "/tmp/velkurano-settings-dir-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const std::string fifo = (dir / "fifo.conf").string();
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string zero = (dir / "zero.conf").string();
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string big = (dir / "big.conf").string();
    {
        FILE* f = fopen(big.c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs("alias = Big\n", f);
        for (int i = 0; i < 70000; ++i) {
            fputc('#', f);
        }
        fclose(f);
    }
    const std::string folder = (dir / "folder.conf").string();
    std::filesystem::create_directory(folder);
    struct Case {
        std::string path;
        const char* logged;
    };
    const Case cases[] = {
        {fifo, "is not a regular file"},
        {zero, "is not a regular file"},
        {folder, "is not a regular file"},
        {big, "is larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        Settings s;
        LogCapture log;
        EXPECT_EQ(0, LoadSettingsFile(c.path, &s)) << c.path;
        EXPECT_EQ("", s.alias) << c.path;
        EXPECT_TRUE(log.Contains(c.path + " " + c.logged)) << c.path;
    }
    std::filesystem::remove_all(dir);
}

TEST(Settings, XdgDirectoriesAndHelp) {
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ("/xdg/data/velkurano", DefaultDataDir());
    EXPECT_EQ("/home/p/.config/velkurano/settings.conf", SettingsFilePath());
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome.c_str(), 1);
    const std::string help = UsageText("velkurano");
    // The limits and keys the README gives, the panels' keys and Escape on
    // the pause screen among them.
    for (const char* part :
         {"--size WxH", "--headless", "--data-dir", "--seed N", "Ctrl+Q", "accelerate",
          "settings.conf", "LC_ALL, LC_MESSAGES or LANG", "side is the width",
          "each side 320 to 8192", "seed of the random rounds, 0 to 100000000",
          "on the pause screen, leave it", "Tab move between its buttons", "Return presses",
          "mouse wheel", "Backspace", "redis://[::1]:6379", "(default \"Player\" and"}) {
        EXPECT_NE(std::string::npos, help.find(part)) << part;
    }
}
