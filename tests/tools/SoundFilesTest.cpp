#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/ResourcePath.h"
#include "tools/assetgen/sounds/Measure.h"

// The bundle's sounds as the game's mixer decodes them, measured: lengths,
// seams, levels, and the things each sound has to say.
namespace {

constexpr int kRate = 44100;
constexpr int kMusicLoop = 128 * 22050;  // 32 bars at 120 bpm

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

    // The whole sound decoded by the mixer, full scale = 1; empty on failure.
    static snd::Buffer Decode(const char* name, const char* type = nullptr) {
        snd::Buffer b;
        const char* path = GetResourcePath(name, type);
        if (!path) {
            ADD_FAILURE() << name << " is not in the bundle";
            return b;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(path);
        if (!chunk) {
            ADD_FAILURE() << path << ": " << Mix_GetError();
            return b;
        }
        const int16_t* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        b.resize(chunk->alen / 2);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = s[i] / 32768.0f;
        Mix_FreeChunk(chunk);
        return b;
    }

    static bool ready_;
};
bool SoundFiles::ready_ = false;

struct SoundCase {
    const char* name;
    const char* type;
    int loopSamples;  // whole loop length, 0 for a one-shot
};
// File names as the game asks for them, capitals included.
const SoundCase kSounds[] = {
    {"click1.wav", nullptr, 0},   {"start2.mp3", nullptr, 0},     {"Crash2.wav", nullptr, 0},
    {"horn.wav", nullptr, 0},     {"clap.wav", nullptr, 0},       {"submission2.wav", nullptr, 0},
    {"brake.wav", nullptr, 0},    {"newlife", "mp3", kMusicLoop}, {"driftlow", "mp3", 88200},
    {"engine", "wav", 201 * 768},  // whole firing periods
    {"Blinker", "mp3", 37044},
};

// Second difference at i, reading the buffer round its seam.
float Bend(const snd::Buffer& b, size_t i) {
    const size_t n = b.size();
    return std::fabs(b[(i + n - 1) % n] - 2 * b[i] + b[(i + 1) % n]);
}

}  // namespace

TEST_F(SoundFiles, EverySoundDecodesCleanAtItsLength) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    for (const SoundCase& c : kSounds) {
        SCOPED_TRACE(c.name);
        const snd::Buffer b = Decode(c.name, c.type);
        ASSERT_GT(b.size(), static_cast<size_t>(kRate / 100));
        if (c.loopSamples > 0) {
            // Gapless: the decoder gives exactly the loop, no encoder padding.
            EXPECT_EQ(static_cast<int>(b.size()), c.loopSamples);
        }
        const float peak = snd::Peak(b);
        EXPECT_GT(peak, 0.1f) << "nearly silent";
        EXPECT_LT(peak, 32700 / 32768.0f) << "reaches full scale";
        EXPECT_LT(std::fabs(snd::DcOffset(b)), 0.002) << "DC offset";
    }
    // The loops are looked up with their exact capitals.
    EXPECT_EQ(GetResourcePath("blinker", "mp3"), nullptr);
    EXPECT_EQ(GetResourcePath("crash2.wav", nullptr), nullptr);
}

TEST_F(SoundFiles, LoopsRunOnAcrossTheirSeam) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    for (const SoundCase& c : kSounds) {
        if (c.loopSamples == 0)
            continue;
        SCOPED_TRACE(c.name);
        const snd::Buffer b = Decode(c.name, c.type);
        ASSERT_GT(b.size(), 4u);
        // A step at the seam shows as a bend far beyond the loop's own (the
        // engine's seam sits on a firing, as sharp as every other one).
        std::vector<float> bends(b.size());
        for (size_t i = 0; i < b.size(); ++i)
            bends[i] = Bend(b, i);
        std::vector<float> sorted = bends;
        const size_t q = sorted.size() * 999 / 1000;
        std::nth_element(sorted.begin(), sorted.begin() + q, sorted.end());
        const float limit = 1.5f * sorted[q];
        for (size_t i : {b.size() - 2, b.size() - 1, size_t{0}, size_t{1}})
            EXPECT_LE(bends[i], limit) << "at sample " << i;
    }
}

namespace {

// What the mixer hands to the audio device, collected after the music runs.
struct Tap {
    std::vector<int16_t> samples;
    std::atomic<size_t> count{0};
};

void Collect(void* udata, Uint8* stream, int len) {
    Tap* tap = static_cast<Tap*>(udata);
    const int16_t* s = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) {
        const size_t at = tap->count.load(std::memory_order_relaxed);
        if (at >= tap->samples.size())
            return;
        tap->samples[at] = s[i];
        tap->count.store(at + 1, std::memory_order_release);
    }
}

}  // namespace

// The music plays through the mixer's music stream set to loop endlessly, as
// the game plays it. Started shortly before its end, the stream must run from
// the last sample of the loop straight into the first, without a gap.
TEST_F(SoundFiles, MusicStreamLoopsWithoutAGap) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    // The decoded file is exactly the loop (a padded one would match its
    // own padding in the stream below).
    const snd::Buffer loop = Decode("newlife", "mp3");
    ASSERT_EQ(static_cast<int>(loop.size()), kMusicLoop);
    const long n = static_cast<long>(loop.size());
    std::vector<int16_t> ref(loop.size());
    for (size_t i = 0; i < loop.size(); ++i)
        ref[i] = static_cast<int16_t>(std::lround(loop[i] * 32768.0f));

    Mix_Music* music = Mix_LoadMUS(GetResourcePath("newlife", "mp3"));
    ASSERT_NE(music, nullptr) << Mix_GetError();
    Tap tap;
    tap.samples.resize(static_cast<size_t>(kRate) * 3);
    Mix_SetPostMix(Collect, &tap);
    const double startAt = static_cast<double>(n) / kRate - 0.6;
    ASSERT_EQ(Mix_FadeInMusicPos(music, -1, 0, startAt), 0) << Mix_GetError();
    const size_t want = static_cast<size_t>(kRate * 1.6);
    for (int waited = 0; tap.count.load(std::memory_order_acquire) < want && waited < 8000;
         waited += 10)
        SDL_Delay(10);
    Mix_SetPostMix(nullptr, nullptr);  // takes the audio lock: no callback runs after this
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    const size_t got = tap.count.load(std::memory_order_acquire);
    ASSERT_GE(got, want) << "the music stream did not play";

    // Past the silence before the music started, find where the stream is in
    // the loop, then follow it sample by sample across the seam.
    size_t first = 0;
    while (first < got && tap.samples[first] == 0)
        ++first;
    first += 1024;
    ASSERT_LT(first + static_cast<size_t>(kRate), got);
    constexpr int kProbe = 512, kTolerance = 2;
    long found = -1;
    for (long p = 0; p < n && found < 0; ++p) {
        int k = 0;
        while (k < kProbe && std::abs(tap.samples[first + k] -
                                      ref[static_cast<size_t>((p + k) % n)]) <= kTolerance)
            ++k;
        if (k == kProbe)
            found = p;
    }
    ASSERT_GE(found, 0) << "the stream does not match the decoded loop";
    const long span = static_cast<long>(got - first);
    ASSERT_GT(found + span, n + kRate / 4) << "the capture did not reach past the seam";
    long mismatches = 0, firstMismatch = -1;
    for (long k = 0; k < span; ++k) {
        if (std::abs(tap.samples[first + static_cast<size_t>(k)] -
                     ref[static_cast<size_t>((found + k) % n)]) > kTolerance) {
            ++mismatches;
            if (firstMismatch < 0)
                firstMismatch = (found + k) % n;
        }
    }
    EXPECT_EQ(mismatches, 0) << "the stream leaves the loop at sample " << firstMismatch << " of "
                             << n;
}

TEST_F(SoundFiles, CountdownBeepsWhenTheNumbersShow) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    const snd::Buffer b = Decode("start2.mp3");
    ASSERT_FALSE(b.empty());
    // Onsets: 2 ms blocks rising above a tenth of the peak after a quiet spell.
    constexpr int kBlock = kRate / 500;
    const float peak = snd::Peak(b);
    std::vector<double> onsets;
    bool quiet = true;
    for (size_t at = 0; at + kBlock <= b.size(); at += kBlock) {
        float m = 0;
        for (int i = 0; i < kBlock; ++i)
            m = std::max(m, std::fabs(b[at + i]));
        if (quiet && m > 0.1f * peak)
            onsets.push_back(static_cast<double>(at) / kRate);
        if (m > 0.1f * peak)
            quiet = false;
        else if (m < 0.01f * peak)
            quiet = true;
    }
    const double want[] = {0.6, 1.2, 1.8, 2.4};
    ASSERT_EQ(onsets.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(onsets[k], want[k], 0.01) << "beep " << k;

    // The start tone is pitched above the count beeps.
    auto pitch = [&b](double at) {
        std::vector<double> p;
        snd::AddFramePower(b, static_cast<long>(at * kRate), 4096, false, &p);
        return static_cast<double>(std::max_element(p.begin(), p.end()) - p.begin()) * kRate / 4096;
    };
    EXPECT_GT(pitch(2.45), 1.5 * pitch(0.61));
}

TEST_F(SoundFiles, EffectLoudnessFollowsWhatEachMeans) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    const char* names[] = {"click1.wav", "start2.mp3",      "Crash2.wav", "horn.wav",
                           "clap.wav",   "submission2.wav", "brake.wav"};
    double level[7];
    for (int i = 0; i < 7; ++i) {
        const snd::Buffer b = Decode(names[i]);
        ASSERT_FALSE(b.empty()) << names[i];
        level[i] = snd::LoudestAWeighted(b);
    }
    const double crash = level[2], start = level[1], click = level[0];
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        if (i != 2) {
            EXPECT_LT(level[i], crash) << "the crash is the loudest effect";
        }
        if (i != 0) {
            EXPECT_GT(level[i], click) << "the click is the quietest effect";
        }
    }
    EXPECT_LE(crash - start, 3.0) << "the countdown is within 3 dB of the crash";
}

TEST_F(SoundFiles, EachSoundSaysItsPart) {
    ASSERT_TRUE(ready_) << SDL_GetError();
    // The dead brake pedal: a short low clunk, not a squeal.
    const snd::Buffer brake = Decode("brake.wav");
    ASSERT_FALSE(brake.empty());
    EXPECT_LT(static_cast<double>(brake.size()) / kRate, 0.35);
    const std::vector<double> brakeSpectrum = snd::PowerSpectrum(brake, 2048);
    EXPECT_GT(snd::BandShare(brakeSpectrum, 2048, 0, 1000), 0.75);

    // The coin rings out within about half a second: short, and its notes
    // have died away before the end rather than being cut off.
    const snd::Buffer coin = Decode("submission2.wav");
    ASSERT_GT(coin.size(), static_cast<size_t>(kRate / 10));
    EXPECT_LT(static_cast<double>(coin.size()) / kRate, 0.6);
    float tail = 0;
    for (size_t i = coin.size() - kRate / 10; i < coin.size() - kRate / 20; ++i)
        tail = std::max(tail, std::fabs(coin[i]));
    EXPECT_LT(20 * std::log10(tail / snd::Peak(coin)), -40.0) << "notes still sounding at the end";

    // The crash's weight is in the crunch, not the low thump.
    const snd::Buffer crash = Decode("Crash2.wav");
    ASSERT_FALSE(crash.empty());
    EXPECT_GT(snd::BandShare(snd::PowerSpectrum(crash), 4096, 250, 4000), 0.5);

    // The engine carries between 250 Hz and 2 kHz, where small speakers play.
    const snd::Buffer engine = Decode("engine", "wav");
    ASSERT_FALSE(engine.empty());
    const std::vector<double> engineSpectrum = snd::PowerSpectrum(engine, 4096, true);
    EXPECT_GT(snd::BandShare(engineSpectrum, 4096, 250, 2000), 0.3);
    EXPECT_LT(snd::BandShare(engineSpectrum, 4096, 0, 250), 0.65);

    // The music's tune and pads stand up against the kick and bass.
    const snd::Buffer music = Decode("newlife", "mp3");
    ASSERT_FALSE(music.empty());
    EXPECT_LT(snd::BandShare(snd::PowerSpectrum(music, 4096, true), 4096, 0, 250), 0.55);
}
