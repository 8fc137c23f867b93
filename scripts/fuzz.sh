#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/
# and runs the receive-and-parse fuzzer for the given seconds (default 60) over the seed corpus.
#   bash scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
BUILD="${FUZZ_BUILD_DIR:-build-fuzz}"
bash scripts/deps.sh
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF -DGAME_BUILD_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "${FUZZ_JOBS:-6}" --target fuzz_receive
# New inputs go to a scratch folder; the checked-in seeds stay as they are.
WORK="$BUILD/fuzz-corpus"
mkdir -p "$WORK"
"$BUILD/fuzz_receive" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 "$WORK" fuzz/corpus
