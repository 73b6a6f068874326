#include "tools/assetgen/sounds/Sounds.h"

#include <algorithm>
#include <cmath>

namespace snd {

namespace {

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

Buffer Beep(float hz, float seconds) {
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float e = std::min(1.0f, t / 0.004f) * std::min(1.0f, (seconds - t) / 0.03f);
        // A square softened to its first harmonics: a clear electronic beep.
        const float p = 2 * kPi * hz * t;
        b[i] = e * (std::sin(p) + 0.3f * std::sin(3 * p) + 0.12f * std::sin(5 * p));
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
    Master(b, 0.97f, 1.5f);
    return b;
}

Buffer MakeStart() {
    // Three beeps as the countdown shows 3, 2, 1, then the high start tone.
    Buffer b(Samples(3.1));
    for (int k = 0; k < 3; ++k)
        Mix(b, Beep(880, 0.16f), Samples(0.6 * (k + 1)), 0.8f);
    Mix(b, Beep(1760, 0.6f), Samples(2.4), 0.8f);
    FadeEnds(b, 0.001f, 0.05f);
    Master(b, 0.97f, 1.8f);
    return b;
}

Buffer MakeCrash() {
    Buffer b(Samples(1.6));
    Noise n(23);
    Svf lp;
    OnePole rumble;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Body hit: a falling thump.
        const float thump = std::sin(2 * kPi * (110 * t - 60 * t * t)) * std::exp(-t / 0.18f);
        // Crunch: loud noise, darker as it decays.
        float lo = 0;
        lp.Step(n.Next(), 5000 * std::exp(-t / 0.5f) + 300, 0.6f, &lo, nullptr, nullptr);
        const float crunch = lo * std::exp(-t / 0.28f) * 1.4f;
        // Metal: inharmonic partials ringing from a few hits.
        float metal = 0;
        const float hits[3] = {0.0f, 0.07f, 0.19f};
        for (float h : hits) {
            const float th = t - h;
            if (th < 0)
                continue;
            const float e = std::exp(-th / 0.35f);
            metal +=
                e * (0.5f * std::sin(2 * kPi * 523 * th) + 0.35f * std::sin(2 * kPi * 1187 * th) +
                     0.25f * std::sin(2 * kPi * 1911 * th) + 0.18f * std::sin(2 * kPi * 2742 * th));
        }
        b[i] = 1.0f * thump + crunch + 0.35f * metal +
               0.4f * rumble.Step(n.Next(), 120) * std::exp(-t / 0.6f);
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
    Master(b, 0.98f, 2.5f);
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
    Master(b, 0.97f, 2.0f);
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
    Master(b, 0.97f, 3.0f);
    return b;
}

Buffer MakeReward() {
    Buffer b(Samples(1.3));
    const int notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k)
        Mix(b, Bell(MidiHz(notes[k]), 1.0f, 0.35f), Samples(0.08 * k), 0.5f);
    // Sparkle on top.
    Noise r(41);
    for (int k = 0; k < 10; ++k) {
        const float at = 0.3f + 0.5f * (r.Next() * 0.5f + 0.5f);
        Mix(b, Bell(MidiHz(100 + (k % 3) * 4), 0.3f, 0.06f), Samples(at), 0.15f);
    }
    FadeEnds(b, 0.001f, 0.2f);
    Master(b, 0.97f, 1.6f);
    return b;
}

Buffer MakeBrake() {
    // Brakes failing: a grinding metal squeal.
    Buffer b(Samples(0.9));
    Noise n(51);
    Svf f;
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = 2300 + 80 * std::sin(2 * kPi * 9 * t) + 200 * t;
        phase += 2 * kPi * hz / kRate;
        float bp = 0;
        f.Step(n.Next(), 3200, 0.25f, nullptr, &bp, nullptr);
        const float e =
            std::min(1.0f, t / 0.02f) * (t > 0.65f ? std::exp(-(t - 0.65f) / 0.08f) : 1.0f);
        // The pedal bottoms out with a dull clunk before the grinding.
        const float clunk = std::sin(2 * kPi * 90 * t) * std::exp(-t / 0.04f);
        b[i] = e * (0.6f * std::sin(phase) + 0.25f * std::sin(2 * phase) + 0.5f * bp) + clunk;
    }
    FadeEnds(b, 0.001f, 0.03f);
    Master(b, 0.97f, 2.0f);
    return b;
}

Buffer MakeEngineLoop() {
    // Firing period of 768 samples (57.4 Hz, a four-cylinder near 1700 rpm);
    // 57 periods make the loop, so every partial ends where it began.
    constexpr int kPeriod = 768;
    constexpr int kPeriods = 57;
    const int n = kPeriod * kPeriods;
    Buffer b(n);
    for (int i = 0; i < n; ++i) {
        const float ph = 2 * kPi * static_cast<float>(i % kPeriod) / kPeriod;
        float s = 0;
        for (int h = 1; h <= 24; ++h) {
            const float amp =
                (h == 1 ? 1.0f : (h == 2 ? 0.7f : 0.9f / h)) * (h % 2 == 0 ? 1.2f : 1.0f);
            s += amp * std::sin(h * ph + 0.37f * h * h);
        }
        b[i] = s * 0.35f;
    }
    // Combustion noise pulsing with each firing, filtered around the loop.
    Noise nz(61);
    Buffer raw(n);
    for (int i = 0; i < n; ++i) {
        const float ph = 2 * kPi * static_cast<float>(i % kPeriod) / kPeriod;
        const float pulse = std::pow(0.5f + 0.5f * std::cos(ph), 6.0f);
        raw[i] = nz.Next() * (0.25f + pulse);
    }
    OnePole lp;
    Buffer noise = CyclicFilter(raw, [&](float x) { return lp.Step(x, 900); });
    // A slow roughness that also repeats a whole number of times per loop.
    for (int i = 0; i < n; ++i) {
        const float wob = 1.0f + 0.08f * std::sin(2 * kPi * 3.0f * i / n);
        b[i] = (b[i] + 1.6f * noise[i]) * wob;
    }
    OnePole tone;
    b = CyclicFilter(b, [&](float x) { return tone.Step(x, 1800); });
    Master(b, 0.95f, 1.8f);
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
    // 8 bars at 120 bpm (22050 samples a beat): C, G, Am, F, two bars each.
    constexpr int kBeat = 22050;
    const int n = kBeat * 32;
    Buffer mix(n);
    const int roots[4] = {48, 43, 45, 41};  // C3 G2 A2 F2
    const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
    const float step = kBeat / 4.0f;  // sixteenth note
    Noise nz(91);

    auto saw = [](float ph) { return 2.0f * (ph - std::floor(ph + 0.5f)); };
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar / 2;
        const int barStart = bar * 4 * kBeat;
        // Bass: eighth notes on the root, octave jumps on the off-beats.
        for (int e = 0; e < 8; ++e) {
            const int note = roots[c] + ((e % 2 == 1) ? 12 : 0);
            const float hz = MidiHz(note);
            Buffer nb(Samples(0.24));
            Svf f;
            for (size_t i = 0; i < nb.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                float lo = 0;
                f.Step(saw(hz * t), 300 + 1600 * std::exp(-t / 0.05f), 0.5f, &lo, nullptr, nullptr);
                nb[i] = lo * Env(t, 0.004f, 0.16f);
            }
            Mix(mix, nb, barStart + e * kBeat / 2, 0.55f, true);
        }
        // Pad: the chord held over the bar, detuned saws through a low pass.
        {
            Buffer pb(4 * kBeat + Samples(0.3));
            Svf f;
            for (size_t i = 0; i < pb.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                float s = 0;
                for (int v = 0; v < 3; ++v) {
                    const float hz = MidiHz(chords[c][v]);
                    s += saw(hz * 1.003f * t) + saw(hz * 0.997f * t + 0.3f);
                }
                float lo = 0;
                f.Step(s, 1400, 0.8f, &lo, nullptr, nullptr);
                const float tEnd = 4.0f * kBeat / kRate;
                const float e =
                    std::min(1.0f, t / 0.08f) * (t > tEnd ? std::exp(-(t - tEnd) / 0.08f) : 1.0f);
                pb[i] = lo * e;
            }
            Mix(mix, pb, barStart, 0.07f, true);
        }
        // Lead: a plucked arpeggio in sixteenths, up over the chord.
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
                lb[i] = (0.5f * sq + 0.5f * std::sin(2 * kPi * ph)) * Env(t, 0.002f, 0.07f);
            }
            Mix(mix, lb, barStart + static_cast<int>(s * step), 0.16f, true);
        }
        // Drums: four-on-the-floor kick, snare on 2 and 4, eighth hats.
        for (int beat = 0; beat < 4; ++beat) {
            Buffer kick(Samples(0.3));
            for (size_t i = 0; i < kick.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                kick[i] = std::sin(2 * kPi * (50 * t + 2.7f * (1 - std::exp(-t / 0.03f)))) *
                          Env(t, 0.001f, 0.12f);
            }
            Mix(mix, kick, barStart + beat * kBeat, 0.9f, true);
            if (beat % 2 == 1) {
                Buffer sn(Samples(0.22));
                Svf f;
                for (size_t i = 0; i < sn.size(); ++i) {
                    const float t = static_cast<float>(i) / kRate;
                    float bp = 0;
                    f.Step(nz.Next(), 2200, 0.6f, nullptr, &bp, nullptr);
                    sn[i] =
                        (0.8f * bp + 0.4f * std::sin(2 * kPi * 190 * t)) * Env(t, 0.001f, 0.07f);
                }
                Mix(mix, sn, barStart + beat * kBeat, 0.6f, true);
            }
            for (int h = 0; h < 2; ++h) {
                Buffer hat(Samples(0.06));
                Svf f;
                for (size_t i = 0; i < hat.size(); ++i) {
                    const float t = static_cast<float>(i) / kRate;
                    float hp = 0;
                    f.Step(nz.Next(), 8000, 0.7f, nullptr, nullptr, &hp);
                    hat[i] = hp * Env(t, 0.0005f, h == 1 ? 0.03f : 0.015f);
                }
                Mix(mix, hat, barStart + beat * kBeat + h * kBeat / 2, 0.22f, true);
            }
        }
    }
    Master(mix, 0.95f, 2.6f);
    return mix;
}

}  // namespace snd
