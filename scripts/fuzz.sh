#!/usr/bin/env bash
# Builds one libFuzzer program of the readers with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs it.
#   scripts/fuzz.sh TARGET SECONDS     TARGET: radan pulseekko segy free headers datafile picks layershow
#                                      seg2 text binary mala bgr driver radar positions models
#                                      stepfiles lists tape sidefiles
# Seeds come from tests/fixtures/ (and the inputs kept under tests/fixtures/fuzz/TARGET); the
# corpus grows in build-fuzz/corpus/TARGET, findings land in build-fuzz/findings/TARGET. Keep
# every finding under tests/fixtures/fuzz/TARGET/ once its fault is fixed: the regression
# test runs it. FUZZ_JOBS sets the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
bash scripts/install-deps.sh --fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fsanitize-coverage-ignorelist=$PWD/fuzz/coverage-ignorelist.txt"
# The build does not see the list as an input: its digest in the flags rebuilds what it changes.
flags+=" -DQUODAX_COVERAGE_IGNORELIST=$(sha1sum fuzz/coverage-ignorelist.txt | cut -c1-12)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUODAX_FUZZ=ON -DQUODAX_TESTS=OFF -DQUODAX_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "${FUZZ_JOBS:-$(nproc)}" --target "fuzz_$target"

seeds=build-fuzz/seeds/$target
corpus=build-fuzz/corpus/$target
findings=build-fuzz/findings/$target
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
python3 scripts/fuzz_seeds.py "$target" "$seeds"
kept=()
[ -d "tests/fixtures/fuzz/$target" ] && kept=("tests/fixtures/fuzz/$target")

# A reader that takes more than 10 s for an input hangs; more than 2 GB, or one allocation
# of more than 256 MB, is a count from the file sizing a buffer.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
log=build-fuzz/fuzz-$target.log
set +e
"build-fuzz/fuzz/fuzz_$target" "$corpus" "$seeds" ${kept[@]+"${kept[@]}"} -max_total_time="$seconds" \
  -timeout=10 -detect_leaks=0 -rss_limit_mb=2048 -malloc_limit_mb=256 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$findings/" 2>&1 | tee "$log" | grep -E '^(#[0-9]+ +(INITED|DONE)|==|SUMMARY|stat::)' 
status=${PIPESTATUS[0]}
set -e
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
[ -n "$runs" ] && echo "fuzz_$target: $runs inputs in $seconds s, $rate per second"
if [ "$status" -ne 0 ]; then
  echo "fuzz_$target found a fault: see $log and $findings/" >&2
fi
exit "$status"
