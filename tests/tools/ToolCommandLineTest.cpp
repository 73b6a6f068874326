// Every program under tools/ as a user on a terminal meets it: --help gives
// its usage and nothing else happens; an option it does not know, or a bad
// word, ends it with status 2 and the usage on stderr, before it writes
// anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

struct Tool {
    std::string name;
    std::string path;
};

// The build's list: one "name path" a line.
std::vector<Tool> BuiltTools() {
    std::vector<Tool> tools;
    std::ifstream list(VELKURANO_TOOL_PROGRAMS);
    Tool tool;
    while (list >> tool.name >> tool.path) {
        tools.push_back(tool);
    }
    return tools;
}

std::string PathOf(const std::string& name) {
    for (const Tool& tool : BuiltTools()) {
        if (tool.name == name) {
            return tool.path;
        }
    }
    return {};
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    // What the run left in its working directory.
    std::vector<std::string> written;
};

// Runs `program` in an empty directory of its own. A tool that goes to work
// instead of answering is stopped long before it could finish a real job.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
    char tmpl[] = "/tmp/velkurano-tool-XXXXXX";
    const fs::path scratch = mkdtemp(tmpl);
    const fs::path work = scratch / "work";
    fs::create_directory(work);
    const std::string outPath = (scratch / "out").string();
    const std::string errPath = (scratch / "err").string();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(work.c_str()) != 0 || !freopen(outPath.c_str(), "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr)) {
            _exit(126);
        }
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ToolRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(work)) {
        run.written.push_back(e.path().lexically_relative(work).string());
    }
    fs::remove_all(scratch);
    return run;
}

std::string Listed(const std::vector<std::string>& names) {
    std::ostringstream text;
    for (const std::string& name : names) {
        text << name << "\n";
    }
    return text.str();
}

}  // namespace

// Every program the build makes under tools/, each asked for its usage and
// given an option it does not know.
TEST(ToolCommandLine, EveryToolAnswersHelpAndRefusesAnUnknownOption) {
    const std::vector<Tool> tools = BuiltTools();
    ASSERT_FALSE(tools.empty()) << VELKURANO_TOOL_PROGRAMS;
    for (const Tool& tool : tools) {
        ASSERT_TRUE(fs::is_regular_file(tool.path)) << tool.name << ": " << tool.path;
        const std::string usage = "usage: " + tool.name;
        {
            SCOPED_TRACE(tool.name + " --help");
            const ToolRun run = RunTool(tool.path, {"--help"});
            EXPECT_EQ(0, run.status) << run.err;
            EXPECT_EQ(0u, run.out.find(usage)) << run.out;
            EXPECT_EQ("", run.err);
            EXPECT_EQ("", Listed(run.written));
        }
        {
            SCOPED_TRACE(tool.name + " --bogus");
            const ToolRun run = RunTool(tool.path, {"--bogus"});
            EXPECT_EQ(2, run.status) << run.err;
            EXPECT_EQ(0u, run.err.find(tool.name + ": unknown option --bogus\n" + usage))
                << run.err;
            EXPECT_EQ("", run.out.substr(0, 200));
            EXPECT_EQ("", Listed(run.written));
        }
    }
}

// The rest of a command line the tools share: words they cannot use are
// refused before any work, whatever the tool.
TEST(ToolCommandLine, AWordAToolCannotUseIsAUsageError) {
    const struct {
        const char* tool;
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {"redis_library", {"stray"}, "redis_library: unexpected argument stray\n"},
        {"shot_diff", {"a.png", ""}, "shot_diff: an argument is empty\n"},
        {"sprite_gen", {"out", "--sheet"}, "sprite_gen: --sheet needs a value\n"},
        {"sprite_gen",
         {"out", "--sheet="},
         "sprite_gen: --sheet needs a value, not an empty one\n"},
        {"sprite_gen", {"out", "--flags", ""}, "sprite_gen: --flags needs a value, not an empty"},
        {"sound_gen", {"a", "b", "c"}, "sound_gen: unexpected argument c\n"},
        {"glview", {"--headless=yes"}, "glview: --headless takes no value\n"},
        {"contact_sheet", {"--help=hunter2"}, "contact_sheet: --help takes no value\n"},
        {"menu_shots", {"--token=hunter2"}, "menu_shots: unknown option --token\n"},
        {"menu_shots", {"out", "\x1b[2J"}, "menu_shots: bad size \\x1b[2J (want WxH)\n"},
        {"assetgen_models", {"out", "--car", "-3", "car.png"}, "assetgen_models: --car wants a"},
        {"assetgen_models", {"out", "--depfile", "x.d"}, "assetgen_models: --depfile needs 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + (" " + c.args.front()));
        const std::string path = PathOf(c.tool);
        ASSERT_FALSE(path.empty()) << c.tool;
        const ToolRun run = RunTool(path, c.args);
        EXPECT_EQ(2, run.status) << run.err;
        EXPECT_EQ(0u, run.err.find(c.said)) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("hunter2")) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find('\x1b')) << run.err;
        EXPECT_EQ("", Listed(run.written));
    }
}

// "--" ends the options: what follows is an operand, even a word that looks
// like one.
TEST(ToolCommandLine, AfterTwoDashesEveryWordIsAnOperand) {
    const ToolRun run = RunTool(PathOf("shot_diff"), {"--", "--help", "-x.png"});
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("cannot read --help as a picture\n")) << run.err;
}
