#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/Sound.h"
#include "engine/system/ResourcePath.h"
#include "platform/AudioPlayer.h"
#include "platform/SoundSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WavFile.h"

namespace {

namespace fs = std::filesystem;

int Volume(float v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

class SoundTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // Never the real speakers.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = fs::temp_directory_path() / ("velkurano-sound-" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (const char* name : {"click1.wav", "horn.wav", "engine.wav", "newlife.wav",
                                 "driftlow.wav", "Blinker.wav"}) {
            WriteWav((dir / name).string(), 2.0);
        }
        sys::SetBundleDirectory(dir.c_str());
    }

    void TearDown() override {
        ShutdownSound();
        sys::SetBundleDirectory(nullptr);
        fs::remove_all(dir);
    }

    void LoadAll() {
        LoadMusic("newlife", "wav");
        LoadDriftSound("driftlow", "wav");
        LoadEngineSound("engine", "wav");
        LoadBlinkerSound("Blinker", "wav");
        ASSERT_NE(g_MusicPlayer, nullptr);
        ASSERT_NE(g_DriftPlayer, nullptr);
        ASSERT_NE(g_EnginePlayer, nullptr);
        ASSERT_NE(g_BlinkerPlayer, nullptr);
    }
};

TEST_F(SoundTest, StartUpLeavesLoopsInTheirFirstState) {
    LoadAll();
    SetMusicLoops(-1);
    SetMusicVolume(0.05f);

    // Drift and blinker run silently from loading on; the engine waits for driving.
    EXPECT_TRUE(g_DriftPlayer->IsPlaying());
    EXPECT_TRUE(g_BlinkerPlayer->IsPlaying());
    EXPECT_FALSE(g_EnginePlayer->IsPlaying());
    EXPECT_EQ(Mix_Volume(kDriftChannel, -1), 0);
    EXPECT_EQ(Mix_Volume(kBlinkerChannel, -1), 0);
    EXPECT_EQ(g_EnginePlayer->volume, 0.1f);
    EXPECT_EQ(Mix_GetChunk(kDriftChannel), g_DriftPlayer->chunk);
    EXPECT_EQ(Mix_GetChunk(kBlinkerChannel), g_BlinkerPlayer->chunk);

    // Music is loaded, endless at 0.05, but not started until asked.
    EXPECT_FALSE(g_MusicPlayer->IsPlaying());
    EXPECT_EQ(g_MusicPlayer->numberOfLoops, -1);
    EXPECT_EQ(Mix_VolumeMusic(-1), Volume(0.05f));
    PlayMusic();
    EXPECT_TRUE(g_MusicPlayer->IsPlaying());
    EXPECT_TRUE(Mix_PlayingMusic());

    PlayEngineSound();
    EXPECT_TRUE(g_EnginePlayer->IsPlaying());
    EXPECT_EQ(Mix_GetChunk(kEngineChannel), g_EnginePlayer->chunk);
    EXPECT_EQ(Mix_Volume(kEngineChannel, -1), Volume(0.1f));
}

TEST_F(SoundTest, VolumeSwitchesAreImmediateAndNeverRestartTheLoop) {
    LoadAll();
    struct Case {
        void (*call)();
        int channel;
        float volume;
    };
    const Case cases[] = {
        {SetDriftSoundOn, kDriftChannel, 0.03f},    {SetDriftSoundOff, kDriftChannel, 0.0f},
        {SetBlinkerSoundOn, kBlinkerChannel, 0.3f}, {SetBlinkerSoundOff, kBlinkerChannel, 0.0f},
        {SetDriftSoundOn, kDriftChannel, 0.03f},    {SetBlinkerSoundOn, kBlinkerChannel, 0.3f},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(Mix_Volume(c.channel, -1), Volume(c.volume)) << "channel " << c.channel;
        EXPECT_TRUE(Mix_Playing(c.channel));
        EXPECT_FALSE(Mix_Paused(c.channel));
    }
    EXPECT_TRUE(g_DriftPlayer->IsPlaying());
    EXPECT_TRUE(g_BlinkerPlayer->IsPlaying());
}

TEST_F(SoundTest, PauseForTheMenuThenPlayResumes) {
    LoadAll();
    PlayEngineSound();
    SetDriftSoundOn();
    SetBlinkerSoundOn();

    // Entering the pause screen mid-drift.
    SetDriftSoundOff();
    PauseEngineSound();
    SetBlinkerSoundOff();
    EXPECT_TRUE(g_EnginePlayer->IsPaused());
    EXPECT_TRUE(Mix_Paused(kEngineChannel));
    EXPECT_EQ(Mix_Volume(kDriftChannel, -1), 0);
    EXPECT_EQ(Mix_Volume(kBlinkerChannel, -1), 0);

    PlayEngineSound();
    EXPECT_TRUE(g_EnginePlayer->IsPlaying());
    EXPECT_FALSE(Mix_Paused(kEngineChannel));
    EXPECT_EQ(Mix_GetChunk(kEngineChannel), g_EnginePlayer->chunk);

    // Pausing twice and playing twice are harmless.
    PauseEngineSound();
    PauseEngineSound();
    PlayEngineSound();
    PlayEngineSound();
    EXPECT_TRUE(g_EnginePlayer->IsPlaying());
}

TEST_F(SoundTest, MusicResumesWhereItWasPaused) {
    LoadAll();
    SetMusicLoops(-1);
    PlayMusic();
    // The dummy driver consumes audio in real time; wait until some has played.
    double before = 0;
    for (int i = 0; i < 300 && before < 0.2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        before = Mix_GetMusicPosition(g_MusicPlayer->music);
    }
    ASSERT_GE(before, 0.2);
    PauseMusic();
    EXPECT_TRUE(g_MusicPlayer->IsPaused());
    const double paused = Mix_GetMusicPosition(g_MusicPlayer->music);
    PlayMusic();
    EXPECT_TRUE(g_MusicPlayer->IsPlaying());
    EXPECT_GE(Mix_GetMusicPosition(g_MusicPlayer->music), paused);
}

TEST_F(SoundTest, EffectsUseFreeChannelsOnly) {
    LoadAll();
    PlayEngineSound();
    const SystemSoundID click = LoadSystemSound("click1.wav");
    const SystemSoundID horn = LoadSystemSound("horn.wav");
    EXPECT_NE(click, 0u);
    EXPECT_NE(horn, 0u);
    EXPECT_NE(click, horn);

    // More effects at once than there are channels: the extra ones are dropped.
    for (int i = 0; i < 2 * kMixerChannels; ++i) {
        PlaySystemSound(i % 2 ? click : horn);
    }
    EXPECT_EQ(Mix_Playing(-1), kMixerChannels);
    EXPECT_EQ(Mix_GetChunk(kDriftChannel), g_DriftPlayer->chunk);
    EXPECT_EQ(Mix_GetChunk(kEngineChannel), g_EnginePlayer->chunk);
    EXPECT_EQ(Mix_GetChunk(kBlinkerChannel), g_BlinkerPlayer->chunk);
}

TEST_F(SoundTest, MissingFilesLeaveNullHandlesAndEveryOperationIsHarmless) {
    LogCapture log;
    LoadMusic("nomusic", "mp3");
    LoadDriftSound("nodrift", "mp3");
    LoadEngineSound("noengine", "wav");
    LoadBlinkerSound("noblinker", "mp3");
    LoadMusic(nullptr, nullptr);
    EXPECT_EQ(g_MusicPlayer, nullptr);
    EXPECT_EQ(g_DriftPlayer, nullptr);
    EXPECT_EQ(g_EnginePlayer, nullptr);
    EXPECT_EQ(g_BlinkerPlayer, nullptr);
    EXPECT_EQ(LoadSystemSound("nothere.wav"), 0u);
    EXPECT_EQ(LoadSystemSound(nullptr), 0u);

    for (auto call : {PlayMusic, PauseMusic, SetDriftSoundOn, SetDriftSoundOff, SetBlinkerSoundOn,
                      SetBlinkerSoundOff, PlayEngineSound, PauseEngineSound}) {
        call();
    }
    SetMusicLoops(-1);
    SetMusicVolume(0.05f);
    PlaySystemSound(0);
    PlaySystemSound(12345);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SoundTest, UndecodableFileIsLoggedAndLeftNull) {
    std::ofstream(dir / "broken.wav") << "not a sound";
    LogCapture log;
    LoadEngineSound("broken", "wav");
    EXPECT_EQ(g_EnginePlayer, nullptr);
    EXPECT_EQ(LoadSystemSound("broken.wav"), 0u);
    EXPECT_TRUE(log.Contains("broken.wav"));
    PlayEngineSound();
}

TEST_F(SoundTest, BundleSoundsDecode) {
    sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    if (GetResourcePath("newlife", "mp3") == nullptr) {
        GTEST_SKIP() << "bundle has no sounds yet";
    }
    LoadMusic("newlife", "mp3");
    LoadDriftSound("driftlow", "mp3");
    LoadEngineSound("engine", "wav");
    LoadBlinkerSound("Blinker", "mp3");
    EXPECT_NE(g_MusicPlayer, nullptr);
    EXPECT_NE(g_DriftPlayer, nullptr);
    EXPECT_NE(g_EnginePlayer, nullptr);
    EXPECT_NE(g_BlinkerPlayer, nullptr);
    for (const char* name : {"click1.wav", "start2.mp3", "Crash2.wav", "horn.wav", "clap.wav",
                             "submission2.wav", "brake.wav"}) {
        EXPECT_NE(LoadSystemSound(name), 0u) << name;
    }
}

}  // namespace
