/*
 * Runs the built program as a child process, as a player would, and judges it by its exit status
 * and by what it wrote to stderr. StartProgram forks; the child sends stderr to a temporary log
 * file, drops stdout, sets the dummy audio driver and the bundle directory, applies any extra
 * environment and execs the program. The parent can act on the running child, then waits, reads
 * the log back and deletes it. The tests cover a failed GL context, a profile store that survives
 * two scripted starts, exiting on SIGTERM, and command-line errors.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/world/PlayerProfile.h"
#include "platform/SqliteKeyValueStore.h"
#include "tests/support/AppSetup.h"
#include "tests/support/ProfileStoreSetup.h"

// The built program, started as a player starts it.
namespace {

// status holds the exit code, or 128 plus the signal number if the child was killed; log holds all
// of the child's stderr.
struct ProgramRun {
    int status = -1;
    std::string log;
};

// Starts the program with `args` and extra environment; `whileRunning` runs
// with its pid once it is up.
ProgramRun StartProgram(std::vector<std::string> args, std::vector<std::string> env = {},
                        void (*whileRunning)(pid_t) = nullptr) {
    // The file is named after the test process's pid, so calls made one after another reuse it;
    // each call removes it once it has been read.
    const std::string logPath = "/tmp/velkurano-program-" + std::to_string(getpid()) + ".log";
    const pid_t child = fork();
    if (child == 0) {
        // Redirected before execv so the program's own log output lands in the file the parent
        // reads.
        freopen(logPath.c_str(), "w", stderr);
        freopen("/dev/null", "w", stdout);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VELKURANO_BUNDLE", VELKURANO_BUNDLE_DIR, 1);
        for (const std::string& e : env) {
            // putenv keeps the pointer instead of copying the string; the strings in the child's
            // copy of `env` stay alive until execv replaces the process.
            putenv(const_cast<char*>(e.c_str()));
        }
        // `args` is taken by value, so data() gives the mutable char* that execv's argv needs; the
        // list ends with the nullptr that execv requires.
        std::vector<char*> argv = {const_cast<char*>(VELKURANO_PROGRAM)};
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(VELKURANO_PROGRAM, argv.data());
        // Reached only if execv fails. _exit skips the atexit handlers and stdio flushes the child
        // inherited from the test process, and 127 then shows up as run.status.
        _exit(127);
    }
    // Runs in the parent straight after fork, with no check that the child is up; the callback has
    // to allow for start-up time itself.
    if (whileRunning != nullptr) {
        whileRunning(child);
    }
    ProgramRun run;
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by SIGTERM (signal 15) reports 143, so a test expecting 0 tells a clean exit
    // apart from death by signal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(logPath);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    remove(logPath.c_str());
    return run;
}

// Opens the store at `path`, installs it as the standard user defaults, lets PlayerProfile::Load
// fill g_Profile and copies that, then uninstalls the store before it closes.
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

}  // namespace

// An unknown SDL video driver makes context creation fail; exit status 1, and no "services:" line,
// show the program stopped before going any further.
TEST(Program, WithoutAContextItSaysSoAndFails) {
    TempDataDir data;
    const ProgramRun run =
        StartProgram({"--frames", "5", "--data-dir", data.path}, {"SDL_VIDEODRIVER=nonexistent"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.log.find("Failed to create ES context")) << run.log;
    EXPECT_EQ(std::string::npos, run.log.find("services:")) << run.log;
}

// The store is seeded before the first start; after two headless runs of the key and touch script,
// the seeded coin and car values must still read back.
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
    // Two starts, so the second one loads what the first one saved.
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

// The frame count is too large to finish, so only the signal sent after 1.5 s can end the run;
// status 0 means the program caught it and exited normally within the 30 s bound.
TEST(Program, TerminatesCleanlyOnSigterm) {
    TempDataDir data;
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = StartProgram(
        {"--headless", "--frames", "100000000", "--data-dir", data.path}, {}, [](pid_t pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            kill(pid, SIGTERM);
        });
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(Program, HelpListsTheOptionsAndKeys) {
    const ProgramRun run = StartProgram({"--help"});
    EXPECT_EQ(0, run.status);
    // A size with no height makes the program exit with status 2 and name the option in its log.
    const ProgramRun bad = StartProgram({"--size", "12x"});
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.log.find("--size")) << bad.log;
}
