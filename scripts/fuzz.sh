#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer (clang, address and
# undefined-behaviour sanitizers), one target after the other. Not part of CI.
#   scripts/fuzz.sh [seconds per target] [target ...]   (default 60 s, all targets)
# Targets: xbm (model reader), strings (string table), image (PNG and JPEG
# readers with their size checks), sound (sound file header check), db (records
# read from the database server, through scripts/fuzz-db.sh), match (online
# match messages from a peer).
# Seeds are the bundle's files of each kind when a build has made them, and the
# target's own files under tests/fuzz/seeds; inputs that crash are written to
# build-fuzz/<target>/. One libFuzzer process a target, on one core.
set -euo pipefail
# Its usage is the comment above; a first word that is no count of seconds
# would fuzz without end.
case "${1-60}" in
  -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "" | *[!0-9]* | 0*) sed -n '4p' "$0" | sed 's/^# *\(.*\)/usage: \1/' >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(xbm strings image sound db match)

out=build-fuzz
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-exceptions -fno-rtti -I.)
system=(engine/system/Log.cpp engine/system/ResourcePath.cpp)
# The image readers with their libraries (built without the sanitizers: the
# fuzzing checks how our code drives them and what it does with their output).
images=(platform/ImageDecoder.cpp platform/PngDecoder.cpp platform/JpegDecoder.cpp
        platform/JpegPixels.cpp platform/ImagePredecoder.cpp)

for target in "${targets[@]}"; do
  case "$target" in
    xbm) src=(tests/fuzz/XbmFuzz.cpp engine/graphics/XbmModel.cpp engine/graphics/TextureCache.cpp
              "${images[@]}")
         seeds="*.xbm"; max_len=65536 ;;
    strings) src=(tests/fuzz/StringTableFuzz.cpp engine/system/StringTable.cpp)
             seeds="*.strings"; max_len=65536 ;;
    image) src=(tests/fuzz/ImageFuzz.cpp "${images[@]}")
           seeds="*.png *.jpg ../../tests/fuzz/seeds/images/*"; max_len=262144 ;;
    sound) src=(tests/fuzz/SoundHeaderFuzz.cpp platform/SoundFileCheck.cpp)
           seeds="*.wav *.mp3"; max_len=8200 ;;
    db) bash scripts/fuzz-db.sh "$seconds"; continue ;;
    match) src=(tests/fuzz/MatchMessageFuzz.cpp online/MatchMessage.cpp online/MatchSender.cpp
                online/Rooms.cpp online/ChannelDialog.cpp engine/system/StringTable.cpp
                engine/system/Clock.cpp engine/system/Random.cpp db/DatabaseValue.cpp
                db/DatabasePath.cpp db/Database.cpp engine/world/RoundInfo.cpp
                -DVELKURANO_ADMIN_PLAYER_ID='""')
           seeds="../../tests/fuzz/seeds/match_messages/*"; max_len=2048 ;;
    *) echo "unknown fuzz target: $target (xbm, strings, image, sound, db, match)" >&2; exit 2 ;;
  esac
  dir="$out/$target"
  mkdir -p "$dir/corpus"
  echo "== fuzzing $target for ${seconds}s"
  clang++ "${flags[@]}" "${src[@]}" "${system[@]}" $(pkg-config --cflags --libs glesv1_cm stb spng libjpeg) \
    -o "$dir/fuzz"
  # Split without globbing here: the patterns are matched inside each bundle.
  read -ra patterns <<< "$seeds"
  for bundle in build*/bundle; do
    for pattern in "${patterns[@]}"; do
      [ -d "$bundle" ] && cp -n "$bundle"/$pattern "$dir/corpus/" 2>/dev/null || true
    done
  done
  "$dir/fuzz" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$dir/" "$dir/corpus"
done
