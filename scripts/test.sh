#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test:
# once in an optimised build, then again with the address and undefined-
# behaviour sanitizers (SANITIZE=0 skips that second pass).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
# Tests never touch the user's real audio device.
export SDL_AUDIODRIVER=dummy

# The window tests (and a windowed run of the game) need a display. Without
# one, a virtual X server (Xvfb) on a free display number serves the
# optimised pass and is stopped when the script ends. The sanitizer pass runs
# without it (the window tests skip there): with a display, LeakSanitizer's
# thread tracer can crash at the exit of a started game program.
start_virtual_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    return
  fi
  XVFB_DISPLAY_FILE=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$XVFB_DISPLAY_FILE" 2>/dev/null &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -f "$XVFB_DISPLAY_FILE"' EXIT
  # Xvfb writes its display number once it takes connections.
  for _ in $(seq 100); do
    [ -s "$XVFB_DISPLAY_FILE" ] && break
    sleep 0.1
  done
  if [ ! -s "$XVFB_DISPLAY_FILE" ]; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$XVFB_DISPLAY_FILE")"
  # Nor is there a session bus: named as disabled, libdbus (through SDL) does
  # not try to start one through the X display.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  echo "== window tests on Xvfb $DISPLAY"
}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

if [ "${SANITIZE:-1}" != 0 ]; then
  SAN_DIR="$BUILD_DIR-sanitize"
  SAN_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S . -B "$SAN_DIR" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$SAN_FLAGS" \
    -DCMAKE_CXX_FLAGS="$SAN_FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$SAN_FLAGS" >/dev/null
  cmake --build "$SAN_DIR" -j "$JOBS"
  echo "== tests with sanitizers"
  # Leaks fail a test; library leaks that are not ours are listed in lsan.supp.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$SAN_DIR" --output-on-failure -j "$JOBS" "$@"
fi

start_virtual_display
echo "== tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
