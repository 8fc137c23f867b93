#!/usr/bin/env bash
# Builds everything and runs, in order: every fuzz target side by side for FUZZ_SECONDS each (default 60;
# 0 skips them), the whole test suite in the instrumented build (clang, AddressSanitizer with leak detection,
# UndefinedBehaviorSanitizer; SANITIZED_TESTS=0 skips it), then the whole test suite in the normal build, whose
# summary is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
# The floors hold (docs/layout.md): no include points up, no two folders of a floor include each other.
python3 tools/check_floors.py .
bash scripts/build.sh
# Every header compiles on its own.
cmake --build "${BUILD_DIR:-build}" --target header_check -j "$(nproc)"
SAN_BUILD="${SAN_BUILD_DIR:-build-san}"
if [ "${FUZZ_SECONDS:-60}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
elif [ "${SANITIZED_TESTS:-1}" != 0 ]; then
  bash scripts/sanitized-build.sh
fi
if [ "${SANITIZED_TESTS:-1}" != 0 ]; then
  echo "The test suite under AddressSanitizer and UndefinedBehaviorSanitizer (log: $SAN_BUILD/ctest.log):"
  if ! (cd "$SAN_BUILD" && ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
        ctest --output-on-failure -j "$(nproc)" --timeout 900 >ctest.log 2>&1); then
    cat "$SAN_BUILD/ctest.log"
    echo "the instrumented test suite failed" >&2
    exit 1
  fi
  grep -E 'tests passed|Total Test time' "$SAN_BUILD/ctest.log"
fi
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
