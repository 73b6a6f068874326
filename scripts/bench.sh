#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised build). Arguments go to Google
# Benchmark, e.g. --benchmark_filter=StepPhysics.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target benchmarks bundle
exec "$BUILD_DIR/tests/benchmarks" "$@"
