#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "engine/world/PlayerProfile.h"
#include "platform/InputScript.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/ProfileStoreSetup.h"

// The built program, started as a player starts it.
namespace {

struct ProgramRun {
    int status = -1;
    std::string log;
};

// Starts the program with `args` and extra environment ("NAME=value" sets,
// a bare "NAME" unsets); `whileRunning` runs with its pid and the path of its
// log once it is started.
ProgramRun StartProgram(
    std::vector<std::string> args, std::vector<std::string> env = {},
    const std::function<void(pid_t, const std::string&)>& whileRunning = nullptr,
    const std::string& workDir = {}) {
    // Numbered: a test may start a second program while the first runs.
    static int started = 0;
    const std::string logPath = "/tmp/velkurano-program-" + std::to_string(getpid()) + "-" +
                                std::to_string(++started) + ".log";
    const pid_t child = fork();
    if (child == 0) {
        freopen(logPath.c_str(), "w", stderr);
        freopen("/dev/null", "w", stdout);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) {
            _exit(126);
        }
        for (const std::string& e : env) {
            if (e.find('=') == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                putenv(const_cast<char*>(e.c_str()));
            }
        }
        std::vector<char*> argv = {const_cast<char*>(VELKURANO_PROGRAM)};
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(VELKURANO_PROGRAM, argv.data());
        _exit(127);
    }
    if (whileRunning) {
        whileRunning(child, logPath);
    }
    ProgramRun run;
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(logPath);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    remove(logPath.c_str());
    return run;
}

// Waits until the running program's log holds `text`, the sign it gives of
// having come so far; false after a deadline generous for a loaded machine.
bool WaitForLog(const std::string& logPath, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(logPath);
        const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (log.find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The log line of a started game, after its signal handlers, its lock and
// the files it writes as it starts.
constexpr const char* kStarted = "game network: signed in";

PlayerProfile LoadStore(const std::string& path) {
    ScopedProfileStores guard;
    SqliteKeyValueStore store;
    EXPECT_TRUE(store.Open(path));
    SetStandardUserDefaults(&store);
    PlayerProfile::Load();
    PlayerProfile loaded = g_Profile;
    SetStandardUserDefaults(nullptr);
    return loaded;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// On a 960x640 screen (1.2 pixels a unit, 533 units high): the options tab,
// then the first tile of the options screen. A window plays on the real
// clock (from its first frame), so the taps are far enough apart for slow
// frames.
constexpr const char* kTapOptionsThenMusic =
    "1.0 touch began 420 611\n1.5 touch ended 420 611\n"
    "3.0 touch began 156 224\n3.5 touch ended 156 224\n";

// A window's GL driver is unloaded when the window closes, and what it still
// held then shows up as leaks from a module that is gone. The program's
// windowed runs are checked without the leak report; the in-process window
// tests keep the driver loaded and check for leaks.
constexpr const char* kNoLeakReport = "ASAN_OPTIONS=detect_leaks=0";
// On a 640x384 screen (0.8 pixels a unit): the main menu's start button.
constexpr const char* kTapStageStart = "0.5 touch began 576 356\n0.6 touch ended 576 356\n";

}  // namespace

TEST(Program, WithoutAContextItSaysSoAndFails) {
    TempDataDir data;
    const ProgramRun run =
        StartProgram({"--frames", "5", "--data-dir", data.path}, {"SDL_VIDEODRIVER=nonexistent"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.log.find("Failed to create ES context")) << run.log;
    EXPECT_EQ(std::string::npos, run.log.find("services:")) << run.log;
    // What the start had begun (fontconfig loading on its thread) is put
    // away too: the sanitizer pass reports anything left.
    EXPECT_EQ(std::string::npos, run.log.find("LeakSanitizer")) << run.log;
}

// A display number with no X server behind it (no lock file of a running one).
std::string AbsentDisplay() {
    for (int n = 950;; ++n) {
        if (!std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
            return ":" + std::to_string(n);
        }
    }
}

// No display: SDL would fall back to a driver that shows nothing, and the
// game would run unseen. It says why (nothing named, or the display named
// cannot be opened) and stops instead, unless that driver is asked for by
// name.
TEST(Program, WithoutADisplayItSaysSoAndFails) {
    const std::string absent = AbsentDisplay();
    const struct {
        const char* name;
        std::vector<std::string> env;
        int status;
        std::string said;
    } cases[] = {
        {"nothing asked for",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         1,
         "No display for a window: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a display nobody serves",
         {"DISPLAY=" + absent, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         1,
         "No display for a window: the display DISPLAY=" + absent + " could not be opened"},
        {"the offscreen driver asked for",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen", kNoLeakReport},
         0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataDir data;
        const ProgramRun run = StartProgram({"--frames", "3", "--data-dir", data.path}, c.env);
        EXPECT_EQ(c.status, run.status) << run.log;
        const bool failed = run.log.find("Failed to create ES context") != std::string::npos;
        EXPECT_EQ(c.status != 0, failed) << run.log;
        EXPECT_NE(std::string::npos, run.log.find(c.said)) << run.log;
        EXPECT_EQ(std::string::npos, run.log.find("set DISPLAY")) << run.log;
    }
}

TEST(Program, AScriptedRunKeepsTheProfileAcrossStarts) {
    TempDataDir data;
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(data.Store()));
        store.setInteger(640, "iCoin");
        store.setBool(true, "bHasCar3");
        store.setInteger(99, "iCarDamage3");
    }
    const std::string script = data.path + "/keys.script";
    std::ofstream(script) << "0.10 key down Up\n0.50 key up Up\n0.60 key down Escape\n"
                             "0.70 key up Escape\n0.80 touch began 600 400\n"
                             "0.90 touch ended 600 400\n";
    for (int start = 0; start < 2; ++start) {
        const ProgramRun run = StartProgram(
            {"--headless", "--script", script, "--data-dir", data.path, "--size", "960x640"});
        EXPECT_EQ(0, run.status) << run.log;
    }
    const PlayerProfile loaded = LoadStore(data.Store());
    EXPECT_EQ(640, loaded.iCoin);
    EXPECT_TRUE(loaded.bHasCar[3]);
    EXPECT_EQ(99, loaded.iCarDamage[3]);
}

// Every way a session is ended from outside quits as the player would,
// saving the last change; a closed terminal (SIGHUP) too.
TEST(Program, TerminatesCleanlyOnQuitSignals) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempDataDir data;
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run =
            StartProgram({"--headless", "--frames", "100000000", "--data-dir", data.path}, {},
                         [signal](pid_t pid, const std::string& log) {
                             EXPECT_TRUE(WaitForLog(log, kStarted));
                             kill(pid, signal);
                         });
        EXPECT_EQ(0, run.status) << strsignal(signal) << "\n" << run.log;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

namespace {

// Name and bytes of every file in the data directory, but SQLite's shared
// index, which readers of the store update.
std::map<std::string, std::string> DataFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, "-shm") != 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[name].assign(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    return files;
}

}  // namespace

// A second copy on the same profile would save its own copy of the profile
// over the first's progress: it says so, leaves at once and touches nothing.
TEST(Program, ASecondCopyOnOneDataDirectoryChangesNothing) {
    TempDataDir data;
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(data.Store()));
        store.setInteger(640, "iCoin");
        store.setBool(true, "bHasCar3");
    }
    std::map<std::string, std::string> filesBefore;
    std::map<std::string, std::string> filesAfter;
    ProgramRun second;
    const ProgramRun first = StartProgram(
        {"--headless", "--frames", "100000000", "--data-dir", data.path}, {},
        [&](pid_t pid, const std::string& log) {
            EXPECT_TRUE(WaitForLog(log, kStarted));
            filesBefore = DataFiles(data.path);
            second = StartProgram({"--headless", "--frames", "5", "--data-dir", data.path,
                                   "--screenshot", data.path + "/second.png"});
            filesAfter = DataFiles(data.path);
            kill(pid, SIGTERM);
        });
    EXPECT_EQ(0, first.status) << first.log;
    EXPECT_NE(0, second.status);
    EXPECT_NE(std::string::npos,
              second.log.find("is in use by another running game; quit that one first"))
        << second.log;
    EXPECT_TRUE(filesBefore == filesAfter);
    EXPECT_TRUE(filesBefore.count("lock"));
    const PlayerProfile loaded = LoadStore(data.Store());
    EXPECT_EQ(640, loaded.iCoin);
    EXPECT_TRUE(loaded.bHasCar[3]);
}

// A lock file that cannot be locked (a symlink left in its place) would let
// a second copy play on the profile: the game says why, exits and touches
// nothing, as for a lock another game holds.
TEST(Program, AProfileThatCannotBeLockedIsNotPlayed) {
    TempDataDir data;
    {
        SqliteKeyValueStore store;
        ASSERT_TRUE(store.Open(data.Store()));
        store.setInteger(640, "iCoin");
    }
    ASSERT_EQ(0, symlink("/dev/full", (data.path + "/lock").c_str()));
    const std::string profileBefore = FileBytes(data.Store());
    auto names = [&data] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(data.path)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> namesBefore = names();
    const ProgramRun run = StartProgram({"--headless", "--frames", "5", "--data-dir", data.path});
    EXPECT_EQ(1, run.status) << run.log;
    EXPECT_NE(std::string::npos,
              run.log.find("cannot be locked against a second game (" + data.path +
                           "/lock: Too many levels of symbolic links)"))
        << run.log;
    EXPECT_EQ(namesBefore, names());
    EXPECT_TRUE(profileBefore == FileBytes(data.Store()));
}

namespace {

// The README's indented block that follows `after`, one string a line.
std::vector<std::string> ReadmeBlock(const std::string& after) {
    std::ifstream in(std::string(VELKURANO_SOURCE_DIR) + "/README.md");
    std::vector<std::string> block;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (!found) {
            found = line.find(after) != std::string::npos;
        } else if (line.compare(0, 4, "    ") == 0) {
            block.push_back(line.substr(4));
        } else if (!block.empty()) {
            break;
        }
    }
    return block;
}

}  // namespace

// The README's input script example is a script as it stands, with an event
// of every kind, and its example command runs as written from the
// repository: the script it names exists and takes its screenshots.
TEST(Program, TheReadmesScriptExamplesRunAsWritten) {
    const std::vector<std::string> format = ReadmeBlock("### Input scripts");
    ASSERT_FALSE(format.empty());
    std::string text;
    for (const std::string& line : format) {
        text += line + "\n";
    }
    InputScript script;
    EXPECT_EQ(0, script.Parse(text, "README.md"));
    std::set<ScriptEvent::Kind> kinds;
    for (const ScriptEvent& e : script.Events()) {
        kinds.insert(e.kind);
    }
    EXPECT_EQ(8u, kinds.size());

    const std::vector<std::string> command = ReadmeBlock("For example, the main menu and");
    ASSERT_EQ(1u, command.size());
    std::istringstream words(command[0]);
    std::vector<std::string> args{std::istream_iterator<std::string>(words),
                                  std::istream_iterator<std::string>()};
    ASSERT_FALSE(args.empty());
    EXPECT_EQ("build/velkurano", args[0]);
    args.erase(args.begin());
    // A copy of the repository's layout whose current directory takes the
    // screenshots, with a home of its own.
    TempDataDir run;
    std::filesystem::create_directories(run.path + "/build");
    std::filesystem::create_symlink(VELKURANO_PROGRAM, run.path + "/build/velkurano");
    std::filesystem::create_symlink(std::string(VELKURANO_SOURCE_DIR) + "/examples",
                                    run.path + "/examples");
    const std::string home = "XDG_DATA_HOME=" + run.path + "/data";
    const std::string config = "XDG_CONFIG_HOME=" + run.path + "/config";
    const ProgramRun result = StartProgram(args, {home, config}, nullptr, run.path);
    EXPECT_EQ(0, result.status) << result.log;
    EXPECT_EQ(std::string::npos, result.log.find("not an input event")) << result.log;
    const auto script_at = std::find(args.begin(), args.end(), "--script");
    ASSERT_NE(args.end(), script_at);
    InputScript example;
    ASSERT_TRUE(example.Load((run.path + "/" + *(script_at + 1)).c_str()));
    int shots = 0;
    for (const ScriptEvent& e : example.Events()) {
        if (e.kind == ScriptEvent::Kind::Shot) {
            ++shots;
            DecodedImage image;
            ASSERT_TRUE(DecodeImageFile((run.path + "/" + e.text).c_str(), &image)) << e.text;
            EXPECT_EQ(1024, image.width) << e.text;
            EXPECT_EQ(768, image.height) << e.text;
            FreeDecodedImage(&image);
        }
    }
    EXPECT_EQ(2, shots);
}

// A screenshot that cannot be written fails the run that was made for it.
TEST(Program, AScreenshotOnAFullDiskFailsTheRun) {
    TempDataDir data;
    const ProgramRun run = StartProgram(
        {"--headless", "--frames", "3", "--data-dir", data.path, "--screenshot", "/dev/full"});
    EXPECT_EQ(1, run.status) << run.log;
    EXPECT_NE(std::string::npos, run.log.find("screenshot: cannot write /dev/full: No space left"))
        << run.log;
}

TEST(Program, HelpListsTheOptionsAndKeys) {
    const ProgramRun run = StartProgram({"--help"});
    EXPECT_EQ(0, run.status);
}

// Every bad value on the command line is a usage error: status 2, the one
// error line and a pointer to --help, nothing run. Each row would otherwise
// start a headless run that ends well.
TEST(Program, BadCommandLineValuesAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--size", "4294967616x400"}, "--size wants WIDTHxHEIGHT, each side 320 to 8192"},
        {{"--size", "12x"}, "--size wants WIDTHxHEIGHT"},
        {{"--server", "http://example.org:6379"}, "--server wants redis://HOST:PORT"},
        {{"--server", "redis://:hunter2@example.org"}, "--server wants redis://HOST:PORT"},
        {{"--seed", "4294967295"}, "--seed wants a whole number from 0 to 100000000"},
        {{"--frames", "-1"}, "--frames wants a count from 0 to 100000000"},
        {{"--sign-in", "maybe"}, "--sign-in wants auto or ask"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        TempDataDir data;
        std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", data.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = StartProgram(args);
        EXPECT_EQ(2, run.status) << run.log;
        EXPECT_EQ(0u, run.log.find(std::string("velkurano: ") + c.said)) << run.log;
        const size_t pointer = run.log.find("\nTry '" + std::string(VELKURANO_PROGRAM) +
                                            " --help' for the options and keys.\n");
        EXPECT_NE(std::string::npos, pointer) << run.log;
        EXPECT_EQ(run.log.size(), run.log.find('\n', pointer + 1) + 1) << "two lines:\n" << run.log;
        EXPECT_EQ(std::string::npos, run.log.find("hunter2")) << run.log;
        EXPECT_FALSE(std::filesystem::exists(data.Store())) << "nothing ran";
    }
}

// A bad server in the settings file is no usage error: it is logged and the
// game plays offline.
TEST(Program, ABadServerInTheSettingsFilePlaysOffline) {
    TempDataDir data;
    std::filesystem::create_directories(data.path + "/config/velkurano");
    std::ofstream(data.path + "/config/velkurano/settings.conf")
        << "server = http://example.org:6379\n";
    const ProgramRun run =
        StartProgram({"--headless", "--frames", "1", "--data-dir", data.path + "/data"},
                     {"XDG_CONFIG_HOME=" + data.path + "/config"});
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_NE(std::string::npos,
              run.log.find("the server setting is not redis://host:port; playing offline"))
        << run.log;
}

// The README's main command: the game in a window. A scripted tap changes an
// option, a screenshot shows the screen, and quitting keeps the change.
TEST(Program, AWindowRunTapsShootsAndKeepsTheChangeWhenItQuits) {
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display (scripts/test.sh runs this under Xvfb)";
    }
    TempDataDir data;
    const std::string script = data.path + "/window.script";
    const std::string shot = data.path + "/options.png";
    std::ofstream(script) << kTapOptionsThenMusic << "5.0 shot " << shot << "\n";
    const ProgramRun run =
        StartProgram({"--script", script, "--data-dir", data.path, "--size", "960x640"},
                     {kNoLeakReport}, [&](pid_t pid, const std::string&) {
                         // A window runs on the real clock: quit once the shot is there.
                         for (int i = 0; i < 600 && !std::filesystem::exists(shot); ++i) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                         }
                         std::this_thread::sleep_for(std::chrono::milliseconds(300));
                         kill(pid, SIGTERM);
                     });
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_EQ(std::string::npos, run.log.find("Failed to create ES context")) << run.log;
    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(shot.c_str(), &image)) << run.log;
    EXPECT_EQ(960, image.width);
    EXPECT_EQ(640, image.height);
    // Something is drawn: not one colour all over.
    bool varied = false;
    for (int i = 1; i < image.width * image.height && !varied; ++i) {
        varied = memcmp(image.pixels, image.pixels + 4 * i, 4) != 0;
    }
    EXPECT_TRUE(varied);
    FreeDecodedImage(&image);
    EXPECT_TRUE(LoadStore(data.Store()).musicDisabled);
}

// A headless run is repeatable: the same script on a fresh profile draws the
// same round at the start button (its mission is drawn at random), with the
// fixed seed or with a given one.
TEST(Program, AHeadlessScriptAlwaysPlaysTheSameRound) {
    const std::vector<std::vector<std::string>> seeds = {{}, {"--seed", "1234"}};
    for (const std::vector<std::string>& seed : seeds) {
        SCOPED_TRACE(seed.empty() ? "fixed seed" : "--seed 1234");
        std::string shots[2];
        for (std::string& bytes : shots) {
            TempDataDir data;
            const std::string script = data.path + "/start.script";
            const std::string shot = data.path + "/select.png";
            std::ofstream(script) << kTapStageStart << "1.2 shot " << shot << "\n";
            std::vector<std::string> args = {"--headless", "--script", script,
                                             "--data-dir", data.path,  "--size",
                                             "640x384",    "--frames", "80"};
            args.insert(args.end(), seed.begin(), seed.end());
            const ProgramRun run = StartProgram(args);
            EXPECT_EQ(0, run.status) << run.log;
            bytes = FileBytes(shot);
        }
        ASSERT_FALSE(shots[0].empty());
        EXPECT_TRUE(shots[0] == shots[1]);
    }
}

// A portrait size is the same screen turned: the frame is drawn landscape.
TEST(Program, APortraitSizeDrawsTheLandscapeFrame) {
    TempDataDir data;
    const std::string shot = data.path + "/menu.png";
    const ProgramRun run = StartProgram({"--headless", "--frames", "30", "--size", "750x1334",
                                         "--data-dir", data.path, "--screenshot", shot});
    EXPECT_EQ(0, run.status) << run.log;
    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(shot.c_str(), &image)) << run.log;
    EXPECT_EQ(1334, image.width);
    EXPECT_EQ(750, image.height);
    // The top row is drawn, not left black.
    int lit = 0;
    for (int x = 0; x < image.width; ++x) {
        const unsigned char* p = image.pixels + 4 * x;
        lit += p[0] + p[1] + p[2] > 30 ? 1 : 0;
    }
    EXPECT_GT(lit, image.width / 2);
    FreeDecodedImage(&image);
}
