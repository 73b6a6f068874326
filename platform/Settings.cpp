/*
 * Fills a Settings from a key = value file and from command-line flags. Both go through one Apply,
 * so a name such as size means the same in either place. The config and data directories follow
 * the XDG variables when those hold absolute paths; otherwise they fall under the home directory.
 * LoadSettingsFile logs and counts bad lines and carries on, while ParseCommandLine stops at the
 * first error. The command line wins only when it is parsed after the file is loaded.
 */
#include "platform/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/system/Log.h"
#include "platform/KeyBindings.h"

namespace {

constexpr int kMinWindowSide = 320;
constexpr int kMaxWindowSide = 8192;

std::string Home() {
    const char* home = getenv("HOME");
    // An unset or empty HOME falls back to the current directory.
    return home != nullptr && home[0] != '\0' ? home : ".";
}

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback under the home directory.
std::string XdgDir(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    // A relative value is ignored, as the XDG base directory rules require.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return Home() + "/" + fallback;
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    // Carriage returns are stripped too, so lines that end in CRLF parse the same as plain ones.
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool ParseCount(const std::string& text, int* value) {
    char* end = nullptr;
    const long n = strtol(text.c_str(), &end, 10);
    // Empty text, trailing characters (as in 12x), negatives and anything over 100000000 are
    // refused, so the cast to int cannot overflow. Leading spaces pass, because strtol skips them.
    if (text.empty() || *end != '\0' || n < 0 || n > 100000000) {
        return false;
    }
    *value = static_cast<int>(n);
    return true;
}

// One setting by name; the same names serve the file and the flags.
bool Apply(const std::string& key, const std::string& value, Settings* s, std::string* error) {
    if (key == "size") {
        if (!ParseWindowSize(value, &s->width, &s->height)) {
            *error = "size wants WIDTHxHEIGHT, each 320..8192, not \"" + value + "\"";
            return false;
        }
    } else if (key == "server") {
        s->serverAddress = value;
    } else if (key == "server-password") {
        s->serverPassword = value;
    } else if (key == "alias") {
        s->alias = value;
    } else if (key == "locale") {
        s->locale = value;
    } else if (key == "data-dir") {
        s->dataDir = value;
    } else {
        *error = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

}  // namespace

std::string DefaultConfigDir() {
    return XdgDir("XDG_CONFIG_HOME", ".config") + "/velkurano";
}

std::string SettingsFilePath() {
    return DefaultConfigDir() + "/settings.conf";
}

std::string DefaultDataDir() {
    return XdgDir("XDG_DATA_HOME", ".local/share") + "/velkurano";
}

bool ParseWindowSize(const std::string& text, int* width, int* height) {
    int w = 0;
    int h = 0;
    char extra = 0;
    // The trailing %c matches only when something follows the height, and then the count is 3. So
    // 800x600 passes, while 800x600px, a trailing space or a lone 800 fails.
    if (sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < kMinWindowSide ||
        h < kMinWindowSide || w > kMaxWindowSide || h > kMaxWindowSide) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

int LoadSettingsFile(const std::string& path, Settings* settings) {
    std::ifstream file(path);
    if (!file) {
        return 0;
    }
    std::string line;
    int number = 0;
    int skipped = 0;
    while (std::getline(file, line)) {
        ++number;
        // Everything from the first # on is a comment, so no value, not even a password, can
        // contain #.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        const size_t equals = line.find('=');
        std::string message = "expected key = value";
        // A line without = keeps the default message. A line that Apply rejects is logged without
        // Apply's own message, because that message quotes the value.
        if (equals == std::string::npos ||
            !Apply(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), settings,
                   &message)) {
            // The values are never echoed: the line may hold the password.
            sys::Log("settings: %s:%d skipped: %s", path.c_str(), number,
                     equals == std::string::npos ? message.c_str() : "not a usable setting");
            ++skipped;
        }
    }
    // A missing or unreadable file returns zero, the same as a file with no bad lines.
    return skipped;
}

bool ParseCommandLine(int argc, const char* const* argv, Settings* s, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            // Takes the next argument as the value by advancing the shared index i, so the value
            // is never read again as an option.
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            s->help = true;
        } else if (arg == "--headless") {
            s->headless = true;
        } else if (arg == "--script") {
            if (!value(&s->scriptPath))
                return false;
        } else if (arg == "--screenshot") {
            if (!value(&s->screenshotPath))
                return false;
        } else if (arg == "--frames") {
            if (!value(&v))
                return false;
            // Parsing into v first leaves s->frames unchanged when the count is bad.
            if (!ParseCount(v, &s->frames)) {
                *error = "--frames wants a count, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--size" || arg == "--data-dir" || arg == "--server" ||
                   arg == "--alias" || arg == "--locale") {
            // Dropping the leading -- hands the flag to Apply under the file's key name, so the
            // range check and error text for size are shared.
            if (!value(&v) || !Apply(arg.substr(2), v, s, error))
                return false;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::string UsageText(const char* program) {
    // No flag sets server-password; here it comes only from the settings file.
    std::string text =
        std::string("Usage: ") + program + " [options]\n\n" +
        "Options:\n"
        "  --size WxH         window size in pixels (default 1334x750; e.g. 960x640,\n"
        "                     1024x768, 2436x1125)\n"
        "  --headless         no window and no sound device: draw off screen\n"
        "  --script FILE      play the input script FILE (see the README)\n"
        "  --screenshot FILE  write the last frame as a PNG\n"
        "  --frames N         quit after N frames\n"
        "  --data-dir DIR     where the player profile is kept\n"
        "                     (default $XDG_DATA_HOME/velkurano)\n"
        "  --server ADDRESS   online server, redis://host:port\n"
        "  --alias NAME       the name shown to online opponents\n"
        "  --locale NAME      language and country, e.g. en_GB (default from LANG)\n"
        "  --help             this text\n\n" +
        "Settings file: " + SettingsFilePath() + "\n" +
        "  lines of key = value with the keys size, server, server-password, alias,\n"
        "  locale, data-dir; the command line wins. Without server-password the\n"
        "  password comes from VELKURANO_REDIS_PASSWORD.\n\n" +
        "Keys:\n" + KeyTableText();
    return text;
}
