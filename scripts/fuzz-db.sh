#!/usr/bin/env bash
# Fuzzes the decoding of records and changes read from the database server
# with libFuzzer (clang, address and undefined behaviour sanitizers). Not part of CI.
#   scripts/fuzz-db.sh [seconds]   (default 300)
set -euo pipefail
case "${1-300}" in
  -h | --help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "" | *[!0-9]* | 0*) sed -n '4p' "$0" | sed 's/^# *\(.*\)/usage: \1/' >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out/db-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
  tests/fuzz/DbRecordFuzz.cpp db/RedisRecordCodec.cpp db/DatabaseValue.cpp \
  db/DatabasePath.cpp -o "$out/db_record_fuzz"
printf '12 4:Live4:Live2:sx' > "$out/db-corpus/event"
printf 'ToJoiner/0\0sS\0Live\0s2026\0#v\00017' > "$out/db-corpus/record"
"$out/db_record_fuzz" -max_total_time="${1:-300}" -max_len=4096 "$out/db-corpus"
