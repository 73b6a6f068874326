#pragma once

// The mixer behind the engine's sound functions (engine/graphics/Sound.h).
// The audio device opens on the first load; SDL_AUDIODRIVER=dummy runs it
// without hardware.

// Mixer channels: the three loops own one reserved channel each, effects take
// any of the others.
constexpr int kDriftChannel = 0;
constexpr int kEngineChannel = 1;
constexpr int kBlinkerChannel = 2;
constexpr int kReservedChannels = 3;
constexpr int kMixerChannels = 16;
// Effect ids are 1 .. kMaxSystemSounds.
constexpr int kMaxSystemSounds = 32;

// Opens the device once; false (logged once) when there is no audio, in which
// case every load gives a null handle and the game runs silent.
bool OpenAudio();
// Stops everything, frees every sound, nulls the four player handles and
// closes the device. Run at exit, and by tests between cases.
void ShutdownSound();
