#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/game/CGame.h"
#include "engine/system/Clock.h"
#include "engine/world/PlayerProfile.h"
#include "platform/Device.h"
#include "platform/GameHost.h"
#include "tests/support/GameProcessState.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/WorldSetup.h"

// The real bundle made by the build, silent audio, a virtual clock and a
// repeatable random source.
struct GameTestEnvironment {
    ScopedWorldState world;

    GameTestEnvironment() { PrepareGameProcessState(11); }
    ~GameTestEnvironment() { RestoreGameProcessState(); }
    GameTestEnvironment(const GameTestEnvironment&) = delete;
    GameTestEnvironment& operator=(const GameTestEnvironment&) = delete;
};

// A game started on a headless surface of a given size, without the host:
// the profile is set up by the test before Start.
struct DirectGame {
    GameTestEnvironment env;
    HeadlessGL gl;
    std::unique_ptr<CGame> game = std::make_unique<CGame>();

    bool Start(int width, int height) {
        if (!gl.Open(width, height)) {
            return false;
        }
        sys::SetDeviceIsPad(sys::IsPadShape(width, height));
        game->g_iSW = width;
        game->g_iSH = height;
        game->Init();
        return true;
    }
    // One frame a fixed step after the last.
    void Frame(double step = 1.0 / 60.0) {
        sys::AdvanceVirtualClock(step);
        gl.view.setFramebuffer();
        game->RunFrame();
    }
    SpriteButton& Button(int index) { return g_SpriteButtons.buttons[index]; }
};

// A fixture with a game started directly at the phone's 1334 x 750; a test
// may change the profile in BeforeStart.
class DirectGameTest : public ::testing::Test {
protected:
    DirectGame g;
    CGame* game = nullptr;

    virtual void BeforeStart() {}
    void SetUp() override {
        BeforeStart();
        ASSERT_TRUE(g.Start(1334, 750));
        game = g.game.get();
    }
    SpriteButton& B(int index) { return g_SpriteButtons.buttons[index]; }
    // A one-finger tap at a control's centre.
    void Tap(int index) {
        const SpriteButton& b = B(index);
        g_SpriteButtons.TouchBegan(b.fX, b.fY);
        g_SpriteButtons.TouchEnded(b.fX, b.fY);
    }
};

// The real game run by the host on a headless surface, on the test clock.
struct HostedGame {
    GameTestEnvironment env;
    GameHost host;

    bool Open(int width, int height) {
        GameHostOptions options;
        options.width = width;
        options.height = height;
        return host.Open(options);
    }
    CGame& Game() { return host.Game(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            host.StepFrame();
        }
    }
    // Runs a script to its end and one frame more.
    void Play(const InputScript& script) {
        host.PlayScript(&script);
        while (!host.ScriptFinished()) {
            host.StepFrame();
        }
        host.StepFrame();
    }
    // A one-finger tap at a control's centre, in pixels, as a script would.
    void Tap(int index) {
        const SpriteButton& b = g_SpriteButtons.buttons[index];
        const double scale = host.View().getFramebufferWidth() / 800.0;
        TouchSet touch;
        touch.add(b.fX * scale, b.fY * scale);
        host.Touches(ScriptEvent::Kind::TouchBegan, touch);
        host.Touches(ScriptEvent::Kind::TouchEnded, touch);
    }
};
