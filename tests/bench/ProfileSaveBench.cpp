/*
 * Times saving and loading the global player profile through a SQLite key-value store kept in a
 * fresh temporary directory. The fixture opens the store and registers it as the standard user
 * defaults; its destructor unregisters it, closes it and deletes the directory. Each benchmark
 * copies g_Profile first and puts it back afterwards.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/world/PlayerProfile.h"
#include "storage/SqliteKeyValueStore.h"

// A profile save runs on the main thread inside the poll: it must stay far
// below one frame (16.7 ms at 60 Hz).
namespace {

struct StoreInTempDir {
    std::string dir;
    SqliteKeyValueStore store;
    StoreInTempDir() {
        char tmpl[] = "/tmp/velkurano-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        store.Open(dir + "/defaults.sqlite3");
        SetStandardUserDefaults(&store);
    }
    ~StoreInTempDir() {
        // Unregistered before Close, so the defaults never point at a closed store.
        SetStandardUserDefaults(nullptr);
        store.Close();
        std::filesystem::remove_all(dir);
    }
};

void BM_ProfileSave(benchmark::State& state) {
    StoreInTempDir temp;
    const PlayerProfile saved = g_Profile;
    g_Profile.iTravelDistance = 5000;
    for (auto _ : state) {
        // Each save writes a changed value.
        ++g_Profile.iCoin;
        PlayerProfile::Save();
    }
    g_Profile = saved;
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

void BM_ProfileLoad(benchmark::State& state) {
    StoreInTempDir temp;
    const PlayerProfile saved = g_Profile;
    // Loads then read a stored profile, not an empty store.
    PlayerProfile::Save();
    for (auto _ : state) {
        PlayerProfile::Load();
        benchmark::DoNotOptimize(g_Profile.iCoin);
    }
    g_Profile = saved;
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
