#pragma once
#include <SDL2/SDL_mixer.h>

#include <string>

// A whole sound file decoded into memory for the mixer; null (logged) when it
// cannot be read or decoded.
Mix_Chunk* LoadSoundChunk(const char* path);

// The platform's looping player behind the engine's player handles. Music plays
// on the mixer's music stream (one at a time); every other player owns one
// reserved mixer channel, so effects never steal it.
struct AudioPlayer {
    Mix_Music* music = nullptr;
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    std::string path;  // the file, for the log
    // Negative: endless; n >= 0: n repeats after the first play.
    int numberOfLoops = 0;
    float volume = 1.0f;
    bool started = false;
    bool paused = false;

    // Null when the file cannot be decoded (logged) or the mixer is closed.
    static AudioPlayer* OpenMusic(const char* path);
    static AudioPlayer* OpenLoop(const char* path, int channel);

    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    ~AudioPlayer();

    void SetNumberOfLoops(int loops);
    // Clamped to 0..1; heard from the mixer's next buffer on.
    void SetVolume(float newVolume);
    void PrepareToPlay() {}
    // Resumes where Pause left off; starts from the beginning when stopped or
    // finished; does nothing while already playing.
    void Play();
    void Pause();

    // Running and not paused (a silent loop at volume 0 counts as playing).
    bool IsPlaying() const;
    bool IsPaused() const;

private:
    bool MixerHasIt() const;
    void Start();
};
