#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and starts the game.
# Any arguments are passed to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target velkurano
exec "$BUILD_DIR/velkurano" "$@"
