// Loading the 80 models the renderer reads at start-up (the whole set should
// take well under a second). Reads the build's bundle, or the one named by
// the VELKURANO_BUNDLE environment variable.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"

namespace {

// The renderer's 80 models: car bodies and brake lights of the 28 player
// cars and the two traffic-only models, then the road and figure pieces.
std::vector<std::string> RendererModels() {
    std::vector<std::string> names;
    char buf[32];
    const char* const prefixes[2][2] = {{"car", "AI_car"}, {"light", "light_AI"}};
    for (const auto& prefix : prefixes) {
        for (int i = 0; i < kCarModelSlots; ++i) {
            CarFileName(buf, sizeof buf, i, prefix[0], prefix[1], "xbm");
            names.push_back(buf);
        }
    }
    for (const char* n : kRoadModelFiles) {
        names.push_back(n);
    }
    return names;
}

void BM_LoadAllModels(benchmark::State& state) {
#ifdef VELKURANO_BUNDLE_DIR
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }
#endif
    const std::vector<std::string> names = RendererModels();
    static me_CXBM models[80];
    int64_t indices = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < names.size(); ++i) {
            models[i].Load(names[i].c_str());
            indices += models[i].nObject ? models[i].Object[0].nIndex : 0;
        }
    }
    if (indices == 0) {
        state.SkipWithError("no models in the bundle");
    }
    state.counters["corners"] =
        benchmark::Counter(double(indices), benchmark::Counter::kAvgIterations);
    sys::SetBundleDirectory(nullptr);
}
BENCHMARK(BM_LoadAllModels)->Unit(benchmark::kMillisecond);

}  // namespace
