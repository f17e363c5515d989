#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and runs every test.
#   scripts/test.sh                      the Release build in build/
#   scripts/test.sh --sanitize           the same tests built with AddressSanitizer and
#                                        UndefinedBehaviorSanitizer in build-sanitize/
#   scripts/test.sh --sanitize --engine  only the engine's test programs, sanitized
#   scripts/test.sh --sanitize --windows only the windows' test programs (test_<folder>_ui),
#                                        sanitized (after --engine it adds the windows library
#                                        and those programs to the same build)
#   scripts/test.sh --sanitize --engine --windows
#                                        both sets in one build and one test run, which keeps
#                                        every core busy until the last program is built
#   scripts/test.sh --tsan --engine      the engine's test programs built with ThreadSanitizer
#                                        (and the standard library's checks) in build-tsan/;
#                                        test programs may be named after --engine (test_filters2d)
# JOBS sets the parallel jobs of build and tests (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
jobs="${JOBS:-$(nproc)}"
# The tests' runs under eatmydata (installed by the scripts): a sync of a written file returns at
# once instead of waiting for the disk, where a test run beside a build, or eight test programs
# committing file pairs side by side, queue behind each other's writes. Every write still reaches
# the files the tests read back; only the wait for the disk is left out.
quick_writes=()
command -v eatmydata >/dev/null && quick_writes=(eatmydata)

if [ "${1:-}" = "--tsan" ]; then
  [ "${2:-}" = "--engine" ] || { echo "usage: scripts/test.sh --tsan --engine [test_<folder> ...]" >&2; exit 2; }
  shift 2
  targets=("$@")
  if [ ${#targets[@]} -eq 0 ]; then
    for d in tests/*/; do
      t=$(basename "$d")
      case "$t" in support | fixtures) continue ;; esac
      targets+=("test_$t")
    done
  fi
  bash scripts/install-deps.sh
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Qt is not built with ThreadSanitizer, so races inside Qt go unseen. The AVX2 clones are
  # left out of such a build (src/platform/VectorClones.h).
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DQUODAX_UNITY_BUILD=ON "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer -fsanitize=thread -D_GLIBCXX_ASSERTIONS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DQUODAX_BENCH=OFF
  cmake --build build-tsan --parallel "$jobs" --target "${targets[@]}"
  cd build-tsan
  # Qt's own threads (its thread pool, which writing a picture uses) hand memory on through Qt's
  # uninstrumented locks, so TSan takes the C library calls Qt makes on it for races: calls from
  # uninstrumented libraries are left out; every access of the program's own code is checked.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:${TSAN_OPTIONS:-}"
  # A long test program runs as several shares (test_<folder>/<share>).
  regex="^($(IFS='|'; echo "${targets[*]}"))(/[0-9]+)?\$"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" -L '^engine$' -R "$regex"
  exit 0
fi

if [ "${1:-}" != "--sanitize" ]; then
  QUODAX_CMAKE_OPTIONS="-DQUODAX_WERROR=ON" bash scripts/build.sh
  cd build
  QT_QPA_PLATFORM=offscreen "${quick_writes[@]}" ctest --output-on-failure --parallel "$jobs"
  exit 0
fi

# The engine's test programs (test_<folder>, not the windows' test_<folder>_ui).
targets=()
labels=()
shift
for set in "$@"; do
  case "$set" in
    --engine)
      for d in tests/*/; do
        t=$(basename "$d")
        case "$t" in support | fixtures) continue ;; esac
        targets+=("test_$t")
      done
      # The sweep of every step label (labelled engine) runs the command-line programs.
      targets+=(RunFlow MakeExampleVolume MakeExampleProfile)
      labels+=(engine) ;;
    --windows)
      for d in tests/*/ui/; do
        targets+=("test_$(basename "$(dirname "$d")")_ui")
      done
      labels+=(windows) ;;
    *) echo "usage: scripts/test.sh --sanitize [--engine] [--windows]" >&2; exit 2 ;;
  esac
done
label_args=()
[ ${#labels[@]} -eq 0 ] || label_args=(-L "^($(IFS='|'; echo "${labels[*]}"))\$")

bash scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The libraries in batches of sources, as in the Release build, which shortens the build.
# GCC leaves the conversion of a float beyond an integer's range out of "undefined": it is named.
# The libraries at -O1, where the checked programs spend their time, the test programs' own
# sources at -O0, which compiles them fastest. The programs are linked at a fixed address: the
# sanitizer's descriptions of the globals fill some 38 MB of the flow runner's data, which a
# relocatable program would copy and patch at every start (0.3 s instead of 0.17 s; the sweeps
# start it some two thousand times).
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQUODAX_UNITY_BUILD=ON "${launcher[@]}" \
  -DQUODAX_TEST_OPTIMIZE=-O0 \
  -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow -no-pie" -DQUODAX_BENCH=OFF
cmake --build build-sanitize --parallel "$jobs" ${targets[@]+--target "${targets[@]}"}
cd build-sanitize
# Qt's plug-ins keep some memory until the process ends; leaks are not what this run looks for.
# eatmydata's library is loaded before the sanitizer's runtime, which would refuse to start: it
# replaces none of the runtime's functions (only the sync calls and open). Freed memory waits in a
# quarantine of 32 MB (of 256) before it is used again: a use after free within the last 32 MB
# freed is still reported, and each program touches half as much new memory, whose page faults
# were a third of the run's time with eight programs at once (a display share: 94 s, now 77 s).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:verify_asan_link_order=0:quarantine_size_mb=32:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
QT_QPA_PLATFORM=offscreen "${quick_writes[@]}" ctest --output-on-failure --parallel "$jobs" ${label_args[@]+"${label_args[@]}"}
