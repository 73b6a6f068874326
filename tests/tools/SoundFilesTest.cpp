#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/system/ResourcePath.h"

namespace {

constexpr int kRate = 44100;

class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
        ready_ = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) == 0;
        Mix_Init(MIX_INIT_MP3);
    }
    static void TearDownTestSuite() {
        if (ready_)
            Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
        sys::SetBundleDirectory(nullptr);
    }
    static bool ready_;
};
bool SoundFiles::ready_ = false;

}  // namespace

TEST_F(SoundFiles, EverySoundDecodesAndIsMasteredLoud) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    struct Case {
        const char* name;
        const char* type;
        int loopSamples;  // whole loop length, 0 for a one-shot
    };
    // File names as the game asks for them, capitals included.
    const Case cases[] = {
        {"click1.wav", nullptr, 0}, {"start2.mp3", nullptr, 0}, {"Crash2.wav", nullptr, 0},
        {"horn.wav", nullptr, 0},   {"clap.wav", nullptr, 0},   {"submission2.wav", nullptr, 0},
        {"brake.wav", nullptr, 0},  {"newlife", "mp3", 2822400}, {"driftlow", "mp3", 88200},
        {"engine", "wav", 154368},   {"Blinker", "mp3", 37044},
    };
    for (const Case& c : cases) {
        const char* path = GetResourcePath(c.name, c.type);
        ASSERT_NE(path, nullptr) << c.name << " is not in the bundle";
        Mix_Chunk* chunk = Mix_LoadWAV(path);
        ASSERT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        const int samples = static_cast<int>(chunk->alen / 2);
        const int16_t* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        int peak = 0;
        for (int i = 0; i < samples; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(samples, kRate / 100) << c.name;
        EXPECT_GT(peak, 26000) << c.name << " is too quiet";
        if (c.loopSamples > 0) {
            // Gapless: the decoder gives exactly the loop, no encoder padding.
            EXPECT_EQ(samples, c.loopSamples) << c.name;
        }
        Mix_FreeChunk(chunk);
    }
    // The loops are looked up with their exact capitals.
    EXPECT_EQ(GetResourcePath("blinker", "mp3"), nullptr);
    EXPECT_EQ(GetResourcePath("crash2.wav", nullptr), nullptr);
}
