#!/usr/bin/env bash
# Configures and builds (Release) in build/: the targets named as arguments, or everything (the
# program, its tests and benchmarks) without arguments. Extra CMake options come from
# QUODAX_CMAKE_OPTIONS (e.g. "-DQUODAX_WERROR=ON"); JOBS sets the parallel jobs (default: all
# cores). The libraries are unity builds (batches of
# sources), which halves a first build without compiler cache.
set -euo pipefail
# The precompiled headers keep ccache from caching unless it may overlook their defines and times.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cd "$(dirname "$0")/.."
# Clones in other folders share the compiler cache: paths in the checkout count from its root.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
bash scripts/install-deps.sh
# The cache of a machine serves the Release and the sanitized builds of every clone; ccache's
# default of 5 GB would drop what a new clone could hit: without a size of the user's, 20 GB.
if [ -z "${CCACHE_MAXSIZE:-}" ] && command -v ccache >/dev/null &&
  ccache --show-config 2>/dev/null | grep -q '^(default) max_size '; then
  export CCACHE_MAXSIZE=20G
fi
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUODAX_UNITY_BUILD=ON ${QUODAX_CMAKE_OPTIONS:-}
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
