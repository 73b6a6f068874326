/*
 * Exercises the sound layer on SDL_mixer with the dummy audio driver. The fixture writes short WAV
 * files into a per-process temporary directory, makes it the bundle directory, and calls
 * ShutdownSound after each test so the global players start out null. The fixture tests load the
 * music, drift, engine and blinker players, then check mixer channel state, volumes, pause and
 * resume, and that effects use only free channels. They also check that missing, undecodable or
 * badly headed files leave null players and one log line each. Other tests build WAV and MP3
 * images byte by byte and feed them to CheckSoundHeader and CheckSoundFile, including a LAME-made
 * bundle MP3.
 */
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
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
#include "platform/SoundFileCheck.h"
#include "platform/SoundSystem.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempBundle.h"
#include "tests/support/WavFile.h"

namespace {

namespace fs = std::filesystem;

// Turns a 0..1 fraction into the mixer's integer scale, rounded to nearest: with MIX_MAX_VOLUME at
// 128, 0.05 gives 6.4, which rounds to 6, and 0.1 gives 12.8, which rounds to 13.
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
        // These are the names that LoadAll and the effect tests look up in the bundle directory.
        for (const char* name : {"click1.wav", "horn.wav", "engine.wav", "newlife.wav",
                                 "driftlow.wav", "Blinker.wav"}) {
            WriteWav((dir / name).string(), 2.0);
        }
        sys::SetBundleDirectory(dir.c_str());
    }

    void TearDown() override {
        // Shut down before the directory is removed, so no player still holds a file from it and
        // the next test starts with null globals.
        ShutdownSound();
        sys::SetBundleDirectory(nullptr);
        fs::remove_all(dir);
    }

    // A failed ASSERT here returns only from this helper; the calling test carries on, and its
    // later dereferences of the globals rely on these checks.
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
    // The engine's 0.1 is stored on the player while it is idle; the engine channel only gets it
    // when PlayEngineSound starts the loop, as checked below.
    EXPECT_EQ(g_EnginePlayer->volume, 0.1f);
    EXPECT_EQ(Mix_GetChunk(kDriftChannel), g_DriftPlayer->chunk);
    EXPECT_EQ(Mix_GetChunk(kBlinkerChannel), g_BlinkerPlayer->chunk);

    // Music is loaded, endless at 0.05, but not started until asked.
    EXPECT_FALSE(g_MusicPlayer->IsPlaying());
    EXPECT_EQ(g_MusicPlayer->numberOfLoops, -1);
    // The music volume reaches the mixer as soon as it is set, before playback starts.
    EXPECT_EQ(Mix_VolumeMusic(-1), Volume(0.05f));
    PlayMusic();
    EXPECT_TRUE(g_MusicPlayer->IsPlaying());
    EXPECT_TRUE(Mix_PlayingMusic());

    PlayEngineSound();
    EXPECT_TRUE(g_EnginePlayer->IsPlaying());
    EXPECT_EQ(Mix_GetChunk(kEngineChannel), g_EnginePlayer->chunk);
    EXPECT_EQ(Mix_Volume(kEngineChannel, -1), Volume(0.1f));
}

// Each switch may change only the channel volume: after every call the loop channel must still be
// playing and unpaused. For example, 0.03 maps to 4 and 0.3 maps to 38.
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
    // Polls every 10 ms for at most 3 s until at least 0.2 s of music has played, so pausing
    // happens at a nonzero position.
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
    // On resume the position must not fall back below the paused one; a restart would reset it
    // towards zero.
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

// Each missing file is named in the log; everything else stays quiet.
TEST_F(SoundTest, MissingFilesAreNamedLeaveNullHandlesAndEveryOperationIsHarmless) {
    LogCapture log;
    LoadMusic("nomusic", "mp3");
    LoadDriftSound("nodrift", "mp3");
    LoadEngineSound("noengine", "wav");
    LoadBlinkerSound("noblinker", "mp3");
    // A null name adds no log line, so only the five named files below appear, in call order.
    LoadMusic(nullptr, nullptr);
    EXPECT_EQ(g_MusicPlayer, nullptr);
    EXPECT_EQ(g_DriftPlayer, nullptr);
    EXPECT_EQ(g_EnginePlayer, nullptr);
    EXPECT_EQ(g_BlinkerPlayer, nullptr);
    EXPECT_EQ(LoadSystemSound("nothere.wav"), 0u);
    EXPECT_EQ(LoadSystemSound(nullptr), 0u);

    // Every operation must be harmless while all four players are null.
    for (auto call : {PlayMusic, PauseMusic, SetDriftSoundOn, SetDriftSoundOff, SetBlinkerSoundOn,
                      SetBlinkerSoundOff, PlayEngineSound, PauseEngineSound}) {
        call();
    }
    SetMusicLoops(-1);
    SetMusicVolume(0.05f);
    // Both id 0, which a failed load returns, and an id never handed out must be ignored.
    PlaySystemSound(0);
    PlaySystemSound(12345);
    const std::vector<std::string> missing = {"nomusic.mp3", "nodrift.mp3", "noengine.wav",
                                              "noblinker.mp3", "nothere.wav"};
    ASSERT_EQ(missing.size(), log.lines.size());
    for (size_t i = 0; i < missing.size(); ++i) {
        EXPECT_NE(std::string::npos, log.lines[i].find(missing[i])) << log.lines[i];
    }
}

TEST_F(SoundTest, UndecodableFileIsLoggedAndLeftNull) {
    std::ofstream(dir / "broken.wav") << "not a sound";
    LogCapture log;
    LoadEngineSound("broken", "wav");
    EXPECT_EQ(g_EnginePlayer, nullptr);
    EXPECT_EQ(LoadSystemSound("broken.wav"), 0u);
    EXPECT_TRUE(log.Contains("broken.wav"));
    // Must not crash with the engine player left null.
    PlayEngineSound();
}

// A WAV file whose header fields can be set one by one.
struct WavSpec {
    // The defaults make a valid mono 16-bit PCM file; each refused case in the tests changes one
    // field.
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels x bytes per sample
    uint32_t dataBytes = 4000;
    // Kept apart from dataBytes so the data chunk can claim more bytes than the file holds.
    uint32_t written = 4000;  // data bytes actually in the file
    // format and data switch their whole chunks off, for the missing-chunk cases.
    bool format = true;
    bool data = true;

    // The RIFF size is 36 + written: 4 bytes for "WAVE", 24 for the fmt chunk and its header, and
    // 8 for the data chunk header.
    std::string Bytes() const {
        std::string out;
        // Integers are appended in host byte order, which matches the little-endian WAV fields
        // only on a little-endian host.
        auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&out](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
        out += "RIFF";
        u32(36 + written);
        out += "WAVE";
        if (format) {
            out += "fmt ";
            u32(16);
            u16(tag);
            u16(channels);
            u32(rate);
            const uint16_t align =
                blockAlign >= 0 ? uint16_t(blockAlign) : uint16_t(channels * bits / 8);
            // The byte rate follows the block size, e.g. 22050 * 2 = 44100 for the mono 16-bit
            // default.
            u32(rate * align);
            u16(align);
            u16(bits);
        }
        if (data) {
            out += "data";
            u32(dataBytes);
            out.append(written, '\0');
        }
        return out;
    }
};

// Returns the default spec with one change applied, so each table row names only what it breaks.
WavSpec With(void (*change)(WavSpec&)) {
    WavSpec w;
    change(w);
    return w;
}

// An MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz, mono: 417 bytes a
// frame) followed by `size` - 4 zero bytes.
std::string Mp3(unsigned char third, size_t size) {
    // Two fixed leading bytes, a caller-chosen third and a fixed fourth, then zero padding up to
    // `size`.
    std::string out("\xff\xfb", 2);
    out.push_back(char(third));
    out.push_back(char(0xc4));
    out.resize(size, '\0');
    return out;
}

// Every refused case must also give a reason string; accepted cases need not.
TEST(SoundFileCheck, HeadersTheMixerCannotTakeAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    // A 10-byte ID3 header followed by 16 zero bytes; the last case changes byte 6 so the header
    // announces a tag longer than the file.
    std::string id3("ID3\x04\0\0\0\0\0\x10", 10);
    id3.append(16, '\0');
    const Case cases[] = {
        {"mono 16-bit WAV", WavSpec().Bytes(), true},
        {"stereo 8-bit WAV", With([](WavSpec& w) { w.channels = 2, w.bits = 8; }).Bytes(), true},
        {"float WAV", With([](WavSpec& w) { w.tag = 3, w.bits = 32; }).Bytes(), true},
        {"no channels", With([](WavSpec& w) { w.channels = 0; }).Bytes(), false},
        {"nine channels", With([](WavSpec& w) { w.channels = 9; }).Bytes(), false},
        {"no rate", With([](WavSpec& w) { w.rate = 0; }).Bytes(), false},
        {"12-bit samples", With([](WavSpec& w) { w.bits = 12; }).Bytes(), false},
        {"no sample size", With([](WavSpec& w) { w.bits = 0; }).Bytes(), false},
        {"block size", With([](WavSpec& w) { w.blockAlign = 3; }).Bytes(), false},
        {"ADPCM", With([](WavSpec& w) { w.tag = 2; }).Bytes(), false},
        {"data past the end", With([](WavSpec& w) { w.dataBytes = 1 << 30; }).Bytes(), false},
        {"empty data", With([](WavSpec& w) { w.dataBytes = w.written = 0; }).Bytes(), false},
        {"no data chunk", With([](WavSpec& w) { w.data = false; }).Bytes(), false},
        {"no format chunk", With([](WavSpec& w) { w.format = false; }).Bytes(), false},
        {"header cut short", WavSpec().Bytes().substr(0, 30), false},
        {"text", "not a sound", false},
        {"empty file", "", false},
        {"MP3 frame", Mp3(0x90, 2000), true},
        {"MP3 after a tag", id3 + Mp3(0x90, 2000), true},
        {"MP3 reserved rate", Mp3(0x9c, 2000), false},
        {"MP3 free bit rate", Mp3(0x00, 2000), false},
        {"MP3 frame past the end", Mp3(0x90, 100), false},
        {"MP3 tag past the end", std::string(id3).replace(6, 1, "\x7f") + Mp3(0x90, 2000), false},
    };
    for (const Case& c : cases) {
        const char* reason = nullptr;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // Here the head and the total length are both the whole buffer, so only the header rules
        // decide the result.
        EXPECT_EQ(CheckSoundHeader(bytes, c.bytes.size(), c.bytes.size(), &reason), c.ok)
            << c.what << ": " << (reason ? reason : "");
        if (!c.ok) {
            EXPECT_NE(reason, nullptr) << c.what;
        }
    }
}

// LAME keeps a checksum of its own tag and one of the whole stream after the
// tag's frame: any change to an MP3 it made is found before the decoder
// meets it, and a file cut short by the length the tag gives.
TEST(SoundFileCheck, AnMp3MadeByLameIsCheckedWhole) {
    // A real encoder's file from the bundle, large enough for changes in its tag, in the middle
    // and at the end to land in different places.
    const std::string whole = ReadAll(std::string(VELKURANO_BUNDLE_DIR) + "/start2.mp3");
    ASSERT_GT(whole.size(), 4000u);
    // Flipping bit 0x20 of a single byte is enough to break a checksum.
    auto changed = [&whole](size_t at) {
        std::string bytes = whole;
        bytes[at] = char(bytes[at] ^ 0x20);
        return bytes;
    };
    std::string id3v2("ID3\x04\0\0\0\0\0\x10", 10);
    id3v2.append(16, '\0');
    std::string oldLame = whole;
    // Rewrites the encoder string in the tag; per its case, such a file passes both checks without
    // checksums.
    oldLame.replace(oldLame.find("LAME3."), 9, "LAME3.88 ");
    struct Case {
        const char* what;
        std::string bytes;
        bool header;    // the header check passes
        bool file;      // and the whole file
        size_t offset;  // where the first frame starts
    };
    const Case cases[] = {
        {"as made", whole, true, true, 0},
        {"its tag changed", changed(60), false, false, 0},
        {"its stream changed", changed(whole.size() / 2), true, false, 0},
        {"its last byte changed", changed(whole.size() - 1), true, false, 0},
        {"cut to half", whole.substr(0, whole.size() / 2), false, false, 0},
        {"one byte short", whole.substr(0, whole.size() - 1), false, false, 0},
        {"with a tag behind it", whole + "TAG" + std::string(125, ' '), true, true, 0},
        {"with a tag before it", id3v2 + whole, true, true, id3v2.size()},
        {"by a LAME before checksums", oldLame, true, true, 0},
    };
    TempBundle bundle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* reason = nullptr;
        SoundStreamCheck stream;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // The header check sees at most kSoundHeadBytes but is given the real total length, so
        // truncated files are refused already at this stage.
        const size_t head = std::min(c.bytes.size(), kSoundHeadBytes);
        EXPECT_EQ(CheckSoundHeader(bytes, head, c.bytes.size(), &reason, &stream), c.header)
            << (reason ? reason : "");
        if (c.header && c.bytes != oldLame) {
            // The checked stream starts after the 417-byte tag frame and ends where the encoder's
            // stream ends; in the trailing-tag case the 128 bytes of "TAG" plus 125 spaces lie
            // outside that range.
            EXPECT_EQ(stream.from, c.offset + 417);  // the tag's own frame
            EXPECT_EQ(stream.to, c.offset + whole.size());
        }
        ASSERT_TRUE(bundle.AddFile("s.mp3", c.bytes));
        LogCapture log;
        // A refused file logs exactly one "sound: refused" line naming its path; an accepted file
        // logs nothing.
        EXPECT_EQ(CheckSoundFile(bundle.Path("s.mp3").c_str()), c.file);
        EXPECT_EQ(log.lines.size(), c.file ? 0u : 1u);
        EXPECT_TRUE(c.file || log.Contains("sound: refused " + bundle.Path("s.mp3")));
    }
}

TEST_F(SoundTest, BadHeadersGiveNullPlayersAndALogLineForEveryKindOfSound) {
    const WavSpec bad[] = {
        With([](WavSpec& w) { w.channels = 0; }),
        With([](WavSpec& w) { w.rate = 0; }),
        With([](WavSpec& w) { w.bits = 12; }),
        With([](WavSpec& w) { w.dataBytes = 1 << 30; }),
    };
    for (const WavSpec& w : bad) {
        // The same bytes are written under the extension and without it, so both lookup paths are
        // tested.
        std::ofstream(dir / "bad.wav", std::ios::binary) << w.Bytes();
        // Without an extension the mixer goes by content alone.
        std::ofstream(dir / "bad", std::ios::binary) << w.Bytes();
        LogCapture log;
        LoadMusic("bad", "wav");
        EXPECT_EQ(g_MusicPlayer, nullptr);
        LoadMusic("bad", nullptr);
        EXPECT_EQ(g_MusicPlayer, nullptr);
        LoadDriftSound("bad", "wav");
        LoadEngineSound("bad", "wav");
        LoadBlinkerSound("bad", "wav");
        EXPECT_EQ(g_DriftPlayer, nullptr);
        EXPECT_EQ(g_EnginePlayer, nullptr);
        EXPECT_EQ(g_BlinkerPlayer, nullptr);
        EXPECT_EQ(LoadSystemSound("bad.wav"), 0u);
        EXPECT_EQ(LoadSystemSound("bad"), 0u);
        // Seven loads (music twice, drift, engine, blinker and two effects) give seven lines, each
        // naming the bad file's path.
        ASSERT_EQ(log.lines.size(), 7u);
        for (const std::string& line : log.lines) {
            EXPECT_NE(line.find((dir / "bad").string()), std::string::npos) << line;
        }
        PlayMusic();
        PlayEngineSound();
        // Shutting down between specs clears the players, so each spec starts from null.
        ShutdownSound();
    }
    // A good file under the same names still loads.
    std::ofstream(dir / "bad", std::ios::binary) << WavSpec().Bytes();
    LoadMusic("bad", nullptr);
    EXPECT_NE(g_MusicPlayer, nullptr);
}

TEST_F(SoundTest, FileWithAGoodHeaderThatDoesNotDecodeIsLoggedAndLeftNull) {
    // Keeps the valid four-byte frame header and fills the rest with i * 37 wrapped to a byte, so
    // the file passes the header check but cannot be decoded.
    std::string junk = Mp3(0x90, 600);
    for (size_t i = 4; i < junk.size(); ++i) {
        junk[i] = char(i * 37);
    }
    std::ofstream(dir / "junk.mp3", std::ios::binary) << junk;
    LogCapture log;
    LoadMusic("junk", "mp3");
    LoadEngineSound("junk", "mp3");
    EXPECT_EQ(g_EnginePlayer, nullptr);
    EXPECT_EQ(LoadSystemSound("junk.mp3"), 0u);
    EXPECT_TRUE(log.Contains("junk.mp3"));
    PlayMusic();
    PlayEngineSound();
}

// Any log line from loading the real bundle is reported as a test failure.
TEST_F(SoundTest, BundleSoundsDecode) {
    // The bundle is generated with the build: a missing file is a fault.
    sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    LogCapture log;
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
    for (const std::string& line : log.lines) {
        ADD_FAILURE() << line;
    }
}

}  // namespace
