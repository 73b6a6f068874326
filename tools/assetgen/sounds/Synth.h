#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small synthesis kit for the game's sounds: mono float buffers at 44.1 kHz,
// oscillators, filters, envelopes, loop helpers and a 16-bit WAV writer.
namespace snd {

inline constexpr int kRate = 44100;
inline constexpr float kPi = 3.14159265358979f;

using Buffer = std::vector<float>;

inline int Samples(double seconds) {
    return static_cast<int>(seconds * kRate + 0.5);
}

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1u) {}
    float Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<float>(s_ & 0xFFFFFF) / 8388607.5f - 1.0f;
    }

private:
    uint32_t s_;
};

// State-variable filter (Chamberlin), for low, band and high pass.
struct Svf {
    float low = 0, band = 0;
    // Returns {low, band, high} through the out parameters for cutoff f Hz
    // and damping q (0.05 resonant .. 1.4 flat).
    void Step(float in, float f, float q, float* lo, float* bp, float* hp);
};

// One-pole low pass.
struct OnePole {
    float y = 0;
    float Step(float x, float cutoffHz);
};

// Adds src into dst at sample offset `at`, times gain. Samples that run past
// the end wrap to the start when `wrap` is set (for loops).
void Mix(Buffer& dst, const Buffer& src, int at, float gain, bool wrap = false);

// Scales to the given peak (0..1) after a gentle saturation that raises the
// loudness (drive > 1 compresses peaks more).
void Master(Buffer& b, float peak, float drive);

// Effects are mastered to loudness rather than to peak: scales the sound so
// its loudest 50 ms reads targetDb A-weighted (see Measure.h), rounding off
// any peak that would pass `ceiling` with a soft knee.
void MasterLoudness(Buffer& b, double targetDb, float ceiling);

// Removes the DC offset: a loop loses its mean (a constant keeps the seam), a
// one-shot its slow drift (below about 10 Hz), so its silent ends stay at zero.
void RemoveDc(Buffer& b, bool loop);

// Short fades at both ends so a one-shot starts and stops without a click.
void FadeEnds(Buffer& b, float inSeconds, float outSeconds);

// Writes 16-bit PCM mono WAV. Returns false on failure.
bool WriteWav(const std::string& path, const Buffer& b);

}  // namespace snd
