#include "platform/FontFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/system/Log.h"

extern char** environ;

namespace {

struct Found {
    std::string family;
    bool bold;
    std::string file;
};

constexpr int kMaxFound = 16;
Found g_found[kMaxFound];
int g_foundCount = 0;

bool IsFile(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

// fontconfig's pattern syntax gives '-', ':', ',' and '\' a meaning of their own.
std::string Pattern(const char* family, bool bold) {
    std::string pattern;
    for (const char* c = family; *c != 0; ++c) {
        if (std::strchr("-:,\\", *c) != nullptr) {
            pattern += '\\';
        }
        pattern += *c;
    }
    if (bold) {
        pattern += ":bold";
    }
    return pattern;
}

// Runs fc-match without a shell; empty on any failure.
std::string AskFontconfig(const std::string& pattern) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char arg0[] = "fc-match";
    char arg1[] = "-f";
    char arg2[] = "%{file}";
    std::string arg3 = pattern;
    char* argv[] = {arg0, arg1, arg2, arg3.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0 && out.size() < 4096) {
            out.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            out.clear();
        }
    }
    close(fds[0]);
    return out;
}

std::string Fallback(bool bold) {
    const char* candidates[] = {
        bold ? "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
             : "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
             : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
             : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* path : candidates) {
        if (IsFile(path)) {
            return path;
        }
    }
    return {};
}

}  // namespace

const char* FindFontFile(const char* family, bool bold) {
    if (family == nullptr) {
        family = "";
    }
    for (int i = 0; i < g_foundCount; ++i) {
        if (g_found[i].bold == bold && g_found[i].family == family) {
            return g_found[i].file.empty() ? nullptr : g_found[i].file.c_str();
        }
    }
    std::string file = AskFontconfig(Pattern(family, bold));
    if (!IsFile(file)) {
        file = Fallback(bold);
    }
    if (file.empty()) {
        sys::Log("text: no font file for \"%s\"%s", family, bold ? " bold" : "");
    }
    if (g_foundCount == kMaxFound) {
        // Families come from the game's own few names; a full table just stops remembering.
        static std::string last;
        last = file;
        return last.empty() ? nullptr : last.c_str();
    }
    g_found[g_foundCount] = {family, bold, file};
    const Found& found = g_found[g_foundCount++];
    return found.file.empty() ? nullptr : found.file.c_str();
}
