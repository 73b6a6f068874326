/*
 * Writes a mono 16-bit PCM WAV holding a 440 Hz sine at 22050 Hz for the given length, with each
 * header field copied byte for byte from host memory.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Writes a mono 16-bit PCM tone of `seconds`: a stand-in sound file.
inline bool WriteWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    // The frame count is truncated, so 0.5 s gives 11025 frames.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440.0 / rate));
    }
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = frames * 2;
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the fmt chunk and 8 for the
    // data header, then the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    // True only when every write succeeded.
    return bool(out);
}
