#!/usr/bin/env bash
# Runs of the flow runner at once in one project: three flows started together on three lines
# (copies of the example) for a number of rounds. Every run must either exit 0 with its own
# result, byte for byte the result of the same flow run alone, or exit non-zero with a message
# that names the cause; a run that exits 0 with another result fails the script. No work file
# of a run may stay in the project.
#
#   scripts/concurrent_flows.sh BUILD_DIR [ROUNDS]     (BUILD_DIR holds RunFlow; ROUNDS 20)
set -u
build=${1:?usage: concurrent_flows.sh BUILD_DIR [ROUNDS]}
rounds=${2:-20}
runflow=$build/RunFlow
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

project=$work/project
mkdir -p "$project/ROHDATA" "$work/alone"
for line in LINE1 LINE2 LINE3; do
    cp "$here/examples/LINE1.00T" "$project/ROHDATA/$line.00T"
    cp "$here/examples/LINE1.00R" "$project/ROHDATA/$line.00R"
done
# A flow of its own for each line, so that a result of another line is told apart.
printf 'subtract-mean(dewow) 0 0 0 0 0 5 0 0 0\nAGC-Gain 0 0 0 0 0 20 1 100 0\n' | "$runflow" --write "$work/LINE1.pfl"
printf 'AGC-Gain 0 0 0 0 0 8 1 50 0\nadd random noise 0 1 0 0 0 3 1000 0 0\n' | "$runflow" --write "$work/LINE2.pfl"
printf 'subtract-mean(dewow) 0 0 0 0 0 9 0 0 0\nAGC-Gain 0 0 0 0 0 12 1 30 0\nmultiplication 0 0 0 0 0 3 0 0 1000\n' |
    "$runflow" --write "$work/LINE3.pfl"

# Each flow alone.
for line in LINE1 LINE2 LINE3; do
    if ! "$runflow" "$work/$line.pfl" "$project/ROHDATA/$line.00T" >"$work/alone/$line.out" 2>&1; then
        echo "the flow of $line alone failed:"; cat "$work/alone/$line.out"; exit 1
    fi
    cp "$project/PROCDATA/$line.01T" "$project/PROCDATA/$line.01R" "$work/alone/"
done
rm -rf "$project/PROCDATA"

failures=0 succeeded=0 refused=0
for round in $(seq 1 "$rounds"); do
    pids=()
    for line in LINE1 LINE2 LINE3; do
        "$runflow" "$work/$line.pfl" "$project/ROHDATA/$line.00T" >"$work/$line.out" 2>&1 &
        pids+=($!)
    done
    k=0
    for line in LINE1 LINE2 LINE3; do
        wait "${pids[$k]}"
        code=$?
        k=$((k + 1))
        if [ "$code" -eq 0 ]; then
            if cmp -s "$project/PROCDATA/$line.01T" "$work/alone/$line.01T" &&
               cmp -s "$project/PROCDATA/$line.01R" "$work/alone/$line.01R"; then
                succeeded=$((succeeded + 1))
            else
                echo "round $round: $line exited 0 with another result"; failures=$((failures + 1))
            fi
        elif grep -q . "$work/$line.out"; then
            refused=$((refused + 1))
            echo "round $round: $line exited $code: $(head -c 300 "$work/$line.out")"
        else
            echo "round $round: $line exited $code without a message"; failures=$((failures + 1))
        fi
    done
    left=$(find "$project" -name 'DUMMY*' -o -name '*.~new*' -o -name '*.~old*' )
    if [ -n "$left" ]; then echo "round $round: work files left: $left"; failures=$((failures + 1)); fi
    rm -rf "$project/PROCDATA"
done
echo "$rounds rounds of 3 runs: $succeeded with their own result, $refused refused with a message, $failures wrong"
[ "$failures" -eq 0 ]
