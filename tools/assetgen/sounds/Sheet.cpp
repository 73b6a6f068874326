// Contact sheet of the sounds: a spectrogram and waveform of each, with its
// measured figures, and the same figures as a table on stdout.
//   sound_sheet <sheet.png> <label>,<wav file>,<loop|shot> ...
// MP3 sounds are passed decoded, so the sheet shows what the player hears.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/common/Text.h"
#include "tools/assetgen/sounds/Measure.h"
#include "tools/cli/ToolArguments.h"

namespace {

constexpr int kPanelW = 1100, kSpecH = 220, kWaveH = 56, kTitleH = 46, kGap = 18;
// Each panel is 46 + 220 + 56 + 18 = 340 px tall.
constexpr int kPanelH = kTitleH + kSpecH + kWaveH + kGap;
constexpr int kColumns = 2;
constexpr double kLoHz = 30, kHiHz = 20000;
constexpr double kFloorDb = -100;  // bottom of the colour scale; a full-scale sine is 0

struct Entry {
    std::string label, path;
    bool loop = false;
    snd::Buffer b;
};

// Maps 0..1 onto five linear segments between six colour stops, dark to pale. t = 0.5 scales to
// 2.5, halfway between the third and fourth stops, and min(4, ...) keeps t = 1 in the last
// segment.
gen::Color Heat(double t) {
    static const gen::Color stops[] = {gen::Rgb(0, 0, 4),      gen::Rgb(60, 15, 110),
                                       gen::Rgb(150, 40, 110), gen::Rgb(225, 85, 55),
                                       gen::Rgb(250, 175, 40), gen::Rgb(252, 255, 164)};
    t = std::clamp(t, 0.0, 1.0) * 5.0;
    const int i = std::min(4, static_cast<int>(t));
    return gen::Mix(stops[i], stops[i + 1], static_cast<float>(t - i));
}

// Log frequency axis with 30 Hz at row kSpecH and 20 kHz at row 0. 1 kHz lands at row 101.
int HzRow(double hz) {
    return static_cast<int>(
        std::lround((1.0 - std::log(hz / kLoHz) / std::log(kHiHz / kLoHz)) * kSpecH));
}

void DrawSpectrogram(gen::Image& img, int x0, int y0, const snd::Buffer& b) {
    // Short sounds get short frames, or one frame would smear the whole sound.
    int size = 2048;
    // Halves from 2048, stopping at 256, until the sound spans at least eight frames. A
    // 4000-sample sound ends at 256.
    while (size > 256 && static_cast<int>(b.size()) < size * 8)
        size /= 2;
    const int cols = kPanelW;
    // Column centres are hop samples apart, and hop may be fractional or below one.
    const double hop = static_cast<double>(b.size()) / cols;
    std::vector<double> p, db(size / 2 + 1);
    // This reference is a full-scale sine's bin power, so such a sine reads 0 dB.
    const double ref = (size / 4.0) * (size / 4.0);
    for (int c = 0; c < cols; ++c) {
        const long centre = static_cast<long>((c + 0.5) * hop);
        p.assign(db.size(), 0.0);
        // Each frame is centred on its column, and samples outside the sound count as silence.
        snd::AddFramePower(b, centre - size / 2, size, false, &p);
        for (size_t k = 0; k < db.size(); ++k)
            db[k] = 10.0 * std::log10(std::max(p[k] / ref, 1e-20));
        for (int r = 0; r < kSpecH; ++r) {
            const double hzTop =
                kLoHz * std::pow(kHiHz / kLoHz, 1.0 - static_cast<double>(r) / kSpecH);
            const double hzBot =
                kLoHz * std::pow(kHiHz / kLoHz, 1.0 - static_cast<double>(r + 1) / kSpecH);
            // The row's bin range is rounded outward, so narrow low-frequency rows still cover at
            // least one bin. The loudest bin in the range colours the pixel.
            int k0 = static_cast<int>(hzBot * size / snd::kRate);
            int k1 = static_cast<int>(std::ceil(hzTop * size / snd::kRate));
            k0 = std::clamp(k0, 0, size / 2);
            k1 = std::clamp(std::max(k1, k0), 0, size / 2);
            double best = kFloorDb;
            for (int k = k0; k <= k1; ++k)
                best = std::max(best, db[static_cast<size_t>(k)]);
            // Maps kFloorDb..0 dB onto 0..1. Levels above 0 dB are clamped by Heat.
            img.Set(x0 + c, y0 + r, Heat((best - kFloorDb) / -kFloorDb));
        }
    }
    const gen::Font& font = gen::RegularFont();
    for (double hz : {50.0, 100.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 10000.0}) {
        const int r = HzRow(hz);
        img.FillRect(x0, y0 + r, 8, 1, gen::kWhite);
        char text[16];
        if (hz >= 1000)
            std::snprintf(text, sizeof text, "%gk", hz / 1000);
        else
            std::snprintf(text, sizeof text, "%g", hz);
        if (font.loaded())
            font.Draw(img, text, x0 + 11, y0 + r + 4, 12, gen::Rgb(230, 230, 230));
    }
}

// Draws each pixel column as a bar from the lowest to the highest sample it covers.
void DrawWave(gen::Image& img, int x0, int y0, const snd::Buffer& b) {
    img.FillRect(x0, y0, kPanelW, kWaveH, gen::Rgb(24, 28, 34));
    img.FillRect(x0, y0 + kWaveH / 2, kPanelW, 1, gen::Rgb(70, 76, 86));
    const double per = static_cast<double>(b.size()) / kPanelW;
    for (int c = 0; c < kPanelW; ++c) {
        const size_t a = static_cast<size_t>(c * per);
        // e is at least a + 1, so every column reads a sample even when the sound is shorter than
        // the panel is wide.
        const size_t e = std::max(a + 1, static_cast<size_t>((c + 1) * per));
        float lo = 0, hi = 0;
        for (size_t i = a; i < e && i < b.size(); ++i) {
            lo = std::min(lo, b[i]);
            hi = std::max(hi, b[i]);
        }
        const float mid = kWaveH / 2.0f, half = kWaveH / 2.0f - 1;
        // Image y grows downward, so hi sits above the midline. Each bar is at least 1 px tall.
        img.FillRect(x0 + c, y0 + mid - hi * half, 1, std::max(1.0f, (hi - lo) * half),
                     gen::Rgb(120, 200, 255));
    }
    // Time ticks, a dozen at most, so onsets can be read off.
    const double seconds = static_cast<double>(b.size()) / snd::kRate;
    // Moves to the next candidate while the current step still gives more than 12 ticks. For 3 s,
    // step goes 0.01, 0.05, 0.1, 0.2 and stops at 0.5, giving 6.
    double step = 0.01;
    for (double s : {0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        if (seconds / step > 12)
            step = s;
    }
    const gen::Font& font = gen::RegularFont();
    for (int k = 1; k * step < seconds; ++k) {
        const float x = x0 + static_cast<float>(k * step / seconds * kPanelW);
        img.FillRect(x, y0 + kWaveH - 6, 1, 6, gen::kWhite);
        char text[16];
        std::snprintf(text, sizeof text, "%g", k * step);
        if (font.loaded())
            font.Draw(img, text, x + 3, y0 + kWaveH - 2, 11, gen::Rgb(230, 230, 230));
    }
}

// Seconds, peak in dBFS, loudest-window dB(A), DC and both band shares in percent.
struct Figures {
    double seconds, peakDb, loudness, dc, low, mid;
};

Figures Measure(const Entry& e) {
    Figures f{};
    f.seconds = static_cast<double>(e.b.size()) / snd::kRate;
    // The floor of 1e-9 makes silence read -180 dB.
    f.peakDb = 20.0 * std::log10(std::max(1e-9f, snd::Peak(e.b)));
    f.loudness = snd::LoudestAWeighted(e.b);
    f.dc = 100.0 * snd::DcOffset(e.b);
    const std::vector<double> s = snd::PowerSpectrum(e.b, 4096, e.loop);
    // The low band starts at 0 Hz, but BandShare still leaves DC out.
    f.low = 100.0 * snd::BandShare(s, 4096, 0, 250);
    f.mid = 100.0 * snd::BandShare(s, 4096, 250, 2000);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "sound_sheet", "SHEET.png LABEL,WAV,loop|shot ...",
        "Draws a spectrogram and waveform of each sound into SHEET.png and prints its\n"
        "figures.",
        {}, 2, -1);
    if (args.status >= 0) {
        return args.status;
    }
    const std::string sheetPath = args.operands[0];
    std::vector<Entry> entries;
    for (size_t i = 1; i < args.operands.size(); ++i) {
        const std::string& arg = args.operands[i];
        // Splits at the first and last comma, so the label cannot contain a comma but the path
        // can. Any kind other than "loop" counts as a one-shot.
        const size_t c1 = arg.find(','), c2 = arg.rfind(',');
        if (c1 == std::string::npos || c2 == c1) {
            std::fprintf(stderr, "sound_sheet: bad entry %s\n", arg.c_str());
            return 2;
        }
        Entry e;
        e.label = arg.substr(0, c1);
        e.path = arg.substr(c1 + 1, c2 - c1 - 1);
        e.loop = arg.substr(c2 + 1) == "loop";
        // A file that reads as valid but holds no samples is rejected as well.
        if (!snd::ReadWav(e.path, &e.b) || e.b.empty()) {
            std::fprintf(stderr, "sound_sheet: cannot read %s\n", e.path.c_str());
            return 1;
        }
        entries.push_back(std::move(e));
    }

    // Uses a single column for a single sound, and rows round up for an odd count.
    const int columns = std::min(kColumns, static_cast<int>(entries.size()));
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    gen::Image sheet(columns * (kPanelW + 2 * kGap), rows * kPanelH + kGap, gen::Rgb(40, 44, 52));
    const gen::Font& bold = gen::BoldFont();
    std::printf("%-16s %7s %8s %9s %7s %8s %9s\n", "sound", "seconds", "peak dB", "A-loud dB",
                "DC %", "<250 Hz", "250-2k Hz");
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Figures f = Measure(e);
        std::printf("%-16s %7.3f %8.2f %9.2f %7.3f %7.1f%% %8.1f%%\n", e.label.c_str(), f.seconds,
                    f.peakDb, f.loudness, f.dc, f.low, f.mid);
        // Panel origin: columns are a panel plus two gaps apart, rows a panel height apart.
        const int x0 = kGap + static_cast<int>(i % columns) * (kPanelW + 2 * kGap);
        const int y0 = kGap + static_cast<int>(i / columns) * kPanelH;
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s%s   %.2f s   peak %.1f dB   loudest 50 ms %.1f dB(A)   DC %.2f%%   "
                      "<250 Hz %.0f%%   250 Hz-2 kHz %.0f%%",
                      e.label.c_str(), e.loop ? " (loop)" : "", f.seconds, f.peakDb, f.loudness,
                      f.dc, f.low, f.mid);
        if (bold.loaded())
            bold.Draw(sheet, line, x0, y0 + 30, 17, gen::kWhite);
        DrawSpectrogram(sheet, x0, y0 + kTitleH, e.b);
        DrawWave(sheet, x0, y0 + kTitleH + kSpecH, e.b);
    }
    // Only the sheet write is checked; the table has already gone to stdout by this point.
    if (!gen::WritePng(sheetPath, sheet)) {
        std::fprintf(stderr, "sound_sheet: cannot write %s\n", sheetPath.c_str());
        return 1;
    }
    return 0;
}
