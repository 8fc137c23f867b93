#!/usr/bin/env bash
# Builds the fuzz targets and the test suite with clang (libFuzzer, AddressSanitizer with leak detection,
# UndefinedBehaviorSanitizer; every game source instrumented) in build-san/, then runs every fuzz target, or
# the named ones, side by side for the given seconds each (default 60) over its seeds in fuzz/corpus/<name>/
# with its words in fuzz/<name>.dict and its own libFuzzer flags in fuzz/<name>.options (one a line, "#" starts a
# comment) when it has them.
#   bash scripts/fuzz.sh [seconds] [target ...]      targets: the names of fuzz/fuzz_<name>.cpp
#   bash scripts/fuzz.sh 1800                        a long run: half an hour each
# FUZZ_WORKERS=N runs N processes per target (default 1). A finding stops its target, is kept as
# build-san/fuzz-findings/<name>/crash-* and fails the script; put it into fuzz/corpus/<name>/ with a test.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
shift || true
BUILD="${SAN_BUILD_DIR:-build-san}"
bash scripts/sanitized-build.sh
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do n=$(basename "$src" .cpp); targets+=("${n#fuzz_}"); done
fi
WORKERS="${FUZZ_WORKERS:-1}"
echo "Fuzzing ${targets[*]} for ${SECONDS_TO_RUN} s each, side by side"
pids=()
for t in "${targets[@]}"; do
  [ -x "$BUILD/fuzz_$t" ] || { echo "no fuzz target '$t'" >&2; exit 2; }
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  work="$BUILD/fuzz-corpus/$t"; findings="$BUILD/fuzz-findings/$t"
  mkdir -p "$work" "$findings" "fuzz/corpus/$t"
  extra=()
  [ "$WORKERS" -gt 1 ] && extra=(-fork="$WORKERS" -ignore_crashes=0)
  # A target's words (fuzz/<name>.dict), when it has them.
  [ -f "fuzz/$t.dict" ] && extra+=(-dict="fuzz/$t.dict")
  if [ -f "fuzz/$t.options" ]; then
    while read -r flag; do
      flag=${flag%%#*}
      if [ -n "${flag// /}" ]; then extra+=($flag); fi
    done <"fuzz/$t.options"
  fi
  ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    "$BUILD/fuzz_$t" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -rss_limit_mb=2048 -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" "$work" "fuzz/corpus/$t" \
      >"$BUILD/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/fuzz-$t.log" | grep -o '[0-9]*$' | tail -1)
    echo "fuzz $t: no finding in ${runs:-?} runs"
  else
    failed+=("$t")
    echo "fuzz $t: FINDING (log $BUILD/fuzz-$t.log)" >&2
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$BUILD/fuzz-$t.log" | head -8 >&2 || true
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzzing found faults in: ${failed[*]}" >&2; exit 1; }
