#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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
#include "platform/TerminalText.h"
#include "storage/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/ProfileStoreSetup.h"

// The built program, started as a player starts it.
namespace {

struct ProgramRun {
    int status = -1;
    std::string log;
};

using std::chrono::steady_clock;

// Long enough for a start on a machine busy with other builds: a wait for a
// sign the program gives ends as soon as the sign is there.
constexpr std::chrono::seconds kSignDeadline(180);

// Polls for `sign` until the deadline; false when it never came.
bool WaitFor(const std::function<bool()>& sign) {
    const auto end = steady_clock::now() + kSignDeadline;
    while (!sign()) {
        if (steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// True once the program has ended; StartProgram still collects it.
bool Ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits for `sign` while the program runs; false when it ended or the
// deadline passed without it.
bool WaitForSign(pid_t pid, const std::function<bool()>& sign) {
    WaitFor([&] { return sign() || Ended(pid); });
    return sign();
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the program's log at `path` holds `line`.
bool WaitForLogLine(pid_t pid, const std::string& path, const char* line) {
    return WaitForSign(pid, [&] { return FileBytes(path).find(line) != std::string::npos; });
}

// The game's log line once it has started and signed in by itself.
constexpr const char* kStartedLine = "game network: signed in";

// Starts `program` with `args` and extra environment ("NAME=value" sets, a
// bare "NAME" unsets); `whileRunning` runs with its pid and the path of its
// log once it is started. A program still running long after that is killed
// and its status tells so.
ProgramRun StartProgramAt(
    const std::string& program, std::vector<std::string> args, std::vector<std::string> env = {},
    const std::function<void(pid_t, const std::string&)>& whileRunning = nullptr,
    const std::string& workDir = {}, const std::vector<int>& ignoredSignals = {}) {
    // Numbered: a test may start a second program while the first runs.
    static int started = 0;
    const std::string logPath = "/tmp/velkurano-program-" + std::to_string(getpid()) + "-" +
                                std::to_string(++started) + ".log";
    const pid_t child = fork();
    if (child == 0) {
        freopen(logPath.c_str(), "w", stderr);
        freopen("/dev/null", "w", stdout);
        // The quit signals as a shell leaves them, whatever this test was
        // started with: ignored ones stay ignored across the exec.
        for (const int quit : {SIGTERM, SIGINT, SIGHUP}) {
            const bool ignored = std::find(ignoredSignals.begin(), ignoredSignals.end(), quit) !=
                                 ignoredSignals.end();
            signal(quit, ignored ? SIG_IGN : SIG_DFL);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
        // No session bus unless a case names one: without one, libdbus
        // (through SDL, whenever a display is named) forks a launcher, and a
        // child forked from the sanitizers' threaded runtime can hang on its
        // allocator's lock before it ever runs the launcher.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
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
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (whileRunning) {
        whileRunning(child, logPath);
    }
    ProgramRun run;
    int status = 0;
    if (!WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.log = FileBytes(logPath);
    remove(logPath.c_str());
    return run;
}

ProgramRun StartProgram(
    std::vector<std::string> args, std::vector<std::string> env = {},
    const std::function<void(pid_t, const std::string&)>& whileRunning = nullptr,
    const std::string& workDir = {}, const std::vector<int>& ignoredSignals = {}) {
    return StartProgramAt(VELKURANO_PROGRAM, std::move(args), std::move(env), whileRunning, workDir,
                          ignoredSignals);
}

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

namespace {

// Every entry under `dir`, with the bytes of each file (SQLite's shared
// index aside, which readers of the store update); empty when it is gone.
std::map<std::string, std::string> TreeOf(const std::string& dir) {
    std::map<std::string, std::string> tree;
    std::error_code code;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, code)) {
        const std::string name = entry.path().string().substr(dir.size());
        if (name.size() < 4 || name.compare(name.size() - 4, 4, "-shm") != 0) {
            tree[name] = entry.is_regular_file() ? FileBytes(entry.path().string()) : "/";
        }
    }
    return tree;
}

}  // namespace

// A start that fails before the game runs leaves the data directory as it
// found it: made by the start, it is gone again with the parents made for
// it; there before, its files are all there and nothing is added. A
// damaged profile the start moved aside is put back.
TEST(Program, AStartThatFailsLeavesTheDataDirectoryAsItFoundIt) {
    const std::vector<std::string> noContext = {"SDL_VIDEODRIVER=nonexistent"};
    const struct {
        const char* what;
        // Made under the test's directory before the start; "" for none.
        const char* profile;
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool dataDirGiven;
    } cases[] = {
        {"a new directory, no context", "", {}, noContext, true},
        {"a new default directory, no context", "", {}, noContext, false},
        {"a kept profile, no context", "kept", {}, noContext, true},
        {"a damaged profile, no context", "damaged", {}, noContext, true},
        {"a new directory, an unreadable script",
         "",
         {"--script", "/nonexistent.script"},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataDir root;
        const std::string dataDir =
            c.dataDirGiven ? root.path + "/new/velkurano" : root.path + "/share/velkurano";
        if (std::string(c.profile) == "kept") {
            std::filesystem::create_directories(dataDir);
            SqliteKeyValueStore store;
            ASSERT_TRUE(store.Open(dataDir + "/defaults.sqlite3"));
            store.setInteger(640, "iCoin");
            std::ofstream(dataDir + "/notes.txt") << "mine\n";
        } else if (std::string(c.profile) == "damaged") {
            std::filesystem::create_directories(dataDir);
            std::ofstream(dataDir + "/defaults.sqlite3") << "not a database at all";
        }
        const std::map<std::string, std::string> before = TreeOf(root.path);
        std::vector<std::string> args = {"--frames", "3"};
        if (c.dataDirGiven) {
            args.insert(args.end(), {"--data-dir", dataDir});
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = c.env;
        env.push_back("XDG_DATA_HOME=" + root.path + "/share");
        env.push_back("XDG_CONFIG_HOME=" + root.path + "/config");
        const ProgramRun run = StartProgram(args, env);
        EXPECT_EQ(1, run.status) << run.log;
        EXPECT_TRUE(before == TreeOf(root.path)) << run.log;
    }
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

// Paths and names from outside reach the terminal escaped in log lines too:
// an escape sequence in a directory's name cannot act on the terminal.
TEST(Program, OutsideTextInTheLogIsEscaped) {
    TempDataDir data;
    const std::string odd = data.path + "/\x1b]0;owned\x07\xe0\x80\x9b[2J";
    const std::string shown = data.path + "/\\x1b]0;owned\\x07\\xe0\\x80\\x9b[2J";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string said;
    } cases[] = {
        {"a bundle directory", {}, {"VELKURANO_BUNDLE=" + odd}, shown},
        {"a script", {"--script", odd + ".script"}, {}, "Input script " + shown + ".script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir",
                                         data.path + "/profile"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = StartProgram(args, c.env);
        EXPECT_EQ(1, run.status) << run.log;
        EXPECT_NE(std::string::npos, run.log.find(c.said)) << run.log;
        EXPECT_EQ(std::string::npos, run.log.find_first_of("\x1b\x07")) << run.log;
        EXPECT_EQ(std::string::npos, run.log.find("\xe0\x80")) << run.log;
    }
}

namespace {

// A bundle of links to the built bundle's files, all but those left out;
// removed afterwards.
struct BundleWithout {
    std::string dir;
    explicit BundleWithout(const std::vector<std::string>& leftOut) {
        char tmpl[] = "/tmp/velkurano-bundle-XXXXXX";
        dir = mkdtemp(tmpl);
        for (const auto& entry : std::filesystem::directory_iterator(VELKURANO_BUNDLE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) {
                std::filesystem::create_symlink(entry.path(), dir + "/" + name);
            }
        }
    }
    ~BundleWithout() { std::filesystem::remove_all(dir); }
    BundleWithout(const BundleWithout&) = delete;
    BundleWithout& operator=(const BundleWithout&) = delete;
};

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

// Without its string table or atlases the game could show no screen: it says
// where it looked and how to build the bundle, and stops before it touches
// the profile. A table without the first screens' keys, or an atlas that does
// not decode, is as good as missing.
TEST(Program, WithoutItsBundleItSaysWhereItLookedAndFails) {
    std::ifstream atlas(std::string(VELKURANO_BUNDLE_DIR) + "/world.png", std::ios::binary);
    const std::string whole(std::istreambuf_iterator<char>(atlas), {});
    const std::string cutShort = whole.substr(0, 4096);
    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x10;
    const struct {
        const char* name;
        std::vector<std::string> leftOut;
        bool noDirectory;
        const char* says;
        std::string replacement = "";  // written in place of each left-out file
        bool replaced = false;
    } cases[] = {
        {"no bundle", {}, true, "there is no game bundle in "},
        {"no string table", {"en.strings"}, false, "has no en.strings"},
        {"no atlases", {"menu.png", "world.png"}, false, "has no menu.png, world.png"},
        {"an empty string table", {"en.strings"}, false, "has no en.strings", "", true},
        {"a string table without the main menu's keys",
         {"en.strings"},
         false,
         "has no en.strings",
         "\"Ok\" = \"OK\";\n\"Engine\" = \"Engine\";\n",
         true},
        {"an atlas that is no image", {"ui.png"}, false, "has no ui.png", "not a picture\n", true},
        {"an atlas cut short", {"world.png"}, false, "has no world.png", cutShort, true},
        {"an atlas with a damaged byte", {"world.png"}, false, "has no world.png", damaged, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BundleWithout bundle(c.leftOut);
        if (c.replaced) {
            for (const std::string& file : c.leftOut) {
                std::ofstream(bundle.dir + "/" + file, std::ios::binary) << c.replacement;
            }
        }
        const std::string dir = c.noDirectory ? bundle.dir + "/none" : bundle.dir;
        TempDataDir data;
        const std::string profile = data.path + "/profile";
        const ProgramRun run = StartProgram({"--headless", "--frames", "3", "--data-dir", profile},
                                            {"VELKURANO_BUNDLE=" + dir});
        EXPECT_EQ(1, run.status) << run.log;
        EXPECT_NE(std::string::npos, run.log.find(c.says + (c.noDirectory ? dir : ""))) << run.log;
        EXPECT_NE(std::string::npos, run.log.find(dir)) << run.log;
        EXPECT_NE(std::string::npos, run.log.find("--target bundle")) << run.log;
        // Nothing else was loaded, nothing of the profile made.
        EXPECT_EQ(std::string::npos, run.log.find("load fail")) << run.log;
        EXPECT_FALSE(std::filesystem::exists(profile));
    }
}

// By default the bundle is looked for next to the program, where its build
// makes it: the message names that build.
TEST(Program, WithoutABundleNextToItItNamesTheBuildThatMakesIt) {
    TempDataDir build;
    const std::string program = build.path + "/velkurano";
    std::filesystem::copy_file(VELKURANO_PROGRAM, program);
    std::ofstream(build.path + "/CMakeCache.txt") << "# a build directory\n";
    const ProgramRun run = StartProgramAt(
        program, {"--headless", "--frames", "3", "--data-dir", build.path + "/profile"},
        {"VELKURANO_BUNDLE"});
    EXPECT_EQ(1, run.status) << run.log;
    EXPECT_NE(std::string::npos,
              run.log.find("there is no game bundle in " + build.path + "/bundle"))
        << run.log;
    EXPECT_NE(std::string::npos, run.log.find("cmake --build " + build.path + " --target bundle"))
        << run.log;
}

// A file missing from an otherwise whole bundle names itself, once, and the
// game plays on without it.
TEST(Program, AFileMissingFromTheBundleNamesItselfOnce) {
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"car05.xbm", "me_CXBM::load fail. car05.xbm"},
        {"tire.png", "Image tire.png is not in the bundle"},
        {"horn.wav", "sound: horn.wav is not in the bundle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BundleWithout bundle({c.file});
        TempDataDir data;
        const ProgramRun run =
            StartProgram({"--headless", "--frames", "3", "--data-dir", data.path},
                         {"VELKURANO_BUNDLE=" + bundle.dir});
        EXPECT_EQ(0, run.status) << run.log;
        EXPECT_NE(std::string::npos, run.log.find(c.line)) << run.log;
        EXPECT_EQ(1, Occurrences(run.log, c.file)) << run.log;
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
// saving the last change; a closed terminal (SIGHUP) too, and a Ctrl+C while
// the game is still starting (its data directory taken, its window not yet
// drawn).
TEST(Program, TerminatesCleanlyOnQuitSignals) {
    for (const bool startingUp : {true, false}) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(signal)) +
                         (startingUp ? " while starting" : " while running"));
            TempDataDir data;
            const std::string lock = data.path + "/lock";
            bool sawSign = false;
            const ProgramRun run = StartProgram(
                {"--headless", "--frames", "100000000", "--data-dir", data.path}, {},
                [&](pid_t pid, const std::string& log) {
                    sawSign = startingUp
                                  ? WaitForSign(pid, [&] { return std::filesystem::exists(lock); })
                                  : WaitForLogLine(pid, log, kStartedLine);
                    kill(pid, signal);
                });
            EXPECT_TRUE(sawSign);
            EXPECT_EQ(0, run.status) << run.log;
            // The new profile was saved on the way out.
            EXPECT_TRUE(std::filesystem::exists(data.Store())) << run.log;
        }
    }
}

namespace {

// The signal mask of one "Sig..:" line of /proc/PID/status ("SigIgn",
// "SigCgt").
unsigned long long SignalMask(pid_t pid, const std::string& field) {
    std::istringstream status(FileBytes("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
        }
    }
    return 0;
}

}  // namespace

// Started by nohup in the background of a script (SIGHUP and SIGINT
// ignored), the game keeps them ignored, so the terminal closing does not
// end it; SIGTERM still quits it as the player would.
TEST(Program, ASignalIgnoredAtTheStartStaysIgnored) {
    TempDataDir data;
    unsigned long long ignored = 0;
    unsigned long long caught = 0;
    bool started = false;
    const ProgramRun run =
        StartProgram({"--headless", "--frames", "100000000", "--data-dir", data.path}, {},
                     [&](pid_t pid, const std::string& log) {
                         started = WaitForLogLine(pid, log, kStartedLine);
                         ignored = SignalMask(pid, "SigIgn");
                         caught = SignalMask(pid, "SigCgt");
                         kill(pid, SIGHUP);
                         kill(pid, SIGINT);
                         kill(pid, SIGTERM);
                     },
                     {}, {SIGHUP, SIGINT});
    ASSERT_TRUE(started) << run.log;
    auto bit = [](int signal) { return 1ull << (signal - 1); };
    EXPECT_TRUE(ignored & bit(SIGHUP)) << std::hex << ignored;
    EXPECT_TRUE(ignored & bit(SIGINT)) << std::hex << ignored;
    EXPECT_FALSE(caught & (bit(SIGHUP) | bit(SIGINT))) << std::hex << caught;
    EXPECT_TRUE(caught & bit(SIGTERM)) << std::hex << caught;
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_TRUE(std::filesystem::exists(data.Store())) << run.log;
}

namespace {

// Progress saved before a run, to be found intact after it.
constexpr int kSavedCoins = 640;

void SaveProgress(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    SqliteKeyValueStore store;
    ASSERT_TRUE(store.Open(dataDir + "/defaults.sqlite3"));
    store.setInteger(kSavedCoins, "iCoin");
}

// What is put in the place of a file from outside the bundle.
enum class Misplaced { LinkToZero, Fifo, Directory, OverItsCap };

const char* NameOf(Misplaced kind) {
    switch (kind) {
        case Misplaced::LinkToZero:
            return "a link to /dev/zero";
        case Misplaced::Fifo:
            return "a FIFO";
        case Misplaced::Directory:
            return "a directory";
        default:
            return "one byte over its cap";
    }
}

// Over its cap: a sparse file, as a huge one would be, costing no disk.
void PutInPlace(Misplaced kind, const std::string& path, size_t cap) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (kind) {
        case Misplaced::LinkToZero:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Misplaced::Fifo:
            ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
            break;
        case Misplaced::Directory:
            std::filesystem::create_directory(path);
            break;
        case Misplaced::OverItsCap:
            std::ofstream(path).put('\n');
            std::filesystem::resize_file(path, cap + 1);
            break;
    }
}

// The log's words for it after its path.
std::string ProblemOf(Misplaced kind, size_t cap) {
    switch (kind) {
        case Misplaced::LinkToZero:
            return "is not a regular file (a character device)";
        case Misplaced::Fifo:
            return "is not a regular file (a FIFO)";
        case Misplaced::Directory:
            return "is not a regular file (a directory)";
        default:
            return "is larger than " + std::to_string(cap) + " bytes";
    }
}

// It is left as it was put there.
bool StillInPlace(Misplaced kind, const std::string& path, size_t cap) {
    std::error_code code;
    switch (kind) {
        case Misplaced::LinkToZero:
            return std::filesystem::read_symlink(path, code) == "/dev/zero";
        case Misplaced::Fifo:
            return std::filesystem::is_fifo(std::filesystem::symlink_status(path, code));
        case Misplaced::Directory:
            return std::filesystem::is_directory(std::filesystem::symlink_status(path, code));
        default:
            return std::filesystem::file_size(path, code) == cap + 1;
    }
}

// A file the game reads from its data or config directory or the command
// line: where it lies under a run's root, what the run needs to read it,
// the cap on its size, the start of its log lines and the run's status.
struct OutsideFileRow {
    const char* name;
    const char* path;
    // "@" stands for the file's path.
    std::vector<std::string> args;
    size_t cap;
    const char* area;
    int status;
};

const OutsideFileRow kPlayerId = {"player-id", "data/player-id", {}, 4096, "game network: ", 0};
// Read only with a server; none answers on this port.
const OutsideFileRow kCloudId = {"cloud-id", "data/cloud-id", {"--server", "redis://127.0.0.1:1"},
                                 4096,       "profile: ",     0};
const OutsideFileRow kReports = {
    "game-network.txt", "data/game-network.txt", {}, 1 << 20, "game network: ", 0};
const OutsideFileRow kSettings = {
    "settings.conf", "config/velkurano/settings.conf", {}, 64 << 10, "settings: ", 0};
// The player asked for it: the run does not start without it.
const OutsideFileRow kScript = {"--script", "run.script",    {"--script", "@"},
                                1 << 20,    "Input script ", 1};
// Read by the font library, on a thread of its own.
const OutsideFileRow kFontconfig = {
    "fontconfig's fonts.conf", "config/fontconfig/fonts.conf", {}, 1 << 20, "text: ", 0};

// A headless run of one frame on `root`'s data and config directories, with
// `row`'s file at `path`.
ProgramRun RunWith(const std::string& root, const OutsideFileRow& row, const std::string& path) {
    std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", root + "/data"};
    for (const std::string& arg : row.args) {
        args.push_back(arg == "@" ? path : arg);
    }
    return StartProgram(
        args, {"XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/share"});
}

}  // namespace

// A file from outside the bundle put in the way of a start (a link to an
// endless device, a FIFO nobody writes, a directory, a file far larger than
// any the game writes) neither holds the start nor fills the memory: one
// log line names it and says what the game does, and it is left as it is.
// The game starts without it, but for a script the player asked for; the
// saved profile keeps its progress. (The settings file's own test has these
// rows.)
TEST(Program, AnOutsideFileInTheWayOfTheStartIsNamedAndLeftAsItIs) {
    for (const OutsideFileRow& row : {kPlayerId, kCloudId, kReports, kScript, kFontconfig}) {
        for (const Misplaced kind : {Misplaced::LinkToZero, Misplaced::Fifo, Misplaced::Directory,
                                     Misplaced::OverItsCap}) {
            SCOPED_TRACE(std::string(row.name) + " is " + NameOf(kind));
            TempDataDir root;
            SaveProgress(root.path + "/data");
            const std::string path = root.path + "/" + row.path;
            // fontconfig reads a directory in its file's place as one of
            // configuration files: one of those is in the way.
            const bool filesInside =
                kind == Misplaced::Directory && std::string(row.name) == kFontconfig.name;
            const std::string named = filesInside ? path + "/10-mine.conf" : path;
            const Misplaced namedKind = filesInside ? Misplaced::Fifo : kind;
            if (filesInside) {
                std::filesystem::create_directories(path);
            }
            PutInPlace(namedKind, named, row.cap);
            const ProgramRun run = RunWith(root.path, row, path);
            EXPECT_EQ(row.status, run.status) << run.log;
            EXPECT_NE(std::string::npos,
                      run.log.find(row.area + named + " " + ProblemOf(namedKind, row.cap)))
                << run.log;
            EXPECT_TRUE(StillInPlace(namedKind, named, row.cap));
            EXPECT_EQ(kSavedCoins, LoadStore(root.path + "/data/defaults.sqlite3").iCoin);
        }
    }
}

// A file full of bad lines costs a few log lines however long it is: the
// first few, then how many more. A file of exactly its cap is read.
TEST(Program, AFileFullOfBadLinesCostsAFewLogLines) {
    for (const OutsideFileRow& row : {kSettings, kReports, kScript}) {
        SCOPED_TRACE(row.name);
        TempDataDir root;
        SaveProgress(root.path + "/data");
        const std::string path = root.path + "/" + row.path;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // "x" is no setting, report or input event.
        std::string junk;
        for (size_t i = 0; i < row.cap / 2; ++i) {
            junk += "x\n";
        }
        std::ofstream(path) << junk;
        const ProgramRun run = RunWith(root.path, row, path);
        const std::string logStart = run.log.substr(0, 2000);
        EXPECT_EQ(0, run.status) << logStart;
        EXPECT_LE(Occurrences(run.log, path), 6) << logStart;
        EXPECT_NE(std::string::npos, run.log.find(path + ": " + std::to_string(row.cap / 2 - 5) +
                                                  " more bad lines skipped"))
            << logStart;
        EXPECT_EQ(kSavedCoins, LoadStore(root.path + "/data/defaults.sqlite3").iCoin);
    }
}

// A library may still hold the program in a read: fontconfig reading a FIFO
// that its configuration names. A quit signal ends the program all the
// same, and the saved progress is kept.
TEST(Program, AQuitSignalEndsAProgramHeldInALibrarysRead) {
    TempDataDir root;
    const std::string data = root.path + "/data";
    SaveProgress(data);
    const std::string held = root.path + "/held.conf";
    ASSERT_EQ(0, mkfifo(held.c_str(), 0600));
    const std::string config = root.path + "/fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><include>" << held
                          << "</include></fontconfig>\n";
    int writer = -1;
    const ProgramRun run =
        StartProgram({"--headless", "--frames", "100000000", "--data-dir", data},
                     {"FONTCONFIG_FILE=" + config, "XDG_CONFIG_HOME=" + root.path + "/config"},
                     [&](pid_t pid, const std::string&) {
                         // A FIFO takes a writer that does not wait once it has a
                         // reader: the library is reading it. The writer stays, so that
                         // the read waits for bytes that never come.
                         WaitForSign(pid, [&] {
                             if (writer < 0) {
                                 writer = open(held.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                             }
                             return writer >= 0;
                         });
                         kill(pid, SIGTERM);
                     });
    if (writer >= 0) {
        close(writer);
    }
    EXPECT_GE(writer, 0) << run.log;
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_EQ(kSavedCoins, LoadStore(data + "/defaults.sqlite3").iCoin);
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
    bool started = false;
    const ProgramRun first = StartProgram(
        {"--headless", "--frames", "100000000", "--data-dir", data.path}, {},
        [&](pid_t pid, const std::string& log) {
            // Once the first copy has written everything of its start.
            started = WaitForLogLine(pid, log, kStartedLine);
            filesBefore = DataFiles(data.path);
            second = StartProgram({"--headless", "--frames", "5", "--data-dir", data.path,
                                   "--screenshot", data.path + "/second.png"});
            filesAfter = DataFiles(data.path);
            kill(pid, SIGTERM);
        });
    EXPECT_TRUE(started) << first.log;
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

// A screenshot that cannot be written fails the run that was made for it,
// whether --screenshot or the script's `shot` asked for it.
TEST(Program, AScreenshotOnAFullDiskFailsTheRun) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "the script's shot" : "--screenshot");
        TempDataDir data;
        const std::string script = data.path + "/shot.script";
        std::ofstream(script) << "0.02 shot /dev/full\n";
        std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", data.path};
        const std::vector<std::string> shot =
            scripted ? std::vector<std::string>{"--script", script}
                     : std::vector<std::string>{"--screenshot", "/dev/full"};
        args.insert(args.end(), shot.begin(), shot.end());
        const ProgramRun run = StartProgram(args);
        EXPECT_EQ(1, run.status) << run.log;
        EXPECT_NE(std::string::npos,
                  run.log.find("screenshot: cannot write /dev/full: No space left"))
            << run.log;
    }
}

// A screenshot into a FIFO that no program reads would hold the run at its
// end, deaf to a quit signal: it fails at once and fails the run, whether
// --screenshot or the script's `shot` asked for it.
TEST(Program, AScreenshotIntoAFifoNobodyReadsFailsTheRun) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "the script's shot" : "--screenshot");
        TempDataDir data;
        const std::string fifo = data.path + "/shot.png";
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        const std::string script = data.path + "/shot.script";
        std::ofstream(script) << "0.02 shot " << fifo << "\n";
        std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", data.path};
        const std::vector<std::string> shot = scripted
                                                  ? std::vector<std::string>{"--script", script}
                                                  : std::vector<std::string>{"--screenshot", fifo};
        args.insert(args.end(), shot.begin(), shot.end());
        const ProgramRun run = StartProgram(args);
        EXPECT_EQ(1, run.status) << run.log;
        EXPECT_NE(std::string::npos, run.log.find("screenshot: cannot write " + fifo +
                                                  ": a FIFO that no program reads"))
            << run.log;
    }
}

TEST(Program, HelpListsTheOptionsAndKeys) {
    const ProgramRun run = StartProgram({"--help"});
    EXPECT_EQ(0, run.status);
}

// Every bad value on the command line is a usage error: status 2, the one
// error line and a pointer to --help, nothing run. Each row would otherwise
// start a headless run that ends well.
TEST(Program, BadCommandLineValuesAreUsageErrors) {
    constexpr const char* kNoPassword =
        "--server takes no password in the address: put it in server-password in the settings "
        "file or in VELKURANO_REDIS_PASSWORD\n";
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--size", "4294967616x400"}, "--size wants WIDTHxHEIGHT, each side 320 to 8192"},
        {{"--size", "12x"}, "--size wants WIDTHxHEIGHT"},
        {{"--server", "http://example.org:6379"}, "--server wants redis://HOST:PORT"},
        {{"--server", "redis://:hunter2@example.org"}, kNoPassword},
        {{"--seed", "4294967295"}, "--seed wants a whole number from 0 to 100000000"},
        {{"--frames", "-1"}, "--frames wants a count from 0 to 100000000"},
        {{"--sign-in", "maybe"}, "--sign-in wants auto or ask"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"--server=redis://:hunter2@example.org"}, kNoPassword},
        {{"--token=hunter2"}, "unknown option --token\n"},
        // After "--", the end of the options, the game takes nothing.
        {{"--", "extra"}, "unexpected argument \"extra\"\n"},
        {{"--", "--server=redis://:hunter2@example.org"}, "unexpected argument \"--server\"\n"},
        // An empty value is no value, in either form.
        {{"--screenshot="}, "--screenshot needs a value, not an empty one\n"},
        {{"--script="}, "--script needs a value, not an empty one\n"},
        {{"--data-dir="}, "--data-dir needs a value, not an empty one\n"},
        {{"--locale="}, "--locale needs a value, not an empty one\n"},
        {{"--server="}, "--server needs a value, not an empty one\n"},
        {{"--alias="}, "--alias needs a value, not an empty one\n"},
        {{"--size="}, "--size needs a value, not an empty one\n"},
        {{"--size", ""}, "--size needs a value, not an empty one\n"},
        {{"--screenshot", ""}, "--screenshot needs a value, not an empty one\n"},
        // What was typed reaches the terminal escaped.
        {{"--size", "\x1b]0;x\x07"},
         "--size wants WIDTHxHEIGHT, each side 320 to 8192, not "
         "\"\\x1b]0;x\\x07\""},
        {{"--seed", "4\x1b[2J2"},
         "--seed wants a whole number from 0 to 100000000, not "
         "\"4\\x1b[2J2\""},
        {{"--\x1b[2Jx"}, "unknown option --\\x1b[2Jx\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TerminalText(c.args.front() + " " + c.args.back()));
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
        EXPECT_EQ(std::string::npos, run.log.find_first_of("\x1b\x07")) << run.log;
        EXPECT_FALSE(std::filesystem::exists(data.Store())) << "nothing ran";
    }
}

// "--" ends the options: a command line that ends in it runs as without it.
TEST(Program, TwoDashesEndTheOptions) {
    TempDataDir data;
    const ProgramRun run =
        StartProgram({"--headless", "--frames", "1", "--data-dir", data.path, "--"});
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_TRUE(std::filesystem::exists(data.Store())) << run.log;
}

// A bad server in the settings file is no usage error: it is logged and the
// game plays offline. A password in it is never repeated, and the log says
// where it goes.
TEST(Program, ABadServerInTheSettingsFilePlaysOffline) {
    const struct {
        const char* server;
        const char* logged;
    } cases[] = {
        {"http://example.org:6379", "the server setting is not redis://host:port; playing offline"},
        {"redis://:hunter2@example.org:6379",
         "the server setting takes no password in the address (put it in server-password in the "
         "settings file or in VELKURANO_REDIS_PASSWORD); playing offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        TempDataDir data;
        std::filesystem::create_directories(data.path + "/config/velkurano");
        std::ofstream(data.path + "/config/velkurano/settings.conf")
            << "server = " << c.server << "\n";
        const ProgramRun run =
            StartProgram({"--headless", "--frames", "1", "--data-dir", data.path + "/data"},
                         {"XDG_CONFIG_HOME=" + data.path + "/config"});
        EXPECT_EQ(0, run.status) << run.log;
        EXPECT_NE(std::string::npos, run.log.find(c.logged)) << run.log;
        EXPECT_EQ(std::string::npos, run.log.find("hunter2")) << run.log;
    }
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
                         // A window runs on the real clock: quit once the shot is
                         // there (the frame that writes it ends before the quit).
                         WaitForSign(pid, [&] { return std::filesystem::exists(shot); });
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

namespace {

// An X server of its own on a virtual screen of `size` ("1024x600x24"),
// without a window manager, for one test; stopped when it goes.
struct VirtualScreen {
    pid_t pid = -1;
    std::string display;

    explicit VirtualScreen(const char* size) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size, "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Its display number, once it takes connections; nothing if it failed.
        char number[16] = {};
        size_t got = 0;
        ssize_t n = 0;
        while (got < sizeof number - 1 && (n = read(ready[0], number + got, 1)) == 1 &&
               number[got] != '\n') {
            ++got;
        }
        close(ready[0]);
        if (got > 0 && number[got] == '\n') {
            number[got] = '\0';
            display = std::string(":") + number;
        }
    }
    ~VirtualScreen() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
};

}  // namespace

// On a screen too small for the default window (a 1024x600 netbook) the
// window shrinks to the largest of its shape that fits, and the game draws
// at that size; a size given with --size is kept as given.
TEST(Program, TheDefaultWindowFitsASmallScreen) {
    VirtualScreen screen("1024x600x24");
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    const struct {
        const char* what;
        std::vector<std::string> size;
        int width, height;
        bool fitted;
    } cases[] = {
        {"the default size", {}, 1024, 575, true},
        {"--size 1334x750", {"--size", "1334x750"}, 1334, 750, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataDir data;
        const std::string shot = data.path + "/menu.png";
        std::vector<std::string> args = {"--frames",     "5", "--data-dir", data.path,
                                         "--screenshot", shot};
        args.insert(args.end(), c.size.begin(), c.size.end());
        const ProgramRun run = StartProgram(args, {"DISPLAY=" + screen.display, "WAYLAND_DISPLAY",
                                                   "SDL_VIDEODRIVER", kNoLeakReport});
        EXPECT_EQ(0, run.status) << run.log;
        const bool fitted =
            run.log.find(
                "window: 1334x750 does not fit the screen's usable 1024x600 with its frame; "
                "opening it at 1024x575") != std::string::npos;
        EXPECT_EQ(c.fitted, fitted) << run.log;
        DecodedImage image;
        ASSERT_TRUE(DecodeImageFile(shot.c_str(), &image)) << run.log;
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        FreeDecodedImage(&image);
    }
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
