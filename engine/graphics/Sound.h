#pragma once
#include <cstdint>

// Effect sounds and the four looping players. The functions are served by the
// platform's mixer; every call comes from the main thread and returns at once.

// Id of a registered effect sound; 0 is no sound.
using SystemSoundID = uint32_t;

// Registers the bundle file `fileName` (name with its extension) as an effect.
// A missing or unreadable file gives 0.
SystemSoundID LoadSystemSound(const char* fileName);
// Fires the effect and forgets it; id 0 does nothing.
void PlaySystemSound(SystemSoundID id);

// A looping player of the platform. Null until loaded; every operation on a
// null player does nothing.
struct AudioPlayer;

extern AudioPlayer* g_MusicPlayer;
extern AudioPlayer* g_DriftPlayer;
extern AudioPlayer* g_EnginePlayer;
extern AudioPlayer* g_BlinkerPlayer;

// Bundle file name.type into its player.
void LoadMusic(const char* name, const char* type);
// Starts at once, endless and silent; made audible by SetDriftSoundOn.
void LoadDriftSound(const char* name, const char* type);
// Starts at once, endless and silent; made audible by SetBlinkerSoundOn.
void LoadBlinkerSound(const char* name, const char* type);
// Endless at volume 0.1, not started.
void LoadEngineSound(const char* name, const char* type);

void SetMusicVolume(float volume);
// Negative: endless; n >= 0: n repeats after the first play.
void SetMusicLoops(int loops);
void PlayMusic();
void PauseMusic();

void SetDriftSoundOn();
void SetDriftSoundOff();
void SetBlinkerSoundOn();
void SetBlinkerSoundOff();

void PlayEngineSound();
void PauseEngineSound();
