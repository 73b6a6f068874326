#include "platform/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/system/Log.h"
#include "platform/FileRead.h"
#include "platform/QuitSignal.h"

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

std::future<bool> g_loading;
bool g_loadingStarted = false;
bool g_loaded = false;  // the loading thread's answer, once taken

// Loads fontconfig's configuration once, or waits for the thread loading it.
// That thread reads the user's files, which may hold it without end (a FIFO
// they include): a quit signal gives the wait up.
bool FontconfigReady() {
    StartLoadingFontconfig();
    if (g_loading.valid()) {
        while (g_loading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (QuitRequested()) {
                static bool told = false;
                if (!told) {
                    told = true;
                    sys::Log("text: quitting without waiting for fontconfig's configuration");
                }
                return false;
            }
        }
        g_loaded = g_loading.get();
    }
    return g_loaded;
}

// At exit the loading ends and what fontconfig keeps is given back, also
// when the game quit before it asked for a font: left loaded, fontconfig
// loses part of what it holds. A loading still held at a quit signal is
// left to the end of the process.
void FinishFontconfig() {
    if (FontconfigReady()) {
        FcFini();
    }
}

// fontconfig's files in the user's home, where it looks for them: its
// directory under XDG_CONFIG_HOME (or ~/.config) and the older names in
// the home directory itself.
std::vector<std::string> UserFontconfigFiles() {
    std::vector<std::string> files;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    const std::string config = xdg != nullptr    ? std::string(xdg)
                               : home != nullptr ? std::string(home) + "/.config"
                                                 : std::string();
    if (!config.empty()) {
        files.push_back(config + "/fontconfig/conf.d");
        files.push_back(config + "/fontconfig/fonts.conf");
    }
    if (home != nullptr) {
        files.push_back(std::string(home) + "/.fonts.conf.d");
        files.push_back(std::string(home) + "/.fonts.conf");
    }
    return files;
}

// fontconfig would wait on it without end, or read it for long: not a
// regular file, or far larger than any configuration. One it cannot open
// it only warns about.
bool InTheWay(const OutsideFile& file) {
    return file.status == OutsideFile::Status::NotRegular ||
           file.status == OutsideFile::Status::TooLarge;
}

// What is in the way in the user's fontconfig files, as "<path> <problem>";
// empty when nothing is. A directory is read as fontconfig reads one: its
// files named [0-9]*.conf.
std::string UserFontconfigProblem() {
    // Far above any real configuration file.
    constexpr size_t kMaxBytes = 1 << 20;
    for (const std::string& path : UserFontconfigFiles()) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::error_code code;
            for (const auto& entry : std::filesystem::directory_iterator(path, code)) {
                const std::string name = entry.path().filename().string();
                // One level deep: a directory within is fontconfig's to read.
                if (name[0] >= '0' && name[0] <= '9' && name.size() > 5 &&
                    name.compare(name.size() - 5, 5, ".conf") == 0 && !entry.is_directory(code)) {
                    const OutsideFile file = CheckOutsideFile(entry.path().string(), kMaxBytes);
                    if (InTheWay(file)) {
                        return entry.path().string() + " " + file.problem;
                    }
                }
            }
            continue;
        }
        const OutsideFile file = CheckOutsideFile(path, kMaxBytes);
        if (InTheWay(file)) {
            return path + " " + file.problem;
        }
    }
    return {};
}

// The file fontconfig's best match for the pattern names, as fc-match finds
// it; empty on any failure.
std::string AskFontconfig(const std::string& pattern) {
    if (!FontconfigReady()) {
        return {};
    }
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (query == nullptr) {
        return {};
    }
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    FcPatternDestroy(query);
    std::string file;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) {
        file = reinterpret_cast<const char*>(name);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    return file;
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

void StartLoadingFontconfig() {
    // Once per process: a later start (another game in the same test process)
    // finds the configuration loaded.
    if (g_loadingStarted) {
        return;
    }
    g_loadingStarted = true;
    // fontconfig would read a FIFO or a device there without end: the game
    // then takes its fonts without it.
    const std::string problem = UserFontconfigProblem();
    if (!problem.empty()) {
        sys::Log("text: %s; fonts are found without fontconfig", problem.c_str());
        return;
    }
    std::promise<bool> loaded;
    g_loading = loaded.get_future();
    // Not joined: a loading held at a quit signal must not hold the exit.
    std::thread([loaded = std::move(loaded)]() mutable {
        loaded.set_value(FcInit() == FcTrue);
    }).detach();
    atexit(FinishFontconfig);
}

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
