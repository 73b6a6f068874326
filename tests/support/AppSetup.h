#pragma once
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Application.h"
#include "tests/support/GameSetup.h"
#include "tests/support/TempDir.h"

// A data directory of its own for one test, removed afterwards.
struct TempDataDir : TempDir {
    TempDataDir() : TempDir("velkurano-data") {}
    std::string Store() const { return path + "/defaults.sqlite3"; }
};

// The whole program in this process, headless, on a data directory: the
// test steps its main loop and taps controls as a player's finger would.
struct AppRun {
    GameTestEnvironment env;
    std::unique_ptr<Application> app;

    bool Start(const std::string& dataDir, int width = 1334, int height = 750) {
        Settings settings;
        settings.headless = true;
        settings.width = width;
        settings.height = height;
        settings.dataDir = dataDir;
        settings.locale = "en_US";
        app = std::make_unique<Application>(settings);
        return app->Start();
    }
    int Finish() { return app->Finish(); }
    CGame& Game() { return app->Controller().mygame; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            app->Step();
        }
    }
    // A finger on the control's centre, lifted after a frame, in pixels.
    void Tap(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        const double scale = app->Host().View().getFramebufferWidth() / 800.0;
        TouchSet touch;
        touch.add(b.fX * scale, b.fY * scale);
        app->Host().Touches(ScriptEvent::Kind::TouchBegan, touch);
        Frames(1);
        app->Host().Touches(ScriptEvent::Kind::TouchEnded, touch);
        Frames(1);
    }
    // Frames until the mode is reached, at most `limit`, then a second for
    // the screen's controls to come up.
    bool WaitForMode(int mode, int limit = 600) {
        for (int i = 0; i < limit && Game().g_iGameMode != mode; ++i) {
            Frames(1);
        }
        if (Game().g_iGameMode != mode) {
            return false;
        }
        Frames(60);
        return Game().g_iGameMode == mode;
    }
};
