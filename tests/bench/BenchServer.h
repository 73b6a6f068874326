#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "tests/db/DbTestSupport.h"

// One loopback redis-server for every benchmark in the program, started on
// first use.
inline RedisServer& BenchRedisServer() {
    static RedisServer server;
    return server;
}

// The value below which a fraction p of the samples fall.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[at];
}
