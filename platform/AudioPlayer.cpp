/*
 * Wraps SDL_mixer for the engine's looping players. OpenMusic and OpenLoop decode a file into a
 * heap-allocated AudioPlayer that the caller deletes; the destructor halts and frees what it
 * holds. Play, Pause and the state queries combine the player's own started and paused flags with
 * MixerHasIt, which asks the mixer whether the stream or channel still carries this sound. A sound
 * that ended by itself is therefore started again by Play.
 */
#include "platform/AudioPlayer.h"

#include <cmath>

#include "engine/system/Log.h"

namespace {

int MixerVolume(float volume) {
    // Maps the 0..1 volume onto the mixer's 0..MIX_MAX_VOLUME scale, rounded: 0.5 gives 64 of 128.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

}  // namespace

AudioPlayer* AudioPlayer::OpenMusic(const char* path) {
    Mix_Music* music = Mix_LoadMUS(path);
    if (music == nullptr) {
        sys::Log("sound: cannot decode %s: %s", path, Mix_GetError());
        return nullptr;
    }
    AudioPlayer* player = new AudioPlayer;
    player->music = music;
    player->path = path;
    return player;
}

Mix_Chunk* LoadSoundChunk(const char* path) {
    // The mixer's own file loader leaves its file record behind when it cannot
    // decode the file; holding the record here closes it on every way out.
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        sys::Log("sound: cannot read %s: %s", path, SDL_GetError());
        return nullptr;
    }
    // Passing 0 leaves the file open for this function, which closes it right after, whether
    // decoding worked or not.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (chunk == nullptr) {
        sys::Log("sound: cannot decode %s: %s", path, Mix_GetError());
    }
    return chunk;
}

AudioPlayer* AudioPlayer::OpenLoop(const char* path, int channel) {
    Mix_Chunk* chunk = LoadSoundChunk(path);
    if (chunk == nullptr) {
        return nullptr;
    }
    AudioPlayer* player = new AudioPlayer;
    player->chunk = chunk;
    player->path = path;
    player->channel = channel;
    return player;
}

AudioPlayer::~AudioPlayer() {
    if (music != nullptr) {
        Mix_FreeMusic(music);  // halts it first when it is the one playing
    }
    if (chunk != nullptr) {
        // Halting first keeps the channel from playing a chunk that is about to be freed.
        Mix_HaltChannel(channel);
        Mix_FreeChunk(chunk);
    }
}

void AudioPlayer::SetNumberOfLoops(int loops) {
    numberOfLoops = loops;
}

void AudioPlayer::SetVolume(float newVolume) {
    volume = newVolume < 0.0f ? 0.0f : (newVolume > 1.0f ? 1.0f : newVolume);
    if (music != nullptr) {
        // Music volume belongs to the one music stream, so it applies to whatever music plays; a
        // chunk's volume stays on its channel.
        Mix_VolumeMusic(MixerVolume(volume));
    } else {
        Mix_Volume(channel, MixerVolume(volume));
    }
}

bool AudioPlayer::MixerHasIt() const {
    if (music != nullptr) {
        return Mix_PlayingMusic() != 0;
    }
    // A channel counts only while it still plays this chunk. Once the loop has finished, Play
    // starts it afresh.
    return Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
}

void AudioPlayer::Start() {
    if (music != nullptr) {
        Mix_ResumeMusic();
        Mix_VolumeMusic(MixerVolume(volume));
        // The music stream counts plays, a channel counts repeats.
        if (Mix_PlayMusic(music, numberOfLoops < 0 ? -1 : numberOfLoops + 1) != 0) {
            sys::Log("sound: cannot play music %s: %s", path.c_str(), Mix_GetError());
            return;
        }
    } else {
        Mix_Volume(channel, MixerVolume(volume));
        if (Mix_PlayChannel(channel, chunk, numberOfLoops < 0 ? -1 : numberOfLoops) < 0) {
            sys::Log("sound: cannot play %s on channel %d: %s", path.c_str(), channel,
                     Mix_GetError());
            return;
        }
    }
    // Reached only when the mixer took the sound. A failed start leaves the flags as they were.
    started = true;
    paused = false;
}

void AudioPlayer::Play() {
    if (started && MixerHasIt()) {
        // A playing, unpaused sound falls through to return untouched, so calling Play again never
        // restarts it.
        if (paused) {
            if (music != nullptr) {
                Mix_ResumeMusic();
            } else {
                Mix_Resume(channel);
            }
            paused = false;
        }
        return;
    }
    Start();
}

void AudioPlayer::Pause() {
    if (!started || paused) {
        return;
    }
    if (music != nullptr) {
        Mix_PauseMusic();
    } else {
        Mix_Pause(channel);
    }
    paused = true;
}

bool AudioPlayer::IsPlaying() const {
    return started && !paused && MixerHasIt();
}

bool AudioPlayer::IsPaused() const {
    return started && paused && MixerHasIt();
}
