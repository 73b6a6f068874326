#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and first runs the README's
# run command as a newcomer meets it: in a build directory made from
# nothing, headless; its first screen must be the main menu as the menu
# shot tool, built and run with the README's commands, draws it for a new
# player. Then it builds everything and runs
# every test: once in an optimised build, then again with the address and
# undefined-behaviour sanitizers (SANITIZE=0 skips that second pass). The
# sanitizer build goes on in the background from the start, in the cores the
# run command and the optimised build leave idle.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
# Tests never touch the user's real audio device.
export SDL_AUDIODRIVER=dummy
XVFB_PID=
SAN_PID=
SHOTS_PID=

cleanup() {
  if [ -n "$SHOTS_PID" ]; then
    kill "$SHOTS_PID" 2>/dev/null || true
  fi
  if [ -n "$SAN_PID" ]; then
    kill -- "-$SAN_PID" 2>/dev/null || kill "$SAN_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    rm -f "$XVFB_DISPLAY_FILE"
  fi
}
trap cleanup EXIT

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

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if [ "${SANITIZE:-1}" != 0 ]; then
  SAN_DIR="$BUILD_DIR-sanitize"
  SAN_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  mkdir -p "$SAN_DIR"
  SAN_LOG=$(cd "$SAN_DIR" && pwd)/build.log
  # In a process group of its own, so that it ends with the script. Line
  # tables (-g1) are all the sanitizers' reports need; the benchmarks never
  # run under them. It is needed only after the optimised pass, so it yields
  # the cores to the run command and the optimised build, which come first.
  setsid -w nice -n 10 bash -c 'cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$2" \
      -DCMAKE_CXX_FLAGS="$2" -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_C_FLAGS_DEBUG=-g1 \
      -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVELKURANO_BUILD_BENCHMARKS=OFF >/dev/null &&
    cmake --build "$1" -j "$3"' _ "$SAN_DIR" "$SAN_FLAGS" "$JOBS" >"$SAN_LOG" 2>&1 &
  SAN_PID=$!
  echo "== the sanitizer build, in the background: $SAN_LOG"
fi

# The README's run command, exactly as written, in a build directory made
# from nothing (it builds only the game and its bundle), with a fresh data
# and config directory (a new player, no settings file) and a screenshot of
# its 30th frame. In a fresh clone that is the build directory itself, which
# the full build below then goes on from; otherwise one of its own, removed
# once it has done its work.
fresh_clone=1
if [ -d "$BUILD_DIR" ] && [ -n "$(ls -A "$BUILD_DIR" | grep -vx first-run)" ]; then
  fresh_clone=0
fi
mkdir -p "$BUILD_DIR/first-run"
FIRST_RUN=$(cd "$BUILD_DIR/first-run" && pwd)
rm -rf "${FIRST_RUN:?}"/*
FIRST_BUILD=$FIRST_RUN/build
if [ "$fresh_clone" = 1 ]; then
  FIRST_BUILD=$(dirname "$FIRST_RUN")
fi
RUN_COMMAND=(./scripts/run.sh --headless --frames 30 --screenshot "$FIRST_RUN/shot.png")
echo "== the README's run command, building in $FIRST_BUILD from nothing: ${RUN_COMMAND[*]}"
started=$SECONDS
# A newcomer has no bundle of their own to point the game at.
env -u VELKURANO_BUNDLE BUILD_DIR="$FIRST_BUILD" XDG_DATA_HOME="$FIRST_RUN/data" \
  XDG_CONFIG_HOME="$FIRST_RUN/config" "${RUN_COMMAND[@]}" \
  >"$FIRST_RUN/build.log" 2>"$FIRST_RUN/game.log" ||
  { tail -n 30 "$FIRST_RUN/build.log" "$FIRST_RUN/game.log" >&2
    fail "the README's run command failed (logs in $FIRST_RUN)"; }
echo "   built from nothing and ran in $((SECONDS - started)) s"
# The game's lines for a bundle that is missing, or missing a file.
if grep -E 'cannot start|Bundle directory|not in the bundle|bundle has no|load fail|loading fail' \
  "$FIRST_RUN/game.log" >&2; then
  fail "the README's run command started without files of its bundle (above; $FIRST_RUN/game.log)"
fi

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The README's commands that build the tools and run menu_shots, as written,
# from a directory where `build` is the build directory; menu_shots draws the
# menus to compare with.
readme_command() {
  { grep -m1 -E "^    $1" README.md || true; } | sed 's/^    //'
}
TOOLS_BUILD=$(readme_command 'cmake --build build .*--target .*menu_shots')
TOOL_RUN=$(readme_command 'build/tools/screens/menu_shots build/shots 1334x750$')
if [ -z "$TOOLS_BUILD" ] || [ -z "$TOOL_RUN" ]; then
  fail "the README no longer gives the commands that build the tools and run menu_shots"
fi
TOOLS_CWD=.
if [ "$(cd "$BUILD_DIR" && pwd)" != "$PWD/build" ]; then
  TOOLS_CWD=$(mktemp -d)
  ln -s "$(cd "$BUILD_DIR" && pwd)" "$TOOLS_CWD/build"
fi
echo "== the README's tool commands: $TOOLS_BUILD; $TOOL_RUN"
(cd "$TOOLS_CWD" && bash -c "$TOOLS_BUILD") ||
  fail "the README's command that builds the tools failed"
rm -rf "$BUILD_DIR/shots"
# It draws while the rest of the build goes on, with the run's own data and
# config directories, where fontconfig would find a user's fonts and font
# settings too.
(cd "$TOOLS_CWD" && XDG_DATA_HOME="$FIRST_RUN/data" XDG_CONFIG_HOME="$FIRST_RUN/config" \
  bash -c "$TOOL_RUN") >/dev/null 2>"$FIRST_RUN/menu_shots.log" &
SHOTS_PID=$!
# The logs and pictures stay to look at.
rm -rf "$FIRST_RUN/build"

cmake --build "$BUILD_DIR" -j "$JOBS"
shots_drawn=0
wait "$SHOTS_PID" || shots_drawn=$?
SHOTS_PID=
[ "$TOOLS_CWD" = . ] || rm -rf "$TOOLS_CWD"
if [ "$shots_drawn" != 0 ]; then
  tail -n 30 "$FIRST_RUN/menu_shots.log" >&2
  fail "the README's menu_shots command could not draw the menus to compare with"
fi
"$BUILD_DIR/tools/screens/shot_diff" "$BUILD_DIR/shots/mainmenu-new-player-1334x750.png" \
  "$FIRST_RUN/shot.png" >&2 ||
  fail "the README's run command did not show the main menu as menu_shots draws it for a new player"
echo "   its first screen is the main menu of a new player"
if [ -n "$SAN_PID" ]; then
  echo "== waiting for the sanitizer build"
  sanitizer_built=0
  wait "$SAN_PID" || sanitizer_built=$?
  SAN_PID=
  # Its warnings and errors, as a build in the foreground would show them.
  grep -E 'warning:|error:|Error ' "$SAN_LOG" >&2 || true
  [ "$sanitizer_built" = 0 ] || fail "the sanitizer build failed (its log: $SAN_LOG)"
fi

# The window tests run in the optimised pass only: the virtual display is
# stopped before the sanitizer pass, and a display of the user's own is kept.
start_virtual_display
echo "== tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"

if [ "${SANITIZE:-1}" != 0 ]; then
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    rm -f "$XVFB_DISPLAY_FILE"
    XVFB_PID=
    unset DISPLAY DBUS_SESSION_BUS_ADDRESS
  fi
  # A first run of the sanitizer pass starts the longest tests first, as the
  # optimised pass timed them, so that none of them is left running alone.
  COST=Testing/Temporary/CTestCostData.txt
  if [ ! -e "$SAN_DIR/$COST" ] && [ -e "$BUILD_DIR/$COST" ]; then
    mkdir -p "$(dirname "$SAN_DIR/$COST")"
    cp "$BUILD_DIR/$COST" "$SAN_DIR/$COST"
  fi
  echo "== tests with sanitizers"
  # Leaks fail a test; library leaks that are not ours are listed in lsan.supp.
  # The leak check does not follow __tls_get_addr: this GCC's runtime guesses
  # the bounds of a dynamic TLS block (the GL driver's) from a header that
  # today's glibc no longer writes, and, when the block happens to sit 16
  # bytes into a page, scans a made-up range and crashes at the exit of a
  # passed test. The blocks are heap chunks that the thread's DTV points to,
  # so the check still sees what they hold.
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$SAN_DIR" --output-on-failure -j "$JOBS" "$@"
fi
