#!/usr/bin/env bash
# Builds everything, runs a bounded fuzz run of the receive reader and parser, then every test (the test
# summary is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# Every header compiles on its own.
cmake --build "${BUILD_DIR:-build}" --target header_check -j "$(nproc)"
# Under AddressSanitizer and UndefinedBehaviorSanitizer; FUZZ_SECONDS=0 skips it.
if [ "${FUZZ_SECONDS:-45}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-45}"
fi
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
