#!/usr/bin/env bash
# Checks that what the client, its tests and its tools need is there, the way the build itself looks for it
# (pkg-config modules, headers, programs), and installs only what is missing: with apt-get, through sudo when
# not run as root. Without apt-get (or without root and sudo) it lists what to install and stops.
#   bash scripts/deps.sh            check, install what is missing
#   bash scripts/deps.sh --check    check only: list what is missing, exit 1 if anything is
#   bash scripts/deps.sh --window   also what the window scripts under tools/window/ need (the virtual X screen,
#                                   the X screenshot and input tools, libXtst); with --check, checks them too
set -euo pipefail

# What is needed: how to find it, what it is, and the Debian package that provides it.
#   pc:MODULE     a pkg-config module        hdr:HEADER   a C++ header the compiler finds
#   cmd:PROGRAM   a program on the PATH      file:GLOB    a file that exists
NEEDS=(
  "cmd:c++|a C++20 compiler|build-essential"
  "cmd:cmake|CMake 3.20 or later|cmake"
  "cmd:pkg-config|pkg-config|pkg-config"
  "cmd:git|git|git"
  "cmd:python3|Python 3|python3"
  "cmd:openssl|the openssl program (test keys)|openssl"
  "cmd:msgfmt|gettext's msgfmt (checks the term tables)|gettext"
  "cmd:clang++-14|clang 14 (the instrumented build and the fuzz targets)|clang-14"
  "file:/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a|clang 14's libFuzzer and sanitizer runtimes|libclang-rt-14-dev"
  "pc:sdl2|SDL2|libsdl2-dev"
  "pc:SDL2_ttf|SDL2_ttf|libsdl2-ttf-dev"
  "pc:SDL2_image|SDL2_image|libsdl2-image-dev"
  "pc:SDL2_mixer|SDL2_mixer|libsdl2-mixer-dev"
  "pc:zlib|zlib|zlib1g-dev"
  "pc:openssl|OpenSSL|libssl-dev"
  "pc:libcurl|libcurl|libcurl4-openssl-dev"
  "pc:nlohmann_json|nlohmann-json|nlohmann-json3-dev"
  "pc:spdlog|spdlog|libspdlog-dev"
  "pc:fmt|fmt|libfmt-dev"
  "pc:nlopt|NLopt|libnlopt-cxx-dev"
  "pc:muparser|muParser|libmuparser-dev"
  "pc:gtest|GoogleTest|libgtest-dev"
  "pc:gmock|GoogleMock|libgmock-dev"
  "pc:benchmark|Google Benchmark|libbenchmark-dev"
  "hdr:asio.hpp|Asio (standalone)|libasio-dev"
  "hdr:msgpack.hpp|msgpack-cxx|libmsgpack-cxx-dev"
  "hdr:mcrypt.h|libmcrypt|libmcrypt-dev"
  "file:/usr/share/fonts/truetype/wqy/wqy-microhei.ttc|a font with Chinese characters (WenQuanYi Micro Hei)|fonts-wqy-microhei"
)
# What the window scripts (tools/window/) need besides the client: they run it in a real window on a virtual
# screen, take its screenshots with xwd and drive the pointer and the keys from outside.
WINDOW_NEEDS=(
  "cmd:Xvfb|a virtual X screen (Xvfb)|xvfb"
  "cmd:xwd|xwd, screenshots of an X screen|x11-apps"
  "cmd:xdotool|xdotool, pointer and key input to an X window|xdotool"
  "file:/usr/lib/*/libX11.so.6|libX11|libx11-6"
  "file:/usr/lib/*/libXtst.so.6|libXtst (XTest: the pointer of tools/window/xpointer.py)|libxtst6"
)
CHECK_ONLY=0
for arg in "$@"; do
  case $arg in
    --check) CHECK_ONLY=1 ;;
    --window) NEEDS+=("${WINDOW_NEEDS[@]}") ;;
    *) echo "usage: bash scripts/deps.sh [--check] [--window]" >&2; exit 2 ;;
  esac
done

found() {
  local how=${1%%:*} what=${1#*:}
  case $how in
    pc) command -v pkg-config >/dev/null && pkg-config --exists "$what" ;;
    cmd) command -v "$what" >/dev/null ;;
    hdr) command -v "${CXX:-c++}" >/dev/null &&
         echo "#include <$what>" | "${CXX:-c++}" -std=c++20 -x c++ -E - -o /dev/null >/dev/null 2>&1 ;;
    file) compgen -G "$what" >/dev/null ;;
  esac
}

# Two rounds: the compiler (needed to look for headers) may only arrive with the first.
missing_names=(); missing_pkgs=()
collect() {
  missing_names=(); missing_pkgs=()
  for need in "${NEEDS[@]}"; do
    IFS='|' read -r check name pkg <<<"$need"
    if ! found "$check"; then
      missing_names+=("$name"); missing_pkgs+=("$pkg")
    fi
  done
}
collect
[ ${#missing_pkgs[@]} -eq 0 ] && exit 0

echo "Missing for the build, its tests and tools:" >&2
for i in "${!missing_names[@]}"; do echo "  - ${missing_names[$i]} (Debian/Ubuntu package ${missing_pkgs[$i]})" >&2; done
[ "$CHECK_ONLY" = 1 ] && exit 1

if ! command -v apt-get >/dev/null; then
  echo "This machine has no apt-get: install the libraries and programs listed above with its own package" >&2
  echo "manager (the names are those of Debian and Ubuntu), then run this again." >&2
  exit 1
fi
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Installing needs root, and sudo is not available. As root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing_pkgs[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "Installing with apt-get${SUDO:+ through sudo}: ${missing_pkgs[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing_pkgs[@]}"
collect
if [ ${#missing_pkgs[@]} -gt 0 ]; then
  echo "Still missing after the install: ${missing_names[*]}" >&2
  exit 1
fi
echo "Everything the build needs is installed." >&2
