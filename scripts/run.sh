#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds the game with its
# bundle (models, pictures, sounds, texts), and starts it. Any arguments are
# passed to the game; a relative path among them is taken from where the
# command is run. BUILD_DIR chooses the build directory (default: build/ in
# the repository).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

bash "$ROOT/scripts/install-deps.sh"
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The game's target builds the bundle too.
cmake --build "$BUILD_DIR" -j "$(nproc)" --target velkurano
exec "$BUILD_DIR/velkurano" "$@"
