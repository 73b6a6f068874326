#include "tools/assetgen/sounds/Sounds.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/sounds/Measure.h"

namespace snd {

namespace {

// Loudest 50 ms of each effect in dB(A) relative to full scale, set by what
// it means: the crash leads, the countdown sits just under it, the horn and
// the rewards follow, the dead brake pedal is a dull knock and the click stays
// in the background.
constexpr double kCrashDb = -6.5;
constexpr double kStartDb = -7.0;
constexpr double kHornDb = -10.0;
constexpr double kClapDb = -11.0;
constexpr double kRewardDb = -11.0;
constexpr double kBrakeDb = -15.0;
constexpr double kClickDb = -18.0;

// Peak ceilings: WAVs play as written; MP3 decoding overshoots a little.
constexpr float kWavCeiling = 0.95f;
constexpr float kMp3Ceiling = 0.85f;

float Env(float t, float attack, float decay) {
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Runs a filter over a loop twice so its state at the seam is the steady
// state: the second pass is continuous from the last sample to the first.
template <typename F>
Buffer CyclicFilter(const Buffer& in, F&& step) {
    Buffer out(in.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = step(in[i]);
    }
    return out;
}

// Effects end here: mastered to their loudness, then the DC offset the
// limiter's asymmetry leaves is taken out (which can lift a peak a little
// past the ceiling again) and the last moments fade to zero.
void FinishEffect(Buffer& b, double targetDb, float ceiling) {
    MasterLoudness(b, targetDb, ceiling);
    RemoveDc(b, false);
    const float peak = Peak(b);
    if (peak > ceiling) {
        for (float& v : b)
            v *= ceiling / peak;
    }
    FadeEnds(b, 0.0f, 0.003f);
}

float MidiHz(int note) {
    return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// --- one-shot building blocks ---

Buffer Bell(float hz, float seconds, float decay) {
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float e = Env(t, 0.002f, decay);
        b[i] = e * (std::sin(2 * kPi * hz * t) +
                    0.45f * std::sin(2 * kPi * hz * 2.76f * t) * std::exp(-t / (decay * 0.4f)) +
                    0.2f * std::sin(2 * kPi * hz * 5.4f * t) * std::exp(-t / (decay * 0.2f)));
    }
    return b;
}

enum class Pass { Band, High };

// Noise through a filter under a percussive envelope: drums and cymbals.
Buffer NoiseHit(Noise& nz, float seconds, float hz, float q, Pass pass, float decay) {
    Buffer b(Samples(seconds));
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float bp = 0, hp = 0;
        f.Step(nz.Next(), hz, q, nullptr, &bp, &hp);
        b[i] = (pass == Pass::Band ? bp : hp) * Env(t, 0.001f, decay);
    }
    return b;
}

Buffer Beep(float hz, float seconds) {
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float e = std::min(1.0f, t / 0.006f) * std::min(1.0f, (seconds - t) / 0.04f);
        // Nearly a sine, a touch of second and third harmonic: round, not harsh.
        const float p = 2 * kPi * hz * t;
        b[i] = e * (std::sin(p) + 0.1f * std::sin(2 * p) + 0.03f * std::sin(3 * p));
    }
    return b;
}

}  // namespace

Buffer MakeClick() {
    Buffer b(Samples(0.05));
    Noise n(11);
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float hp = 0;
        f.Step(n.Next(), 4000, 0.5f, nullptr, nullptr, &hp);
        b[i] = 0.8f * std::sin(2 * kPi * 2600 * t) * std::exp(-t / 0.006f) +
               0.6f * hp * std::exp(-t / 0.0015f);
    }
    FadeEnds(b, 0.0005f, 0.005f);
    FinishEffect(b, kClickDb, kWavCeiling);
    return b;
}

Buffer MakeStart() {
    // Three beeps as the countdown shows 3, 2, 1, then the high start tone.
    Buffer b(Samples(3.1));
    for (int k = 0; k < 3; ++k)
        Mix(b, Beep(880, 0.16f), Samples(0.6 * (k + 1)), 0.8f);
    Mix(b, Beep(1760, 0.6f), Samples(2.4), 0.8f);
    FadeEnds(b, 0.001f, 0.05f);
    FinishEffect(b, kStartDb, kMp3Ceiling);
    return b;
}

Buffer MakeCrash() {
    Buffer b(Samples(1.3));
    // Crunch: panels buckling in irregular bursts, dense at the impact and
    // thinning out, each a few milliseconds of grinding.
    Buffer crumple(b.size());
    Noise rc(97);
    for (int k = 0; k < 60; ++k) {
        const float u = rc.Next() * 0.5f + 0.5f;
        const float at = 0.5f * u * u;  // bunched towards the impact
        const float decay = 0.006f + 0.012f * (rc.Next() * 0.5f + 0.5f);
        Buffer burst(Samples(decay * 6));
        for (size_t i = 0; i < burst.size(); ++i)
            burst[i] = std::exp(-static_cast<float>(i) / kRate / decay);
        Mix(crumple, burst, Samples(at), (0.5f + 0.5f * (rc.Next() * 0.5f + 0.5f)) * (1.0f - at));
    }
    Noise n(23);
    Svf body, rumbleF;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Body hit: a short falling thump under the crunch.
        const float thump = std::sin(2 * kPi * (95 * t - 40 * t * t)) * std::exp(-t / 0.07f);
        float bp = 0;
        body.Step(n.Next(), 800 + 900 * std::exp(-t / 0.25f), 0.9f, nullptr, &bp, nullptr);
        const float bed = std::exp(-t / 0.22f) * 0.5f + 0.1f * std::exp(-t / 0.6f);
        const float crunch = bp * (bed + std::min(1.5f, crumple[i]));
        // Metal: inharmonic partials from a few hits, damped quickly.
        float metal = 0;
        const float hits[3] = {0.0f, 0.07f, 0.19f};
        for (float h : hits) {
            const float th = t - h;
            if (th < 0)
                continue;
            const float e = std::exp(-th / 0.09f);
            metal +=
                e * (0.5f * std::sin(2 * kPi * 523 * th) + 0.35f * std::sin(2 * kPi * 1187 * th) +
                     0.25f * std::sin(2 * kPi * 1911 * th) + 0.18f * std::sin(2 * kPi * 2742 * th));
        }
        float lo = 0;
        rumbleF.Step(n.Next(), 160, 0.8f, &lo, nullptr, nullptr);
        b[i] = 0.8f * thump + 2.2f * crunch + 0.3f * metal + 0.25f * lo * std::exp(-t / 0.3f);
    }
    // Glass and debris: short bright pings scattered over the first second.
    Noise r(99);
    for (int k = 0; k < 28; ++k) {
        const float at = 0.05f + 0.9f * (r.Next() * 0.5f + 0.5f);
        const float hz = 3500 + 3500 * (r.Next() * 0.5f + 0.5f);
        Buffer p(Samples(0.08));
        for (size_t i = 0; i < p.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            p[i] = std::sin(2 * kPi * hz * t) * std::exp(-t / 0.012f);
        }
        Mix(b, p, Samples(at), 0.25f * (1.0f - at));
    }
    FadeEnds(b, 0.0005f, 0.2f);
    FinishEffect(b, kCrashDb, kWavCeiling);
    return b;
}

Buffer MakeHorn() {
    Buffer b(Samples(0.7));
    Svf f;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float s = 0;
        for (float hz : {415.0f, 523.0f}) {
            for (int h = 1; h <= 12; ++h)
                s += std::sin(2 * kPi * hz * h * t) / h;
        }
        float lo = 0;
        f.Step(s * 0.3f, 2600, 0.7f, &lo, nullptr, nullptr);
        b[i] = lo;
    }
    FadeEnds(b, 0.015f, 0.05f);
    FinishEffect(b, kHornDb, kWavCeiling);
    return b;
}

Buffer MakeClap() {
    Buffer b(Samples(3.0));
    Noise n(31), r(32);
    for (int k = 0; k < 420; ++k) {
        const float at = (r.Next() * 0.5f + 0.5f) * 2.8f;
        const float centre = 900 + 1400 * (r.Next() * 0.5f + 0.5f);
        // Crowd swells in and thins out towards the end.
        const float level =
            std::min(1.0f, at / 0.25f) * (at > 2.0f ? std::exp(-(at - 2.0f) / 0.35f) : 1.0f);
        Buffer c(Samples(0.03));
        Svf f;
        for (size_t i = 0; i < c.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            float bp = 0;
            f.Step(n.Next(), centre, 0.5f, nullptr, &bp, nullptr);
            c[i] = bp * std::exp(-t / 0.006f);
        }
        Mix(b, c, Samples(at), level * (0.5f + 0.5f * (r.Next() * 0.5f + 0.5f)));
    }
    FadeEnds(b, 0.002f, 0.3f);
    FinishEffect(b, kClapDb, kWavCeiling);
    return b;
}

Buffer MakeReward() {
    // A quick rising chime whose notes ring out within half a second, so a
    // run of coins stays a run of chimes rather than a wash.
    Buffer b(Samples(0.55));
    const int notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k)
        Mix(b, Bell(MidiHz(notes[k]), 0.5f, 0.055f), Samples(0.045 * k), 0.5f);
    // Sparkle on top.
    Noise r(41);
    for (int k = 0; k < 6; ++k) {
        const float at = 0.08f + 0.14f * (r.Next() * 0.5f + 0.5f);
        Mix(b, Bell(MidiHz(100 + (k % 3) * 4), 0.2f, 0.025f), Samples(at), 0.12f);
    }
    FadeEnds(b, 0.001f, 0.05f);
    FinishEffect(b, kRewardDb, kWavCeiling);
    return b;
}

Buffer MakeBrake() {
    // The pedal drops to the floor: a hollow clunk with a short rattle and a
    // breath of air. No squeal, which would say the brakes bite.
    Buffer b(Samples(0.3));
    struct Mode {
        float hz, amp, decay;
    };
    // Modes of a hollow pressed-steel body, inharmonic.
    const Mode modes[] = {{168, 1.0f, 0.042f},
                          {251, 0.8f, 0.036f},
                          {392, 0.6f, 0.028f},
                          {571, 0.35f, 0.02f},
                          {843, 0.12f, 0.012f}};
    // The pedal hits the stop, bounces once.
    const float hits[2][2] = {{0.0f, 1.0f}, {0.052f, 0.4f}};
    Noise n(51);
    Svf hissF, rattleF;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float body = 0;
        for (const auto& hit : hits) {
            const float th = t - hit[0];
            if (th < 0)
                continue;
            const float strike = hit[1] * std::min(1.0f, th / 0.0015f);
            for (const Mode& m : modes)
                body += strike * m.amp * std::sin(2 * kPi * m.hz * th) * std::exp(-th / m.decay);
        }
        const float x = n.Next();
        float hiss = 0, rattle = 0;
        hissF.Step(x, 3000, 0.8f, nullptr, &hiss, nullptr);
        rattleF.Step(x, 1100, 0.35f, nullptr, &rattle, nullptr);
        // Loose linkage: a few ticks after each hit.
        float ticks = 0;
        for (float at : {0.018f, 0.031f, 0.071f, 0.094f}) {
            const float th = t - at;
            if (th >= 0)
                ticks += std::exp(-th / 0.004f);
        }
        const float air = std::min(1.0f, t / 0.01f) * std::exp(-t / 0.045f);
        b[i] = body + 0.6f * rattle * ticks + 0.12f * hiss * air;
    }
    FadeEnds(b, 0.0005f, 0.04f);
    FinishEffect(b, kBrakeDb, kWavCeiling);
    return b;
}

Buffer MakeEngineLoop() {
    // Firing period of 768 samples (57.4 Hz, a four-cylinder near 1700 rpm);
    // 201 periods make a 3.5 s loop, so every partial ends where it began and
    // the noise does not audibly repeat.
    constexpr int kPeriod = 768;
    constexpr int kPeriods = 201;
    const int n = kPeriod * kPeriods;
    // No two firings alike: a smooth random strength per firing, wrapping at
    // the seam.
    Noise rf(63);
    float strength[kPeriods];
    for (float& v : strength)
        v = 1.0f + 0.14f * rf.Next();
    auto firing = [&](int i) {
        const int k = i / kPeriod;
        const float f = static_cast<float>(i % kPeriod) / kPeriod;
        const float w = 0.5f - 0.5f * std::cos(kPi * f);
        return strength[k] * (1 - w) + strength[(k + 1) % kPeriods] * w;
    };
    Buffer b(n);
    const float f0 = static_cast<float>(kRate) / kPeriod;
    for (int i = 0; i < n; ++i) {
        const float ph = 2 * kPi * static_cast<float>(i % kPeriod) / kPeriod;
        float s = 0;
        for (int h = 1; h <= 34; ++h) {
            const float hz = f0 * h;
            // The low firing harmonics, plus the intake and exhaust resonances
            // that carry the engine on small speakers.
            float amp = (h == 1 ? 0.8f : (h == 2 ? 0.6f : 0.9f / h)) * (h % 2 == 0 ? 1.2f : 1.0f);
            amp += 0.22f * std::exp(-std::pow((hz - 520) / 220, 2.0f)) +
                   0.16f * std::exp(-std::pow((hz - 1250) / 380, 2.0f));
            s += amp * std::sin(h * ph + 0.37f * h * h);
        }
        b[i] = s * 0.35f * firing(i);
    }
    // Combustion noise pulsing with each firing, filtered around the loop:
    // a dark rumble and a rasp around 1 kHz.
    Noise nz(61);
    Buffer raw(n);
    for (int i = 0; i < n; ++i) {
        const float ph = 2 * kPi * static_cast<float>(i % kPeriod) / kPeriod;
        const float pulse = std::pow(0.5f + 0.5f * std::cos(ph), 6.0f);
        raw[i] = nz.Next() * (0.25f + pulse) * firing(i);
    }
    OnePole lp;
    Buffer rumble = CyclicFilter(raw, [&](float x) { return lp.Step(x, 700); });
    Svf bandF;
    Buffer rasp = CyclicFilter(raw, [&](float x) {
        float bp = 0;
        bandF.Step(x, 950, 0.9f, nullptr, &bp, nullptr);
        return bp;
    });
    // A slow roughness that also repeats a whole number of times per loop.
    for (int i = 0; i < n; ++i) {
        const float wob = 1.0f + 0.06f * std::sin(2 * kPi * 7.0f * i / n);
        b[i] = (b[i] + 1.3f * rumble[i] + 0.35f * rasp[i]) * wob;
    }
    OnePole tone;
    b = CyclicFilter(b, [&](float x) { return tone.Step(x, 3200); });
    RemoveDc(b, true);
    Master(b, 0.95f, 1.4f);
    RemoveDc(b, true);
    return b;
}

Buffer MakeDriftLoop() {
    // Two seconds of tyre squeal: a wavering tone over hissing noise. Every
    // modulation makes whole cycles over the loop so the seam is smooth.
    const int n = Samples(2.0);
    const float T = static_cast<float>(n) / kRate;
    Buffer b(n);
    Noise nz(71);
    Buffer raw(n);
    for (int i = 0; i < n; ++i)
        raw[i] = nz.Next();
    Svf f;
    Buffer hiss = CyclicFilter(raw, [&](float x) {
        float bp = 0;
        f.Step(x, 1700, 0.3f, nullptr, &bp, nullptr);
        return bp;
    });
    const float f0 = std::round(1150 * T) / T;  // whole cycles per loop
    const float fv = std::round(7 * T) / T;
    const float fa = std::round(1.5f * T) / T;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ph = 2 * kPi * f0 * t + 6.0f * std::sin(2 * kPi * fv * t);
        const float amp = 0.8f + 0.2f * std::sin(2 * kPi * fa * t);
        b[i] = amp * (0.55f * std::sin(ph) + 0.2f * std::sin(2 * ph + 0.5f)) + 0.7f * hiss[i];
    }
    Master(b, 0.95f, 2.0f);
    RemoveDc(b, true);
    return b;
}

Buffer MakeBlinkerLoop() {
    // One blink cycle of the lamps (0.84 s): the relay ticks on and tocks off.
    const int n = Samples(0.84);
    Buffer b(n);
    auto relay = [](float hz, uint32_t seed) {
        Buffer c(Samples(0.05));
        Noise nz(seed);
        Svf f;
        for (size_t i = 0; i < c.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            float bp = 0;
            f.Step(nz.Next(), hz * 1.7f, 0.4f, nullptr, &bp, nullptr);
            c[i] = 0.7f * std::sin(2 * kPi * hz * t) * std::exp(-t / 0.008f) +
                   0.6f * bp * std::exp(-t / 0.003f);
        }
        return c;
    };
    Mix(b, relay(2200, 81), Samples(0.005), 1.0f);
    Mix(b, relay(1700, 82), Samples(0.425), 0.8f);
    Master(b, 0.95f, 1.5f);
    return b;
}

Buffer MakeMusicLoop() {
    // 32 bars at 120 bpm (22050 samples a beat), 64 s: an opening with the
    // arpeggio alone, the tune over it, a calmer middle section and the tune
    // again, each eight bars ending on a drum fill.
    constexpr int kBeat = 22050;
    constexpr int kBars = 32;
    const int n = kBeat * 4 * kBars;
    Buffer mix(n);
    Noise nz(91);

    // Chords: C, G, Am, F two bars each in the outer sections, one bar each
    // (Am F C G Am F G G) in the middle.
    const int roots[5] = {48, 43, 45, 41, 43};  // C3 G2 A2 F2 G2
    const int chords[5][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}, {59, 62, 67}};
    const int middle[8] = {2, 3, 0, 1, 2, 3, 4, 4};
    auto chordOf = [&](int bar) {
        const int inSection = bar % 8;
        return bar / 8 == 2 ? middle[inSection] : inSection / 2;
    };
    // The tune, a quarter note per entry (0 holds the note before it):
    // two bars for each chord of the outer sections...
    const int tune[4][8] = {{76, 79, 84, 83, 81, 79, 76, 0},
                            {74, 79, 83, 86, 84, 83, 79, 0},
                            {84, 83, 81, 76, 81, 84, 88, 86},
                            {84, 81, 77, 81, 79, 77, 76, 74}};
    const int lastTune[8] = {84, 81, 77, 81, 79, 74, 72, 0};  // resolves home
    // ... and half notes over the middle section.
    const int middleTune[8][2] = {{81, 84}, {81, 77}, {79, 76}, {74, 79},
                                  {76, 81}, {84, 81}, {83, 86}, {86, 0}};

    auto saw = [](float ph) { return 2.0f * (ph - std::floor(ph + 0.5f)); };
    auto lead = [&](float hz, float seconds, float decay) {
        Buffer lb(Samples(seconds + 0.25f));
        float ph = 0;
        for (size_t i = 0; i < lb.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // A slight vibrato that comes in as the note is held.
            const float vib =
                1.0f + 0.004f * std::sin(2 * kPi * 5.5f * t) * std::min(1.0f, t / 0.3f);
            ph += hz * vib / kRate;
            ph -= std::floor(ph);
            const float tri = 1.0f - 4.0f * std::fabs(ph - 0.5f);
            const float release = t > seconds ? std::exp(-(t - seconds) / 0.06f) : 1.0f;
            lb[i] = (0.6f * std::sin(2 * kPi * ph) + 0.4f * tri + 0.12f * std::sin(4 * kPi * ph)) *
                    Env(t, 0.01f, decay) * release;
        }
        return lb;
    };
    auto cymbal = [&](float gain, int at) {
        Mix(mix, NoiseHit(nz, 1.2f, 6000, 0.6f, Pass::High, 0.35f), at, gain, true);
    };
    auto snare = [&](float gain, int at) {
        Buffer sn = NoiseHit(nz, 0.22f, 2200, 0.6f, Pass::Band, 0.07f);
        for (size_t i = 0; i < sn.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            sn[i] = 0.8f * sn[i] + 0.4f * std::sin(2 * kPi * 190 * t) * Env(t, 0.001f, 0.07f);
        }
        Mix(mix, sn, at, gain, true);
    };
    auto tom = [&](float hz, float gain, int at) {
        Buffer tb(Samples(0.25));
        for (size_t i = 0; i < tb.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            tb[i] = std::sin(2 * kPi * hz * t * (1.0f - 0.15f * t)) * Env(t, 0.001f, 0.09f);
        }
        Mix(mix, tb, at, gain, true);
    };

    for (int bar = 0; bar < kBars; ++bar) {
        const int section = bar / 8;
        const bool middleSection = section == 2;
        const int c = chordOf(bar);
        const int barStart = bar * 4 * kBeat;
        // Bass: eighth notes on the root, octave jumps on the off-beats; the
        // middle section holds quarter notes.
        for (int e = 0; e < 8; ++e) {
            if (middleSection && e % 2 == 1)
                continue;
            const int note = roots[c] + ((e % 2 == 1) ? 12 : 0);
            const float hz = MidiHz(note);
            Buffer nb(Samples(middleSection ? 0.45 : 0.24));
            Svf f;
            for (size_t i = 0; i < nb.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                float lo = 0;
                f.Step(saw(hz * t), 300 + 1600 * std::exp(-t / 0.05f), 0.5f, &lo, nullptr, nullptr);
                nb[i] = lo * Env(t, 0.004f, middleSection ? 0.3f : 0.16f);
            }
            Mix(mix, nb, barStart + e * kBeat / 2, 0.34f, true);
        }
        // Pad: the chord held over the bar, detuned saws through a low pass,
        // fuller in the middle section.
        {
            Buffer pb(4 * kBeat + Samples(0.3));
            Svf f;
            const float cutoff = middleSection ? 2400.0f : 1800.0f;
            for (size_t i = 0; i < pb.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                float sum = 0;
                for (int v = 0; v < 3; ++v) {
                    const float hz = MidiHz(chords[c][v]);
                    sum += saw(hz * 1.003f * t) + saw(hz * 0.997f * t + 0.3f);
                }
                float lo = 0;
                f.Step(sum, cutoff, 0.8f, &lo, nullptr, nullptr);
                const float tEnd = 4.0f * kBeat / kRate;
                const float e =
                    std::min(1.0f, t / 0.08f) * (t > tEnd ? std::exp(-(t - tEnd) / 0.08f) : 1.0f);
                pb[i] = lo * e;
            }
            Mix(mix, pb, barStart, middleSection ? 0.1f : 0.065f, true);
        }
        // Arpeggio: plucked sixteenths over the chord, quieter under the tune
        // and resting in the middle section.
        if (!middleSection) {
            for (int s = 0; s < 16; ++s) {
                const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
                const int note =
                    chords[c][pattern[s % 8]] + 12 + ((s / 8) % 2 == 1 && s % 4 == 3 ? 12 : 0);
                const float hz = MidiHz(note);
                Buffer lb(Samples(0.18));
                for (size_t i = 0; i < lb.size(); ++i) {
                    const float t = static_cast<float>(i) / kRate;
                    const float ph = hz * t;
                    const float sq = (ph - std::floor(ph)) < 0.5f ? 1.0f : -1.0f;
                    lb[i] = (0.35f * sq + 0.65f * std::sin(2 * kPi * ph)) * Env(t, 0.002f, 0.07f);
                }
                Mix(mix, lb, barStart + s * kBeat / 4, section == 0 ? 0.2f : 0.12f, true);
            }
        }
        // The tune.
        if (section == 1 || section == 3) {
            const int* line = tune[(bar % 8) / 2];
            if (bar == kBars - 2 || bar == kBars - 1)
                line = lastTune;
            for (int q = 0; q < 4; ++q) {
                const int idx = (bar % 2) * 4 + q;
                const int note = line[idx];
                if (note <= 0)
                    continue;
                int len = 1;
                while (idx + len < 8 && line[idx + len] == 0)
                    ++len;
                Mix(mix, lead(MidiHz(note), 0.5f * len - 0.04f, 0.6f), barStart + q * kBeat, 0.36f,
                    true);
            }
        } else if (middleSection) {
            for (int h = 0; h < 2; ++h) {
                const int note = middleTune[bar % 8][h];
                if (note <= 0)
                    continue;
                const int len = (h == 0 && middleTune[bar % 8][1] == 0) ? 2 : 1;
                Mix(mix, lead(MidiHz(note), 1.0f * len - 0.05f, 1.2f), barStart + h * 2 * kBeat,
                    0.32f, true);
            }
        }
        // Drums: four-on-the-floor kick (half time in the middle section),
        // snare on 2 and 4, eighth hats; the last bar of each section ends
        // on a fill, and a cymbal opens each section.
        const bool fillBar = bar % 8 == 7;
        if (bar % 8 == 0)
            cymbal(0.16f, barStart);
        for (int beat = 0; beat < 4; ++beat) {
            const int at = barStart + beat * kBeat;
            if (!middleSection || beat % 2 == 0) {
                Buffer kick(Samples(0.3));
                for (size_t i = 0; i < kick.size(); ++i) {
                    const float t = static_cast<float>(i) / kRate;
                    kick[i] = std::sin(2 * kPi * (50 * t + 2.7f * (1 - std::exp(-t / 0.03f)))) *
                              Env(t, 0.001f, 0.12f);
                }
                Mix(mix, kick, at, 0.6f, true);
            }
            if (fillBar && beat == 3) {
                // Fills: snare sixteenths building up, or toms falling in the
                // last bar before the loop starts over.
                for (int k = 0; k < 4; ++k) {
                    if (bar == kBars - 1)
                        tom(220 - 35 * k, 0.45f, at + k * kBeat / 4);
                    else
                        snare(0.3f + 0.1f * k, at + k * kBeat / 4);
                }
                continue;
            }
            if (beat % 2 == 1)
                snare(0.5f, at);
            for (int h = 0; h < 2; ++h) {
                const Buffer hat =
                    NoiseHit(nz, 0.06f, 8000, 0.7f, Pass::High, h == 1 ? 0.03f : 0.015f);
                Mix(mix, hat, at + h * kBeat / 2, 0.2f, true);
            }
        }
    }
    // Light saturation: rounds the kick without flattening the mix.
    Master(mix, 0.95f, 1.3f);
    RemoveDc(mix, true);
    return mix;
}

}  // namespace snd
