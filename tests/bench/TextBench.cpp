/*
 * Benchmarks text rendering under a headless GL ES 1 surface: Font's DrawString after its glyphs
 * are cached, a full frame of ten such strings timed through TimeFrames, Font's MeasureString, and
 * UiFont's centered draw through a SpriteBatcher. Each benchmark that opens a surface builds its
 * own and skips with an error if the surface cannot be opened. MeasureString runs without any
 * surface.
 */
#include <benchmark/benchmark.h>

#include "engine/graphics/Font.h"
#include "engine/graphics/UiFont.h"
#include "tests/bench/FrameCounters.h"
#include "tests/support/HeadlessGL.h"

namespace {

// Per-frame cost of the localized-text call once its glyphs are cached: one
// whole-text measure and one draw per character.
void BM_FontDrawStringCached(benchmark::State& state) {
    HeadlessGL gl;
    if (!gl.Open(800, 600)) {
        state.SkipWithError("no headless GL ES 1");
        return;
    }
    gl.Setup2D();
    Font font("Helvetica", 36);
    const std::string text = "Mission complete: 1234 coins";
    // This untimed call before the loop fills the glyph cache, so every timed iteration takes the
    // cached path.
    font.DrawString(text, 0, 400, 300, 21, 380);
    for (auto _ : state) {
        font.DrawString(text, 0, 400, 300, 21, 380);
    }
    glFinish();
    // The text is 28 characters, so each iteration counts 28 items and the report reads as
    // characters per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FontDrawStringCached);

// A whole frame of text at the phone's size: ten cached strings of 28
// characters, waited for as presenting would.
void BM_FrameOfTenCachedStrings(benchmark::State& state) {
    HeadlessGL gl;
    if (!gl.Open(1334, 750)) {
        state.SkipWithError("no headless GL ES 1");
        return;
    }
    Font font("Helvetica", 36);
    const std::string text = "Mission complete: 1234 coins";
    auto frame = [&] {
        gl.BeginFrame();
        gl.Setup2D();
        for (int i = 0; i < 10; ++i) {
            // The y positions step by 40, from 40 for i = 0 to 400 for i = 9, so the ten strings
            // stack down the screen.
            font.DrawString(text, 0, 400, 40.0f + 40.0f * i, 21, 380);
        }
        glFinish();
    };
    // Each timed frame begins a frame, sets up 2D, draws the ten strings and waits on glFinish, so
    // the measured time includes the wait for the drawing to finish.
    TimeFrames(state, frame);
}
BENCHMARK(BM_FrameOfTenCachedStrings)->Unit(benchmark::kMillisecond)->UseRealTime();

// Measuring touches no GL state, so no surface is opened here.
void BM_FontMeasureString(benchmark::State& state) {
    Font font("Helvetica", 36);
    const std::string text = "Mission complete: 1234 coins";
    for (auto _ : state) {
        benchmark::DoNotOptimize(font.MeasureString(text, 1.0f));
    }
}
BENCHMARK(BM_FontMeasureString);

void BM_UiFontDrawCentered(benchmark::State& state) {
    HeadlessGL gl;
    if (!gl.Open(800, 600)) {
        state.SkipWithError("no headless GL ES 1");
        return;
    }
    gl.Setup2D();
    // Only the atlas size is set before Init; no texture data is supplied.
    me_STexture atlas;
    atlas.Width = 1024;
    atlas.Height = 1024;
    UiFont font;
    font.Init(atlas);
    SpriteBatcher batcher;
    for (auto _ : state) {
        font.DrawCentered(batcher, "12:34.56 km/h", 400, 300);
    }
    glFinish();
}
BENCHMARK(BM_UiFontDrawCentered);

}  // namespace
