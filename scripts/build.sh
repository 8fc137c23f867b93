#!/usr/bin/env bash
# Installs what is missing (see scripts/deps.sh) and builds the client and its tests into build/ (BUILD_DIR),
# showing the build's progress. Extra arguments go to the build (for example --target hearthgrid).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
# The configure step's summary is left out; its warnings and errors still show.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" "$@"
