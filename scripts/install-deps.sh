#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and test, when missing.
#   --fuzz  also clang and its libFuzzer runtime, for scripts/fuzz.sh (not needed otherwise)
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libgl-dev libproj-dev proj-data
          libfftw3-dev libgtest-dev libgmock-dev libbenchmark-dev python3 python3-segyio segyio-bin xvfb xauth
          imagemagick ccache python3-scikit-fmm poppler-utils libxml2-utils locales fonts-dejavu-core qt6-serialport-dev ffmpeg
          qt6-image-formats-plugins gdal-bin openbox x11-utils mold eatmydata)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi
