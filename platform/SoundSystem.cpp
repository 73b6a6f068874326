/*
 * Owns the process's audio: one SDL_mixer device opened on first use, a fixed table of preloaded
 * effect chunks addressed by 1-based ids, and four global players for music and the drift, engine
 * and blinker loops. Every load goes through SoundPath, which finds the bundle file, checks it and
 * opens the device, so nothing touches the mixer until something is loaded. Loading into a player
 * deletes its previous one first, even when the new load fails and leaves the handle null.
 * ShutdownSound undoes all of it and sets the device back to Closed, so a later load opens it
 * again.
 */
#include "platform/SoundSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/graphics/Sound.h"
#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"
#include "platform/AudioPlayer.h"
#include "platform/SoundFileCheck.h"

// Owned here: each is deleted by Replace when reloaded and by ShutdownSound, and while one is null
// every call on that sound is skipped.
AudioPlayer* g_MusicPlayer = nullptr;
AudioPlayer* g_DriftPlayer = nullptr;
AudioPlayer* g_EnginePlayer = nullptr;
AudioPlayer* g_BlinkerPlayer = nullptr;

namespace {

// Failed is sticky: OpenAudio does not try again until ShutdownSound sets Closed.
enum class DeviceState { Closed, Open, Failed };
DeviceState g_device = DeviceState::Closed;

// Slots 0 .. g_effectCount-1 hold loaded chunks; effect id n lives in slot n-1.
Mix_Chunk* g_effects[kMaxSystemSounds] = {};
int g_effectCount = 0;

// Takes ownership of player and deletes whatever the handle held before.
void Replace(AudioPlayer*& handle, AudioPlayer* player) {
    delete handle;
    handle = player;
}

// Path of a bundle file, or null when the bundle has none, its header is not
// one the mixer can take (logged), or there is no audio.
const char* SoundPath(const char* name, const char* type) {
    if (name == nullptr) {
        return nullptr;
    }
    const char* path = GetResourcePath(name, type);
    if (path == nullptr) {
        sys::Log("sound: %s%s%s is not in the bundle", name, type != nullptr ? "." : "",
                 type != nullptr ? type : "");
        return nullptr;
    }
    // The device opens here, on the first file that passes the check, so a missing or rejected
    // file never opens it.
    if (!CheckSoundFile(path) || !OpenAudio()) {
        return nullptr;
    }
    return path;
}

AudioPlayer* LoadLoop(const char* name, const char* type, int channel) {
    const char* path = SoundPath(name, type);
    return path == nullptr ? nullptr : AudioPlayer::OpenLoop(path, channel);
}

}  // namespace

bool OpenAudio() {
    if (g_device != DeviceState::Closed) {
        return g_device == DeviceState::Open;
    }
    // Set before trying, so every early return below leaves the state Failed and later loads give
    // up at once.
    g_device = DeviceState::Failed;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sys::Log("sound: no audio: %s", SDL_GetError());
        return false;
    }
    // Without MP3 support the device still opens; only MP3 files will then fail to load.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        sys::Log("sound: no MP3 decoder: %s", Mix_GetError());
    }
    // 44100 Hz, stereo, a 1024-sample buffer.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        sys::Log("sound: cannot open the audio device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kMixerChannels);
    // Channels 0 .. 2 are reserved, so a play on channel -1 never picks them and effects never cut
    // a loop.
    Mix_ReserveChannels(kReservedChannels);
    g_device = DeviceState::Open;
    return true;
}

void ShutdownSound() {
    // Players are deleted while the device is still open; the device teardown runs only if it
    // opened, but the count and state are reset either way.
    Replace(g_MusicPlayer, nullptr);
    Replace(g_DriftPlayer, nullptr);
    Replace(g_EnginePlayer, nullptr);
    Replace(g_BlinkerPlayer, nullptr);
    if (g_device == DeviceState::Open) {
        Mix_HaltChannel(-1);
        for (int i = 0; i < g_effectCount; ++i) {
            Mix_FreeChunk(g_effects[i]);
            g_effects[i] = nullptr;
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_effectCount = 0;
    g_device = DeviceState::Closed;
}

SystemSoundID LoadSystemSound(const char* fileName) {
    const char* path = SoundPath(fileName, nullptr);
    if (path == nullptr) {
        return 0;
    }
    // Checked after SoundPath, so the device may already be open when the table is full; with 32
    // effects loaded the 33rd gets 0.
    if (g_effectCount == kMaxSystemSounds) {
        sys::Log("sound: no room for effect %s", fileName);
        return 0;
    }
    Mix_Chunk* chunk = LoadSoundChunk(path);
    if (chunk == nullptr) {
        return 0;
    }
    g_effects[g_effectCount++] = chunk;
    // The id is the new count: the first effect is 1, the third 3, leaving 0 to mean none.
    return static_cast<SystemSoundID>(g_effectCount);
}

void PlaySystemSound(SystemSoundID id) {
    // With three effects loaded, ids 1 to 3 play and 0 or 4 do nothing.
    if (id == 0 || id > static_cast<SystemSoundID>(g_effectCount)) {
        return;
    }
    Mix_Chunk* chunk = g_effects[id - 1];
    // Full volume on whichever channel is free; with none free the effect is dropped.
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) {
        Mix_Volume(channel, MIX_MAX_VOLUME);
    }
}

void LoadMusic(const char* name, const char* type) {
    const char* path = SoundPath(name, type);
    // A failed load still replaces, so the old music is deleted and the music calls become no-ops.
    Replace(g_MusicPlayer, path == nullptr ? nullptr : AudioPlayer::OpenMusic(path));
}

void LoadDriftSound(const char* name, const char* type) {
    // Drift and blinker loops start playing at load, at volume 0; turning them on or off only
    // changes the volume, never starts or stops them.
    Replace(g_DriftPlayer, LoadLoop(name, type, kDriftChannel));
    if (g_DriftPlayer != nullptr) {
        g_DriftPlayer->SetNumberOfLoops(-1);
        g_DriftPlayer->SetVolume(0.0f);
        g_DriftPlayer->PrepareToPlay();
        g_DriftPlayer->Play();
    }
}

void LoadBlinkerSound(const char* name, const char* type) {
    Replace(g_BlinkerPlayer, LoadLoop(name, type, kBlinkerChannel));
    if (g_BlinkerPlayer != nullptr) {
        g_BlinkerPlayer->SetNumberOfLoops(-1);
        g_BlinkerPlayer->SetVolume(0.0f);
        g_BlinkerPlayer->PrepareToPlay();
        g_BlinkerPlayer->Play();
    }
}

void LoadEngineSound(const char* name, const char* type) {
    Replace(g_EnginePlayer, LoadLoop(name, type, kEngineChannel));
    if (g_EnginePlayer != nullptr) {
        g_EnginePlayer->SetNumberOfLoops(-1);
        // Unlike the other two loops, the engine loop is not started here; PlayEngineSound starts
        // it.
        g_EnginePlayer->SetVolume(0.1f);
    }
}

void SetMusicVolume(float volume) {
    if (g_MusicPlayer != nullptr) {
        g_MusicPlayer->SetVolume(volume);
    }
}

void SetMusicLoops(int loops) {
    if (g_MusicPlayer != nullptr) {
        g_MusicPlayer->SetNumberOfLoops(loops);
    }
}

void PlayMusic() {
    if (g_MusicPlayer != nullptr) {
        g_MusicPlayer->PrepareToPlay();
        g_MusicPlayer->Play();
    }
}

void PauseMusic() {
    if (g_MusicPlayer != nullptr) {
        g_MusicPlayer->Pause();
    }
}

void SetDriftSoundOn() {
    if (g_DriftPlayer != nullptr) {
        g_DriftPlayer->SetVolume(0.03f);
    }
}

void SetDriftSoundOff() {
    if (g_DriftPlayer != nullptr) {
        g_DriftPlayer->SetVolume(0.0f);
    }
}

void SetBlinkerSoundOn() {
    if (g_BlinkerPlayer != nullptr) {
        g_BlinkerPlayer->SetVolume(0.3f);
    }
}

void SetBlinkerSoundOff() {
    if (g_BlinkerPlayer != nullptr) {
        g_BlinkerPlayer->SetVolume(0.0f);
    }
}

void PlayEngineSound() {
    if (g_EnginePlayer != nullptr) {
        g_EnginePlayer->PrepareToPlay();
        g_EnginePlayer->Play();
    }
}

void PauseEngineSound() {
    if (g_EnginePlayer != nullptr) {
        g_EnginePlayer->Pause();
    }
}
