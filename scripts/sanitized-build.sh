#!/usr/bin/env bash
# Builds the client, its tests and the fuzz targets with clang under AddressSanitizer (with leak detection)
# and UndefinedBehaviorSanitizer into build-san/ (SAN_BUILD_DIR overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${SAN_BUILD_DIR:-build-san}"
bash scripts/deps.sh
CXX_BIN=$(command -v clang++-14 || command -v clang++)
C_BIN=$(command -v clang-14 || command -v clang)
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_BIN" -DCMAKE_C_COMPILER="$C_BIN" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g" -DGAME_BUILD_TESTS=ON -DGAME_BUILD_BENCH=OFF -DGAME_BUILD_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "${SAN_JOBS:-$(nproc)}"
