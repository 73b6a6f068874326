#!/usr/bin/env bash
# Fuzzes the XBM model reader with libFuzzer; scripts/fuzz.sh runs every target.
#   scripts/fuzz-xbm.sh [seconds]   (default 300)
exec "$(dirname "$0")/fuzz.sh" "${1-300}" xbm
