#include "platform/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "engine/system/Log.h"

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
bool FontconfigReady() {
    StartLoadingFontconfig();
    if (g_loading.valid()) {
        g_loaded = g_loading.get();
    }
    return g_loaded;
}

// At exit the loading ends and what fontconfig keeps is given back, also
// when the game quit before it asked for a font: left loaded, fontconfig
// loses part of what it holds.
void FinishFontconfig() {
    if (FontconfigReady()) {
        FcFini();
    }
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
    if (!g_loadingStarted) {
        g_loadingStarted = true;
        g_loading = std::async(std::launch::async, [] { return FcInit() == FcTrue; });
        atexit(FinishFontconfig);
    }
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
