#pragma once
#include <cstdint>

// The platform's uniform random source. By default it draws from the C
// library's arc4random; tests seed it to make rounds repeatable.
namespace sys {

uint32_t arc4random();
// Uniform in [0, upperBound); 0 when upperBound is 0 (as the C library does).
uint32_t arc4random_uniform(uint32_t upperBound);

// Switches to a deterministic generator started from seed.
void SeedRandom(uint64_t seed);
// Back to the system's unpredictable source.
void UnseedRandom();

}  // namespace sys
