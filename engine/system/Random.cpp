#include "engine/system/Random.h"

#include <stdlib.h>

namespace sys {
namespace {

bool g_seeded = false;
uint64_t g_state = 0;

// splitmix64: small, fast and good enough to drive tests deterministically.
uint64_t NextSeeded() {
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

uint32_t arc4random() {
    if (g_seeded) {
        return static_cast<uint32_t>(NextSeeded() >> 32);
    }
    return ::arc4random();
}

uint32_t arc4random_uniform(uint32_t upperBound) {
    if (upperBound < 2) {
        return 0;
    }
    if (!g_seeded) {
        return ::arc4random_uniform(upperBound);
    }
    // Rejection sampling keeps the draw unbiased, like the C library's.
    uint32_t min = (0u - upperBound) % upperBound;
    for (;;) {
        uint32_t r = arc4random();
        if (r >= min) {
            return r % upperBound;
        }
    }
}

void SeedRandom(uint64_t seed) {
    g_seeded = true;
    g_state = seed;
}

void UnseedRandom() {
    g_seeded = false;
}

}  // namespace sys
