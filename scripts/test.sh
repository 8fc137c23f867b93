#!/usr/bin/env bash
# Builds everything and runs every test, then a bounded fuzz run of the receive reader and parser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# Under AddressSanitizer and UndefinedBehaviorSanitizer; FUZZ_SECONDS=0 skips it.
if [ "${FUZZ_SECONDS:-45}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-45}"
fi
