#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: when everything is present it does nothing.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  build-essential cmake g++ clang libclang-rt-14-dev git pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # window, GL ES 1.1 through Mesa/EGL (llvmpipe without a GPU)
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # a virtual X display for the window tests where there is no display
  xvfb
  # images, text, sound
  libstb-dev libspng-dev zlib1g-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev
  fonts-liberation2 fontconfig libsdl2-mixer-dev
  # stored data and online
  libsqlite3-dev libhiredis-dev redis-server
  # asset generator: flag pictures and the MP3 encoder
  iso-flags-png-320x240 lame
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
