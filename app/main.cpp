// The game. For now it runs the game host: a window that draws the game and
// takes the mouse as one finger, or a headless run driven by an input script.
//
//   velkurano [--headless] [--size WxH] [--script FILE] [--frames N]
//             [--screenshot FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/Log.h"
#include "platform/GameHost.h"
#include "platform/InputScript.h"

namespace {

int Usage(const char* program) {
    fprintf(
        stderr,
        "usage: %s [--headless] [--size WxH] [--script FILE] [--frames N] [--screenshot FILE]\n",
        program);
    return 2;
}

// The headless run ends with its script, one second after the last event.
int FramesForScript(const InputScript& script, double step) {
    return static_cast<int>((script.EndTime() + 1.0) / step) + 1;
}

}  // namespace

int main(int argc, char** argv) {
    GameHostOptions options;
    options.headless = false;
    options.fixedStep = 0.0;
    const char* scriptPath = nullptr;
    const char* screenshot = nullptr;
    int frames = -1;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (strcmp(argv[i], "--size") == 0 && hasValue) {
            char extra = 0;
            if (sscanf(argv[++i], "%dx%d%c", &options.width, &options.height, &extra) != 2 ||
                options.width <= 0 || options.height <= 0 || options.width > 8192 ||
                options.height > 8192) {
                fprintf(stderr, "--size wants WxH, for example 1334x750\n");
                return 2;
            }
        } else if (strcmp(argv[i], "--script") == 0 && hasValue) {
            scriptPath = argv[++i];
        } else if (strcmp(argv[i], "--frames") == 0 && hasValue) {
            char* end = nullptr;
            const long n = strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 100000000) {
                fprintf(stderr, "--frames wants a number of frames\n");
                return 2;
            }
            frames = static_cast<int>(n);
        } else if (strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            screenshot = argv[++i];
        } else {
            return Usage(argv[0]);
        }
    }
    // Headless runs are repeatable: a virtual clock of 60 frames a second.
    if (options.headless) {
        options.fixedStep = 1.0 / 60.0;
    }

    InputScript script;
    if (scriptPath && !script.Load(scriptPath)) {
        return 1;
    }
    GameHost host;
    if (!host.Open(options)) {
        return 1;
    }
    if (scriptPath) {
        host.PlayScript(&script);
    }
    if (frames < 0 && options.headless) {
        frames = scriptPath ? FramesForScript(script, options.fixedStep) : 1;
    }
    while (frames < 0 || host.FrameCount() < frames) {
        if (!host.PumpWindowEvents()) {
            break;
        }
        host.StepFrame();
    }
    int status = 0;
    if (screenshot && host.FrameCount() > 0 && !host.Screenshot(screenshot)) {
        status = 1;
    }
    host.Close();
    return status;
}
