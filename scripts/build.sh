#!/usr/bin/env bash
# Installs what is missing (see scripts/deps.sh) and builds the client and its tests into build/ (BUILD_DIR),
# showing the build's progress. Extra arguments go to the build (for example --target hearthgrid).
# A build folder that is configured already skips the check and the configure step (the build configures
# itself again when a CMakeLists.txt changes), so that a built tree is up to date in a moment; BUILD_TYPE or
# DEPS=1 asks for both.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ -n "${BUILD_TYPE:-}" ] || [ "${DEPS:-0}" = 1 ]; then
  bash scripts/deps.sh
  # The configure step's summary is left out; its warnings and errors still show.
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" "$@"
