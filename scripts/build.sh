#!/usr/bin/env bash
# Configures and builds (Release) in build/: the targets named as arguments, or everything (the
# program, its tests and benchmarks) without arguments. Extra CMake options come from
# QUODAX_CMAKE_OPTIONS (e.g. "-DQUODAX_WERROR=ON"); JOBS sets the parallel jobs (default: all
# cores). The libraries are unity builds (batches of
# sources), which halves a first build without compiler cache.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
bash scripts/install-deps.sh
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUODAX_UNITY_BUILD=ON ${QUODAX_CMAKE_OPTIONS:-}
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
