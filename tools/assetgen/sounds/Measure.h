#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/sounds/Synth.h"

// Measurements of a sound as the player hears it: A-weighted loudness, DC
// offset, peak and the share of its energy in a frequency band. The mastering
// uses the same meter the tests check against.
namespace snd {

// The signal through an A-weighting filter (0 dB at 1 kHz).
Buffer AWeighted(const Buffer& b);

// A-weighted level of the loudest window (50 ms by default), in dB relative
// to full scale: a full-scale 1 kHz sine reads -3.0.
double LoudestAWeighted(const Buffer& b, double windowSeconds = 0.05);

double DcOffset(const Buffer& b);  // mean sample value, full scale = 1
float Peak(const Buffer& b);

// Adds the power of one Hann-windowed frame of `size` samples (a power of
// two) from `start` into power (size / 2 + 1 bins); samples outside the
// buffer are silence, or wrap round for loops. A full-scale sine reaches
// (size / 4)^2 in its bin.
void AddFramePower(const Buffer& b, long start, int size, bool loop, std::vector<double>* power);

// Power spectrum summed over Hann-windowed frames of `size` samples (a power
// of two), half overlapped; bin k stands for k * kRate / size Hz. Loops are
// read cyclically so their seam counts as the rest.
std::vector<double> PowerSpectrum(const Buffer& b, int size = 4096, bool loop = false);
// Share (0..1) of the spectrum's energy from loHz up to hiHz, DC left out.
double BandShare(const std::vector<double>& spectrum, int size, double loHz, double hiHz);

// 16-bit PCM mono WAV at kRate into b. False when the file is not one.
bool ReadWav(const std::string& path, Buffer* b);

}  // namespace snd
