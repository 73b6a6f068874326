#pragma once
#include <string>

// What the program is started with: the settings file in the user's config
// directory, then the command line, which wins. Player data never lives
// here, and these never reach the profile store or its cloud mirror.
struct Settings {
    int width = 1334;
    int height = 750;
    // A size the player gave (flag or file) is kept; the default shrinks to
    // fit the screen.
    bool sizeGiven = false;
    bool headless = false;
    std::string scriptPath;
    std::string screenshotPath;
    // Frames to run before quitting; 0 runs until the player quits.
    int frames = 0;
    // The random source's seed; -1: a headless run takes a fixed one, so a
    // script always plays the same rounds, and a window run stays random.
    int seed = -1;
    std::string dataDir;
    std::string serverAddress;
    // Never logged or shown.
    std::string serverPassword;
    // Empty: "Player" and the end of the player id.
    std::string alias;
    // The game network's stable id for this player; empty: generated once
    // and kept in the data directory.
    std::string playerId;
    // Names the cloud copy of the profile on the server; a secret like the
    // password. Empty: generated once and kept in the data directory.
    std::string cloudId;
    // "auto" signs in as the alias by itself; "ask" shows the sign-in panel.
    bool signInAsks = false;
    // The latest released version when no server answers; -1: not set.
    int appVersion = -1;
    // House ads: whether any fill, which step fails, and their timings.
    bool adFill = true;
    enum class AdFailure { None, Load, Present } adFailure = AdFailure::None;
    double adLoadSeconds = 1.0;
    double adCloseSeconds = 5.0;
    double adVideoSeconds = 15.0;
    // "en_GB"; empty takes the environment's.
    std::string locale;
    bool help = false;
};

// $XDG_CONFIG_HOME/velkurano (or ~/.config/velkurano) and its settings file.
std::string DefaultConfigDir();
std::string SettingsFilePath();
// $XDG_DATA_HOME/velkurano (or ~/.local/share/velkurano).
std::string DefaultDataDir();
// The data directory a run uses: --data-dir, or the default.
std::string DataDirOf(const Settings& settings);

// "key = value" lines; '#' starts a comment. A line that cannot be used is
// skipped, the first few logged with their numbers and the rest counted; a
// missing file is no error. Only a regular file of at most 64 KiB is read:
// anything else is logged and ignored. Returns the number of skipped lines.
int LoadSettingsFile(const std::string& path, Settings* settings);
// The command line over what the file gave. False with a message on a bad
// option.
bool ParseCommandLine(int argc, const char* const* argv, Settings* settings, std::string* error);

// "1334x750" into its two numbers, the longer one as the width ("750x1334"
// gives the same); sides outside 320..8192, signs and spaces are refused.
bool ParseWindowSize(const std::string& text, int* width, int* height);

// --help: options, files and the key table.
std::string UsageText(const char* program);
// A bad command line: the one error and where the options are listed.
std::string UsageErrorText(const char* program, const std::string& error);
