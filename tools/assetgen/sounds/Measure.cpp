/*
 * Implements the sound meters. A cascade of first-order bilinear-transform sections forms the
 * A-weighting filter that loudness is read through. A radix-2 FFT over Hann-windowed frames gives
 * the power spectra that band shares are taken from. The filter is rebuilt on each AWeighted call,
 * so its sections always start from zero state, and PowerSpectrum sums AddFramePower over
 * half-overlapped frames. ReadWav accepts only 16-bit PCM mono at kRate, the one format these
 * meters assume.
 */
#include "tools/assetgen/sounds/Measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace snd {

namespace {

// First-order section (a*s + b) / (s + w) through the bilinear transform.
// The transform squeezes the frequency axis towards Nyquist, so the corner is
// placed where the digital section's gain equals the analogue one at matchHz.
struct Section {
    // b0, b1 and a1 are the coefficients, and x1 and y1 the previous input and output. A Section
    // therefore carries state and must be stepped over one signal in order.
    double b0 = 1, b1 = 0, a1 = 0;
    double x1 = 0, y1 = 0;
    double Step(double x) {
        const double y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

Section FirstOrder(bool highPass, double cornerHz, double matchHz) {
    const double k = 2.0 * kRate;
    // Prewarped analogue corner. When matchHz equals cornerHz, this places the digital corner
    // exactly at cornerHz.
    const double w = k * std::tan(M_PI * matchHz / kRate) * cornerHz / matchHz;
    // High pass takes a = 1, b = 0, giving s / (s + w). Low pass takes a = 0, b = w, giving w / (s
    // + w), with unit gain at DC.
    const double a = highPass ? 1.0 : 0.0, b = highPass ? 0.0 : w;
    Section s;
    // These come from substituting s = k (1 - z^-1) / (1 + z^-1), multiplying through by (1 +
    // z^-1) and dividing by (k + w).
    s.b0 = (a * k + b) / (k + w);
    s.b1 = (b - a * k) / (k + w);
    s.a1 = (w - k) / (k + w);
    return s;
}

// The standard A-weighting corners: two at 20.6 Hz, one each at 107.7 and
// 737.9 Hz (high pass), two at 12.2 kHz (low pass, matched at 10 kHz).
std::vector<Section> AWeightingSections() {
    return {FirstOrder(true, 20.598997, 20.598997), FirstOrder(true, 20.598997, 20.598997),
            FirstOrder(true, 107.65265, 107.65265), FirstOrder(true, 737.86223, 737.86223),
            FirstOrder(false, 12194.217, 10000.0),  FirstOrder(false, 12194.217, 10000.0)};
}

double GainAt(const std::vector<Section>& sections, double hz) {
    // Evaluates the response at z^-1 = e^(-j 2 pi hz / kRate), multiplying the ratio of each
    // section in turn. The magnitude is the linear gain.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / kRate);
    std::complex<double> h = 1.0;
    for (const Section& s : sections)
        h *= (s.b0 + s.b1 * z1) / (1.0 + s.a1 * z1);
    return std::abs(h);
}

// In-place iterative radix-2 FFT, so the size must be a power of two. A bit-reversal permutation
// comes first, then butterflies of doubling length.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // j counts in bit-reversed order: the inner loop clears set bits from the top and the next one
    // is set, a carry running from the high end. Swapping only when i < j exchanges each pair
    // once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> wl = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t j = 0; j < len / 2; ++j) {
                // Butterfly: w is the twiddle factor for position j, advanced by wl each step.
                const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

}  // namespace

Buffer AWeighted(const Buffer& b) {
    std::vector<Section> sections = AWeightingSections();
    // Dividing by the cascade's own gain at 1 kHz pins 1 kHz to exactly 0 dB.
    const double norm = 1.0 / GainAt(sections, 1000.0);
    Buffer out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        double v = b[i];
        for (Section& s : sections)
            v = s.Step(v);
        out[i] = static_cast<float>(v * norm);
    }
    return out;
}

double LoudestAWeighted(const Buffer& b, double windowSeconds) {
    const Buffer a = AWeighted(b);
    // The window length is rounded to whole samples and is at least one.
    const size_t win = std::max<size_t>(1, static_cast<size_t>(windowSeconds * kRate + 0.5));
    // Sliding sum of squares over every window position (shorter sounds are
    // measured over their whole length, padded with silence).
    double sum = 0, best = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += static_cast<double>(a[i]) * a[i];
        // Once the window is full, the sample leaving it is subtracted, so sum always covers the
        // last win samples.
        if (i >= win)
            sum -= static_cast<double>(a[i - win]) * a[i - win];
        best = std::max(best, sum);
    }
    // The ratio is floored at 1e-20, so silence reads -200 dB instead of minus infinity.
    return 10.0 * std::log10(std::max(best / static_cast<double>(win), 1e-20));
}

double DcOffset(const Buffer& b) {
    double s = 0;
    for (float v : b)
        s += v;
    // An empty buffer reads 0.
    return b.empty() ? 0.0 : s / static_cast<double>(b.size());
}

float Peak(const Buffer& b) {
    float m = 0;
    for (float v : b)
        m = std::max(m, std::fabs(v));
    // Largest absolute sample; an empty buffer gives 0.
    return m;
}

void AddFramePower(const Buffer& b, long start, int size, bool loop, std::vector<double>* power) {
    const long n = static_cast<long>(b.size());
    std::vector<std::complex<double>> frame(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const long j = start + i;
        float v = 0;
        // Adding n before the second modulo keeps negative positions in range: j = -3 with n = 100
        // reads sample 97.
        if (loop && n > 0)
            v = b[static_cast<size_t>(((j % n) + n) % n)];
        else if (j >= 0 && j < n)
            v = b[static_cast<size_t>(j)];
        // Hann window, zero at i = 0 and peaking mid-frame.
        frame[static_cast<size_t>(i)] = v * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / size));
    }
    Fft(frame);
    // resize only grows an empty vector; existing bins keep their sums, so repeated calls
    // accumulate.
    power->resize(static_cast<size_t>(size / 2 + 1), 0.0);
    for (size_t k = 0; k < power->size(); ++k)
        (*power)[k] += std::norm(frame[k]);
}

std::vector<double> PowerSpectrum(const Buffer& b, int size, bool loop) {
    std::vector<double> power(static_cast<size_t>(size / 2 + 1), 0.0);
    const long n = static_cast<long>(b.size());
    const int hop = size / 2;
    // One-shots are padded with silence on both sides; loops wrap.
    const long first = loop ? 0 : -hop, last = loop ? n : n + hop;
    for (long start = first; start < last; start += hop)
        AddFramePower(b, start, size, loop, &power);
    return power;
}

double BandShare(const std::vector<double>& spectrum, int size, double loHz, double hiHz) {
    double total = 0, band = 0;
    // Starting at k = 1 keeps DC out of both the total and the band.
    for (size_t k = 1; k < spectrum.size(); ++k) {
        const double hz = static_cast<double>(k) * kRate / size;
        total += spectrum[k];
        if (hz >= loHz && hz < hiHz)
            band += spectrum[k];
    }
    // A spectrum with no energy above DC gives 0.
    return total > 0 ? band / total : 0.0;
}

bool ReadWav(const std::string& path, Buffer* b) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> d;
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        d.insert(d.end(), chunk, chunk + got);
    std::fclose(f);
    auto u32 = [&d](size_t at) {
        return static_cast<uint32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
                                     (static_cast<uint32_t>(d[at + 3]) << 24));
    };
    auto u16 = [&d](size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); };
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
        std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return false;
    bool formatOk = false;
    // Walks the chunks by their 8-byte headers. A declared length running past the end of the file
    // rejects the file.
    for (size_t at = 12; at + 8 <= d.size();) {
        const uint32_t len = u32(at + 4);
        const size_t body = at + 8;
        if (len > d.size() - body)
            return false;
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0 && len >= 16) {
            // Requires format code 1, one channel, a sample rate of kRate and 16 bits per sample.
            // A later fmt chunk replaces the verdict of an earlier one.
            formatOk = u16(body) == 1 && u16(body + 2) == 1 && u32(body + 4) == kRate &&
                       u16(body + 14) == 16;
        } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
            // A data chunk that comes before an acceptable fmt chunk fails the read.
            if (!formatOk)
                return false;
            // Takes len / 2 samples, ignoring an odd trailing byte. Dividing by 32768 maps them to
            // -1 up to just under 1.
            b->resize(len / 2);
            for (size_t i = 0; i < b->size(); ++i)
                (*b)[i] = static_cast<int16_t>(u16(body + 2 * i)) / 32768.0f;
            return true;
        }
        // Chunks are padded to even length, so an odd len skips one extra byte.
        at = body + len + (len & 1);
    }
    // Reached when no data chunk was found.
    return false;
}

}  // namespace snd
