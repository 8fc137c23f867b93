#!/usr/bin/env bash
# Builds the client and runs it. Extra arguments go to the client (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target onelife >/dev/null
exec ./build/onelife "$@"
