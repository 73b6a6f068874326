#include <gtest/gtest.h>

#include <cmath>

#include "tools/assetgen/sounds/Measure.h"
#include "tools/assetgen/sounds/Synth.h"

namespace {

snd::Buffer Sine(double hz, double seconds, float amplitude) {
    snd::Buffer b(snd::Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / snd::kRate));
    return b;
}

}  // namespace

// The meter reads the standard A-weighting: a tone's level is its RMS in dB
// full scale plus the curve's gain at its frequency.
TEST(SoundMeter, ReadsTonesThroughTheACurve) {
    struct Case {
        double hz, weightDb;
    };
    const Case cases[] = {{100, -19.1}, {250, -8.6}, {1000, 0.0}, {4000, 1.0}, {10000, -2.5}};
    for (const Case& c : cases) {
        const double got = snd::LoudestAWeighted(Sine(c.hz, 0.5, 0.5f));
        EXPECT_NEAR(got, 20 * std::log10(0.5 / std::sqrt(2.0)) + c.weightDb, 0.3) << c.hz << " Hz";
    }
}

TEST(SoundMeter, TakesTheLoudestFiftyMilliseconds) {
    // A loud 50 ms burst inside a quiet second reads as the burst.
    snd::Buffer b = Sine(1000, 1.0, 0.01f);
    const snd::Buffer burst = Sine(1000, 0.05, 0.8f);
    snd::Mix(b, burst, snd::Samples(0.4), 1.0f);
    EXPECT_NEAR(snd::LoudestAWeighted(b), 20 * std::log10(0.81 / std::sqrt(2.0)), 0.3);
    // Shorter than the window, a sound counts the silence around it.
    const snd::Buffer click = Sine(1000, 0.025, 0.8f);
    EXPECT_NEAR(snd::LoudestAWeighted(click), 20 * std::log10(0.8 / std::sqrt(2.0)) - 3.0, 0.3);
}

TEST(SoundMeter, SplitsEnergyByBand) {
    snd::Buffer b = Sine(100, 1.0, 0.5f);
    snd::Mix(b, Sine(1000, 1.0, 0.5f), 0, 1.0f);
    const std::vector<double> s = snd::PowerSpectrum(b, 4096);
    EXPECT_NEAR(snd::BandShare(s, 4096, 0, 250), 0.5, 0.02);
    EXPECT_NEAR(snd::BandShare(s, 4096, 250, 2000), 0.5, 0.02);
    EXPECT_NEAR(snd::BandShare(s, 4096, 2000, 20000), 0.0, 0.01);
}

TEST(SoundMeter, MasteringHitsItsTargetUnderTheCeiling) {
    // A decaying noise burst riding on an offset, as a lopsided wave has: to
    // reach the target its peaks have to go through the limiter.
    snd::Buffer b(snd::Samples(0.5));
    snd::Noise n(7);
    for (size_t i = 0; i < b.size(); ++i) {
        const float env = std::exp(-static_cast<float>(i) / snd::Samples(0.1));
        b[i] = env * (0.3f * n.Next() + 0.05f);
    }
    snd::MasterLoudness(b, -8.0, 0.9f);
    EXPECT_NEAR(snd::LoudestAWeighted(b), -8.0, 0.1);
    EXPECT_LT(snd::Peak(b), 0.9f);
    snd::RemoveDc(b, false);
    EXPECT_LT(std::fabs(snd::DcOffset(b)), 0.002);
    EXPECT_LT(snd::Peak(b), 0.95f);
}
