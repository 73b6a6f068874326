#pragma once
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "tests/db/ClusterTestSupport.h"

// One loopback redis-server for every benchmark in the program, started on
// first use.
inline RedisServer& BenchRedisServer() {
    static RedisServer server;
    return server;
}

// One loopback Redis Cluster of each size asked for, started on first use.
inline RedisCluster& BenchRedisCluster(int primaries) {
    static std::map<int, std::unique_ptr<RedisCluster>> clusters;
    std::unique_ptr<RedisCluster>& cluster = clusters[primaries];
    if (!cluster) {
        cluster = std::make_unique<RedisCluster>(primaries);
    }
    return *cluster;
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
