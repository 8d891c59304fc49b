#!/usr/bin/env bash
# Install the Debian packages the build, the tests, the fuzz targets (clang and
# its libFuzzer runtime), the benchmarks (time, bc, and yabasic and brandy,
# whose twins of the benchmark programs a test runs) and the demonstration
# need (libpng for frame captures; Xvfb, xdotool and ImageMagick for the
# window tests), skipping those already present.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config python3 clang libclang-rt-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev time bc yabasic brandy
          libpng-dev xvfb xauth xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
