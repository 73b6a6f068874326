#include "tools/assetgen/sounds/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/assetgen/sounds/Measure.h"

namespace snd {

void Svf::Step(float in, float f, float q, float* lo, float* bp, float* hp) {
    // Two passes per sample keep the filter stable up to high cutoffs.
    const float fc = 2.0f * std::sin(kPi * std::min(f, kRate * 0.22f) / (2.0f * kRate));
    float h = 0;
    for (int i = 0; i < 2; ++i) {
        low += fc * band;
        h = in - low - q * band;
        band += fc * h;
    }
    if (lo)
        *lo = low;
    if (bp)
        *bp = band;
    if (hp)
        *hp = h;
}

float OnePole::Step(float x, float cutoffHz) {
    const float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / kRate);
    y += a * (x - y);
    return y;
}

void Mix(Buffer& dst, const Buffer& src, int at, float gain, bool wrap) {
    const int n = static_cast<int>(dst.size());
    if (n == 0)
        return;
    for (size_t i = 0; i < src.size(); ++i) {
        long j = at + static_cast<long>(i);
        if (wrap) {
            j %= n;
            if (j < 0)
                j += n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[static_cast<size_t>(j)] += src[i] * gain;
    }
}

void Master(Buffer& b, float peak, float drive) {
    float m = 0;
    for (float v : b)
        m = std::max(m, std::fabs(v));
    if (m <= 0)
        return;
    const float norm = 1.0f / m;
    const float k = std::tanh(drive);
    float m2 = 0;
    for (float& v : b) {
        v = std::tanh(v * norm * drive) / k;
        m2 = std::max(m2, std::fabs(v));
    }
    const float g = peak / std::max(m2, 1e-6f);
    for (float& v : b)
        v *= g;
}

namespace {

// Unity below the knee, then bends smoothly towards the ceiling without
// reaching it.
void SoftLimit(Buffer& b, float ceiling) {
    const float knee = 0.6f * ceiling, room = ceiling - knee;
    for (float& v : b) {
        const float a = std::fabs(v);
        if (a > knee)
            v = std::copysign(knee + room * std::tanh((a - knee) / room), v);
    }
}

}  // namespace

void MasterLoudness(Buffer& b, double targetDb, float ceiling) {
    // The limiter only lowers the level, so the plain gain that meets the
    // target is the least needed; search above it, limiting a fresh copy of
    // the sound each time. A target out of reach stops at 12 dB more.
    const double plainDb = targetDb - LoudestAWeighted(b);
    auto attempt = [&b, ceiling](double gainDb) {
        Buffer out = b;
        const float g = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        for (float& v : out)
            v *= g;
        SoftLimit(out, ceiling);
        return out;
    };
    double lo = plainDb, hi = plainDb + 12.0;
    for (int i = 0; i < 20; ++i) {
        const double mid = 0.5 * (lo + hi);
        (LoudestAWeighted(attempt(mid)) < targetDb ? lo : hi) = mid;
    }
    b = attempt(hi);
}

void RemoveDc(Buffer& b, bool loop) {
    if (!loop) {
        // Subtract the slow drift, found by a 10 Hz low pass run forwards and
        // backwards: no phase shift, so limited peaks are not pushed out again.
        const float a = 1.0f - std::exp(-2.0f * kPi * 10.0f / kRate);
        Buffer drift(b.size());
        float y = 0;
        for (size_t i = 0; i < b.size(); ++i)
            drift[i] = y += a * (b[i] - y);
        y = 0;
        for (size_t i = b.size(); i-- > 0;)
            drift[i] = y += a * (drift[i] - y);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] -= drift[i];
        return;
    }
    const float mean = static_cast<float>(DcOffset(b));
    for (float& v : b)
        v -= mean;
}

void FadeEnds(Buffer& b, float inSeconds, float outSeconds) {
    const int n = static_cast<int>(b.size());
    const int fi = std::min(n, Samples(inSeconds)), fo = std::min(n, Samples(outSeconds));
    for (int i = 0; i < fi; ++i)
        b[i] *= static_cast<float>(i) / fi;
    for (int i = 0; i < fo; ++i)
        b[n - 1 - i] *= static_cast<float>(i) / fo;
}

namespace {

void Put16(FILE* f, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF),
                                static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void Put32(FILE* f, uint32_t v) {
    Put16(f, static_cast<uint16_t>(v & 0xFFFF));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const std::string& path, const Buffer& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, kRate);
    Put32(f, kRate * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, dataBytes);
    for (float v : b) {
        const float c = std::clamp(v, -1.0f, 1.0f);
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace snd
