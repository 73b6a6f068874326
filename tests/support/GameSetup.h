#pragma once
#include <stdlib.h>

#include <memory>

#include "engine/game/CGame.h"
#include "engine/graphics/TextureCache.h"
#include "engine/system/Clock.h"
#include "engine/system/Random.h"
#include "engine/system/ResourcePath.h"
#include "engine/world/PlayerProfile.h"
#include "platform/Device.h"
#include "platform/SoundSystem.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/WorldSetup.h"

// 2025-06-01 00:00:00 UTC on the platform's clock: after the promotion start.
constexpr double kGameTestTime = 770428800.0;

// Process-wide state a game leaves behind: the control table, the texture
// cache of a closed GL context, the mixer, the clock.
inline void ResetGameProcessState() {
    g_SpriteButtons.touchCount = 0;
    for (SpriteButton& b : g_SpriteButtons.buttons) {
        b = SpriteButton{};
        b.iFrame = -1;
    }
    for (TextureCacheEntry& e : g_TextureCache) {
        e = TextureCacheEntry{};
    }
    ShutdownSound();
    sys::SetDeviceIsPad(false);
    sys::UseRealClock();
}

// The real bundle made by the build, silent audio, a virtual clock and a
// repeatable random source.
struct GameTestEnvironment {
    ScopedWorldState world;

    GameTestEnvironment() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!getenv("VELKURANO_BUNDLE")) {
            sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        }
        ResetGameProcessState();
        sys::UseVirtualClock(kGameTestTime);
        sys::SeedRandom(11);
        g_Profile = PlayerProfile();
        g_Profile.bHasCar[0] = true;
    }
    ~GameTestEnvironment() {
        ResetGameProcessState();
        sys::SetBundleDirectory(nullptr);
    }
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
