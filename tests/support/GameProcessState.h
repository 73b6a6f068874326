#pragma once
#include <stdint.h>
#include <stdlib.h>

#include "engine/game/SpriteButton.h"
#include "engine/graphics/TextureCache.h"
#include "engine/system/Clock.h"
#include "engine/system/Random.h"
#include "engine/system/ResourcePath.h"
#include "engine/world/PlayerProfile.h"
#include "platform/Device.h"
#include "platform/SoundSystem.h"

// The process-wide state a real game runs on and leaves behind, shared by the
// test fixtures, the screenshot tools and the benchmarks, so it needs no test
// framework.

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

// The real bundle made by the build, silent audio, a clean process on the
// test clock, random draws repeatable from `seed`, and a fresh profile owning
// car 0.
inline void PrepareGameProcessState(uint64_t seed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }
    ResetGameProcessState();
    sys::UseVirtualClock(kGameTestTime);
    sys::SeedRandom(seed);
    g_Profile = PlayerProfile();
    g_Profile.bHasCar[0] = true;
}

// Undoes PrepareGameProcessState once the game is gone from the screen.
inline void RestoreGameProcessState() {
    ResetGameProcessState();
    sys::SetBundleDirectory(nullptr);
}
