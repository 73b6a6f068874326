#include "app/Settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include "db/OnlineServices.h"
#include "engine/system/Log.h"
#include "platform/FileRead.h"
#include "platform/KeyBindings.h"
#include "platform/TerminalText.h"
#include "services/GameNetworkReports.h"
#include "services/PlayerIdentity.h"

namespace {

constexpr int kMinWindowSide = 320;
constexpr int kMaxWindowSide = 8192;
// --frames and --seed.
constexpr long kMaxCount = 100000000;
// Far above any real settings file.
constexpr int kMaxSettingsBytes = 64 * 1024;

std::string Home() {
    const char* home = getenv("HOME");
    return home != nullptr && home[0] != '\0' ? home : ".";
}

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback under the home directory.
std::string XdgDir(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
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
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Seconds of an ad timing: 0..600.
bool ParseSeconds(const std::string& text, double* value) {
    char* end = nullptr;
    const double n = strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(n >= 0.0 && n <= 600.0)) {
        return false;
    }
    *value = n;
    return true;
}

bool ParseCount(const std::string& text, int* value) {
    // Digits only, as for a size: no sign, no spaces.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const long n = strtol(text.c_str(), &end, 10);
    if (*end != '\0' || n > kMaxCount) {
        return false;
    }
    *value = static_cast<int>(n);
    return true;
}

// One setting by name; the same names serve the file and the flags.
bool Apply(const std::string& key, const std::string& value, Settings* s, std::string* error) {
    if (key == "size") {
        if (!ParseWindowSize(value, &s->width, &s->height)) {
            *error = "size wants WIDTHxHEIGHT, each side " + std::to_string(kMinWindowSide) +
                     " to " + std::to_string(kMaxWindowSide) + ", not \"" + value + "\"";
            return false;
        }
        s->sizeGiven = true;
    } else if (key == "server") {
        s->serverAddress = value;
    } else if (key == "server-password") {
        s->serverPassword = value;
    } else if (key == "alias") {
        s->alias = value;
    } else if (key == "player-id") {
        if (!UsableReportId(value)) {
            *error = "player-id wants 1..64 letters, digits or :._-";
            return false;
        }
        s->playerId = value;
    } else if (key == "cloud-id") {
        if (!UsableCloudStoreId(value)) {
            // Not echoed: the id is as secret as a password.
            *error = "cloud-id wants 16..64 letters, digits, - or _";
            return false;
        }
        s->cloudId = value;
    } else if (key == "sign-in") {
        if (value != "auto" && value != "ask") {
            *error = "sign-in wants auto or ask";
            return false;
        }
        s->signInAsks = value == "ask";
    } else if (key == "iAppVersion") {
        if (!ParseCount(value, &s->appVersion)) {
            *error = "iAppVersion wants a whole number";
            return false;
        }
    } else if (key == "ad-fill") {
        if (value != "on" && value != "off") {
            *error = "ad-fill wants on or off";
            return false;
        }
        s->adFill = value == "on";
    } else if (key == "ad-fail") {
        if (value == "none") {
            s->adFailure = Settings::AdFailure::None;
        } else if (value == "load") {
            s->adFailure = Settings::AdFailure::Load;
        } else if (value == "present") {
            s->adFailure = Settings::AdFailure::Present;
        } else {
            *error = "ad-fail wants none, load or present";
            return false;
        }
    } else if (key == "ad-load-seconds" || key == "ad-close-seconds" || key == "ad-video-seconds") {
        double* target = key == "ad-load-seconds"    ? &s->adLoadSeconds
                         : key == "ad-close-seconds" ? &s->adCloseSeconds
                                                     : &s->adVideoSeconds;
        if (!ParseSeconds(value, target)) {
            *error = key + " wants seconds, 0..600";
            return false;
        }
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

std::string DataDirOf(const Settings& settings) {
    return settings.dataDir.empty() ? DefaultDataDir() : settings.dataDir;
}

namespace {

// Digits only, within the side limits: a number too large for an int is
// refused, never wrapped into the range.
bool ParseWindowSide(std::string_view text, int* side) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *side);
    return !text.empty() && text.front() != '-' && error == std::errc() && stop == end &&
           *side >= kMinWindowSide && *side <= kMaxWindowSide;
}

}  // namespace

bool ParseWindowSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    int w = 0;
    int h = 0;
    if (x == std::string::npos || !ParseWindowSide(std::string_view(text).substr(0, x), &w) ||
        !ParseWindowSide(std::string_view(text).substr(x + 1), &h)) {
        return false;
    }
    // The game is played in landscape: a portrait size is the same screen
    // turned, so the longer side becomes the width.
    *width = w > h ? w : h;
    *height = w > h ? h : w;
    return true;
}

int LoadSettingsFile(const std::string& path, Settings* settings) {
    const OutsideFile file = ReadOutsideFile(path, kMaxSettingsBytes);
    if (!file.Read()) {
        if (file.status != OutsideFile::Status::Missing) {
            sys::Log("settings: %s %s; not read", path.c_str(), file.problem.c_str());
        }
        return 0;
    }
    std::istringstream lines(file.text);
    std::string line;
    int number = 0;
    BadLineLog skipped;
    while (std::getline(lines, line)) {
        ++number;
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        const size_t equals = line.find('=');
        std::string message = "expected key = value";
        if ((equals == std::string::npos ||
             !Apply(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), settings,
                    &message)) &&
            skipped.Note()) {
            // The values are never echoed: the line may hold the password.
            sys::Log("settings: %s:%d skipped: %s", path.c_str(), number,
                     equals == std::string::npos ? message.c_str() : "not a usable setting");
        }
    }
    skipped.Finish("settings: " + path);
    return skipped.Count();
}

namespace {

// The options that take a value, as "--name VALUE" or "--name=VALUE".
bool TakesValue(const std::string& name) {
    static const char* const kNames[] = {
        "--script",   "--screenshot", "--frames", "--seed",    "--server",  "--size",
        "--data-dir", "--alias",      "--locale", "--sign-in", "--ad-fill", "--ad-fail",
    };
    for (const char* known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// What was typed, as far as an error may repeat it: up to an '=', as the
// rest may be a password typed in the wrong place ("-p=secret").
std::string UpToEquals(const std::string& arg) {
    return arg.substr(0, arg.find('='));
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, Settings* s, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "--" ends the options, as GNU tools have it. The game takes no
        // other arguments, so any after it is refused, as one without it is.
        const bool optionsEnded = arg == "--";
        if (optionsEnded && i + 1 == argc) {
            break;
        }
        if (optionsEnded) {
            arg = argv[++i];
        }
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            *error = "unexpected argument \"" + UpToEquals(arg) + "\"";
            return false;
        }
        // "--name=VALUE", the form GNU tools take, is the option and its value.
        const size_t equals = arg.compare(0, 2, "--") == 0 ? arg.find('=') : std::string::npos;
        const bool inlineValue = equals != std::string::npos;
        std::string v = inlineValue ? arg.substr(equals + 1) : std::string();
        if (inlineValue) {
            arg.resize(equals);
        }
        if (!TakesValue(arg)) {
            if (inlineValue) {
                // The value is not echoed: it may be a password typed in the
                // wrong place.
                *error = arg == "--help" || arg == "--headless" ? arg + " takes no value"
                                                                : "unknown option " + arg;
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
        }
        // An empty value never means "unset": it is a slip (a variable that
        // was never set, "--script=" with no name after it).
        if (TakesValue(arg) && v.empty()) {
            *error = arg + " needs a value, not an empty one";
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            s->help = true;
        } else if (arg == "--headless") {
            s->headless = true;
        } else if (arg == "--script") {
            s->scriptPath = v;
        } else if (arg == "--screenshot") {
            s->screenshotPath = v;
        } else if (arg == "--frames") {
            if (!ParseCount(v, &s->frames)) {
                *error = "--frames wants a count from 0 to " + std::to_string(kMaxCount) +
                         ", not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--seed") {
            if (!ParseCount(v, &s->seed)) {
                *error = "--seed wants a whole number from 0 to " + std::to_string(kMaxCount) +
                         ", not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--server") {
            // Not echoed: a mistyped address may carry the password. (A bad
            // address in the file is logged and the game plays offline.)
            if (AddressHoldsPassword(v)) {
                *error = std::string("--server takes no password in the address: ") +
                         kWhereThePasswordGoes;
                return false;
            }
            if (!ParseServerAddress(v)) {
                *error =
                    "--server wants redis://HOST:PORT, redis-cluster://HOST:PORT[,HOST:PORT...] "
                    "or redis-sentinel://HOST:PORT[,HOST:PORT...]/NAME (an IPv6 host in "
                    "brackets: [::1])";
                return false;
            }
            s->serverAddress = v;
        } else if (TakesValue(arg)) {
            if (!Apply(arg.substr(2), v, s, error)) {
                *error = "--" + *error;
                return false;
            }
        } else {
            *error = "unknown option " + UpToEquals(arg);
            return false;
        }
    }
    return true;
}

std::string UsageText(const char* program) {
    std::string text =
        "Usage: " + TerminalText(program) + " [options]\n\n" +
        "Options:\n"
        "  --size WxH         window size in pixels, each side 320 to 8192 (default\n"
        "                     1334x750; e.g. 960x640, 1024x768, 2436x1125); the longer\n"
        "                     side is the width\n"
        "  --headless         no window and no sound device: draw off screen\n"
        "  --script FILE      play the input script FILE (see the README)\n"
        "  --screenshot FILE  write the last frame as a PNG\n"
        "  --frames N         quit after N frames (0 to 100000000)\n"
        "  --seed N           seed of the random rounds, 0 to 100000000 (a headless run\n"
        "                     takes a fixed one, so that a script always plays the same\n"
        "                     rounds)\n"
        "  --data-dir DIR     where the player profile is kept\n"
        "                     (default $XDG_DATA_HOME/velkurano)\n"
        "  --server ADDRESS   online server: redis://host:port, a cluster as\n"
        "                     redis-cluster://host:port[,host:port...], or the primary\n"
        "                     sentinels watch, redis-sentinel://host:port[,...]/name;\n"
        "                     an IPv6 host in brackets, redis://[::1]:6379\n"
        "  --alias NAME       the name shown to online opponents (default \"Player\" and\n"
        "                     the last four characters of the player id, never the\n"
        "                     login name)\n"
        "  --locale NAME      language and country, e.g. en_GB (default from\n"
        "                     LC_ALL, LC_MESSAGES or LANG)\n"
        "  --sign-in MODE     auto (default) or ask: show the sign-in panel\n"
        "  --ad-fill on|off   whether house ads come (default on)\n"
        "  --ad-fail STEP     none, load or present: make that ad step fail\n"
        "  --help             this text\n\n" +
        "Settings file: " + TerminalText(SettingsFilePath()) + "\n" +
        "  lines of key = value with the keys size, server, server-password, alias,\n"
        "  player-id, cloud-id, locale, data-dir, sign-in, iAppVersion (the latest\n"
        "  version when no server is set), ad-fill, ad-fail, ad-load-seconds,\n"
        "  ad-close-seconds, ad-video-seconds; the command line wins. Without\n"
        "  server-password the password comes from VELKURANO_REDIS_PASSWORD.\n\n" +
        "Keys:\n" + KeyTableText();
    return text;
}

std::string UsageErrorText(const char* program, const std::string& error) {
    // The error quotes what was typed, and the program's name is the
    // caller's: both reach the terminal escaped.
    const char* slash = strrchr(program, '/');
    return TerminalText(slash != nullptr ? slash + 1 : program) + ": " + TerminalText(error) +
           "\nTry '" + TerminalText(program) + " --help' for the options and keys.\n";
}
