#pragma once
#include <GLES/gl.h>

#include <memory>

#include "engine/game/CGame.h"
#include "engine/system/Clock.h"
#include "engine/system/StringTable.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"
#include "platform/Device.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/Screenshot.h"
#include "tests/support/GameProcessState.h"
#include "tests/support/WorldSetup.h"

// The real game started headless from the build's bundle and driven frame
// by frame on the menu screens with touches on the control table, as a
// player would. Silent audio, a virtual clock, a repeatable random source
// and a profile owning car 0. Used by the menu tests, the screenshot tool
// and the benchmark, so it needs no test framework.
struct MenuGame {
    ScopedWorldState worldState;
    HeadlessSurface surface;
    EAGLView view;
    std::unique_ptr<CGame> owned = std::make_unique<CGame>();
    CGame& game = *owned;
    int width;
    int height;
    double step = 1.0 / 60.0;
    bool open = false;

    explicit MenuGame(int w = 1334, int h = 750) : width(w), height(h) {
        PrepareGameProcessState(5);
        g_StringTable.Clear();
        if (!surface.Create(w, h)) {
            return;
        }
        view.setContext(&surface);
        view.setFramebuffer();
        sys::SetDeviceIsPad(sys::IsPadShape(w, h));
        game.g_iSW = w;
        game.g_iSH = h;
        game.Init();
        open = view.hasFramebuffer();
    }
    ~MenuGame() {
        view.setContext(nullptr);
        RestoreGameProcessState();
    }
    MenuGame(const MenuGame&) = delete;
    MenuGame& operator=(const MenuGame&) = delete;

    // Enters a screen as the tab bar does; the counters start level with
    // the balances.
    void Enter(int mode) {
        game.g_fRenderCoin = g_Profile.iCoin;
        game.g_fRenderGold = g_Profile.iGold;
        game.SetGameMode(mode);
    }

    // One frame of the game a fixed step after the last.
    void Frame() {
        sys::AdvanceVirtualClock(step);
        view.setFramebuffer();
        game.RunFrame();
    }
    void Frames(float seconds) {
        const int n = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }

    // A finger down and up at one point between two frames.
    void Tap(float x, float y) {
        g_SpriteButtons.TouchBegan(x, y);
        g_SpriteButtons.TouchEnded(x, y);
        Frame();
    }
    void TapButton(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        Tap(b.fX, b.fY);
    }
    // A finger put down at (x, y), moved dx to the side over `steps` frames,
    // then lifted.
    void Drag(float x, float y, float dx, int steps) {
        g_SpriteButtons.TouchBegan(x, y);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            g_SpriteButtons.TouchMoved(x + dx * static_cast<float>(i) / static_cast<float>(steps),
                                       y);
            Frame();
        }
        g_SpriteButtons.TouchEnded(x + dx, y);
        Frame();
    }
    // Waits until the open dialog's controls come alive, then taps one.
    void Answer(int index) {
        Frames(0.3f);
        TapButton(index);
    }

    float StripY() const { return g_SpriteButtons.buttons[game.g_spScrollButtonIdx].fY; }

    bool Save(const char* path) {
        glFinish();
        return WriteScreenshot(path, 0, 0, width, height);
    }
};
