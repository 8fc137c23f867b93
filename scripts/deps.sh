#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and its tools need, when any is missing.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git python3 python3-venv clang libclang-rt-14-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  zlib1g-dev libssl-dev libcurl4-openssl-dev libasio-dev nlohmann-json3-dev libmsgpack-cxx-dev
  libmcrypt-dev libnlopt-cxx-dev libmuparser-dev libspdlog-dev libfmt-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev googletest libbenchmark-dev openssl gettext
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
