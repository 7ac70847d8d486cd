#!/bin/sh
# Installs what the builds and tests need on Debian, when it is missing.
#   install-deps.sh host   compilers (with clang's sanitizer and fuzzer
#                          runtimes), CMake, GoogleTest, libffi, Python
#   install-deps.sh test   the above plus mingw-w64, Wine, Xvfb, xdotool, ImageMagick
set -eu
what=${1:-host}

need=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

have_cmd g++ || need="$need g++"
have_cmd make || need="$need make"
have_cmd cmake || need="$need cmake"
have_cmd python3 || need="$need python3"
[ -f /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
have_pkg libffi-dev || need="$need libffi-dev"
# The sanitizer builds and the libFuzzer targets.
have_cmd clang++ || need="$need clang"
have_pkg libclang-rt-14-dev || have_pkg libclang-rt-dev || need="$need libclang-rt-14-dev"

i386=no
if [ "$what" = test ]; then
  have_cmd i686-w64-mingw32-g++ || need="$need g++-mingw-w64-i686"
  have_cmd wine || need="$need wine"
  have_pkg wine32:i386 || { need="$need wine32:i386"; i386=yes; }
  have_cmd Xvfb || need="$need xvfb"
  have_cmd xdotool || need="$need xdotool"
  have_cmd import || need="$need imagemagick"
  # Wine's own fonts and the host fonts the console tests draw with.
  have_pkg fonts-wine || need="$need fonts-wine"
  have_pkg fonts-dejavu-core || need="$need fonts-dejavu-core"
  have_pkg fonts-liberation || need="$need fonts-liberation"
fi

[ -z "$need" ] && exit 0

if [ "$(id -u)" != 0 ]; then
  echo "missing packages:$need (run as root, or install them yourself)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
# With recommends: Wine's recommended libraries and fonts are the set the
# Windows tests were measured with.
# shellcheck disable=SC2086
apt-get install -y -qq $need >/dev/null
