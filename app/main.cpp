// The game: a window on the desktop, or a headless run driven by an input
// script. `velkurano --help` lists the options and the keys.
#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/Settings.h"
#include "engine/system/Log.h"
#include "platform/Allocator.h"
#include "platform/QuitSignal.h"
#include "platform/TerminalText.h"

int main(int argc, char** argv) {
    // First of all, so that a Ctrl+C during the start quits cleanly too.
    InstallQuitSignalHandlers();
    // Log lines carry paths, settings and servers' words: never raw to the terminal.
    sys::SetLogSink(WriteTerminalLine, nullptr);
    sys::ShareOneHeap();
    Settings settings;
    std::string error;
    LoadSettingsFile(SettingsFilePath(), &settings);
    if (!ParseCommandLine(argc, argv, &settings, &error)) {
        fputs(UsageErrorText(argv[0], error).c_str(), stderr);
        return 2;
    }
    if (settings.help) {
        fputs(UsageText(argv[0]).c_str(), stdout);
        return 0;
    }
    return RunApplication(settings);
}
