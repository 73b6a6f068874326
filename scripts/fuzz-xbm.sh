#!/usr/bin/env bash
# Fuzzes the XBM model reader with libFuzzer (clang, address and undefined
# behaviour sanitizers). Not part of CI.
#   scripts/fuzz-xbm.sh [seconds]   (default 300)
# Seeds are the bundle's own models when a build has made them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-exceptions -fno-rtti -I. \
  tests/fuzz/XbmFuzz.cpp engine/graphics/XbmModel.cpp engine/graphics/TextureCache.cpp \
  platform/ImageDecoder.cpp engine/system/Log.cpp engine/system/ResourcePath.cpp \
  $(pkg-config --cflags --libs glesv1_cm stb) -o "$out/xbm_fuzz"
for dir in build*/bundle; do
  [ -d "$dir" ] && cp -n "$dir"/*.xbm "$out/corpus/" 2>/dev/null || true
done
"$out/xbm_fuzz" -max_total_time="${1:-300}" -max_len=65536 -rss_limit_mb=2048 "$out/corpus"
