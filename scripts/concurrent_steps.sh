#!/usr/bin/env bash
# Runs of the flow runner at once in one project, step label by step label: for each step that
# writes work files and reads them back (the velocity raster of the FD-migration, the fk
# filter's float work file, the semblance of the 3D-fk migration, the copies and picks of
# "suppress multiples", the parts of the VSP corridor stack and the Yo-Yo section, the corrected
# traces of the 3D topography correction) two runs are started together on two lines of other
# data (the topography correction: twice on one line, whose output both replace), for as many
# rounds as fit in the time given. Every run must exit 0 with its own result, byte for byte the
# result of the same run alone (two runs of one output: the pair left is one of the two whole
# results), or exit non-zero with a message; a run that exits 0 with another result fails the
# script. No work file of a run ("-" and eight random letters and digits, ".~new-", ".~old-")
# may stay in the project.
#
#   scripts/concurrent_steps.sh BUILD_DIR [SECONDS]    (BUILD_DIR holds RunFlow and
#                                                      MakeExampleVolume; SECONDS 180)
set -u
build=${1:?usage: concurrent_steps.sh BUILD_DIR [SECONDS]}
seconds=${2:-180}
runflow=$build/RunFlow
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

project=$work/project
mkdir -p "$project/ROHDATA" "$project/LINEDATA" "$work/alone"
cp "$here/examples/LINE1.00T" "$project/ROHDATA/LINE1.00T"
cp "$here/examples/LINE1.00R" "$project/ROHDATA/LINE1.00R"
# LINE2: other data (LINE1 with a gain), so that a result made of the other line's work file shows.
"$runflow" --step "AGC-Gain 0 0 0 0 0 20 1 100 0" "$project/ROHDATA/LINE1.00T" >/dev/null || exit 1
mv "$project/PROCDATA/LINE1.01T" "$project/ROHDATA/LINE2.00T"
mv "$project/PROCDATA/LINE1.01R" "$project/ROHDATA/LINE2.00R"
"$build/MakeExampleVolume" "$project" 16 8 64 >/dev/null || exit 1
mv "$project/ROHDATA/CUBE3D.DAT" "$project/ROHDATA/CUBE1.DAT"
mv "$project/ROHDATA/CUBE3D.PAR" "$project/ROHDATA/CUBE1.PAR"
"$runflow" --step "AGC-Gain 0 0 0 0 0 20 1 100 0" "$project/ROHDATA/CUBE1.DAT" >/dev/null || exit 1
mv "$project/PROCDATA/CUBE1.01T" "$project/ROHDATA/CUBE2.DAT"
mv "$project/PROCDATA/CUBE1.01R" "$project/ROHDATA/CUBE2.PAR"
rm -rf "$project/PROCDATA"
# The step files: two hyperbola lists, two 1D models, a topography, the picks of both lines.
python3 - "$project" <<'EOF'
import struct, sys
project = sys.argv[1]
def hyperbolas(path, v):
    b = struct.pack('<ff', 1.0, 1.0) + bytes(32)
    for i in range(500):
        first = (v, 5.0, 20.0) if i == 0 else (0.0, 0.0, 0.0)
        b += struct.pack('<iii', 0, 1, 50) + bytes(16) + struct.pack('<fff', *first) + bytes(8) + struct.pack('<ff', 0.0, 90.0)
    open(path, 'wb').write(b)
hyperbolas(project + '/LINEDATA/A.HYP', 0.1)
hyperbolas(project + '/LINEDATA/B.HYP', 0.06)
def short(text, n):
    return bytes([len(text)]) + text.encode() + bytes(n - len(text))
for line in ('LINE1', 'LINE2'):
    header = short('', 40) + short('METER', 20) + short('ns', 20) + short(line + '.00T', 20) + bytes(1)
    header += struct.pack('<iiiii', 100, 0, 0, 0, 0) + struct.pack('<ff', 0.0, 0.0) + bytes(12)
    records = b''.join(struct.pack('<8dffiii', 0, 0, 0, 0, 0, 0, (t - 1) * 0.05, 12.0, 0, 0, t, 0, 0)
                       for t in range(1, 101))
    open(project + '/LINEDATA/' + line + '.PCK', 'wb').write(header + records)
open(project + '/A.VEL', 'w').write('model A\nMETER\n0 0\n0 0.1\n20 0.1\n')
open(project + '/B.VEL', 'w').write('model B\nMETER\n0 0\n0 0.05\n20 0.05\n')
open(project + '/TOPO.TXT', 'w').write('0 0 1\n100 0 2\n0 100 3\n100 100 4\n')
EOF

# label | flow of A (steps separated by ";") | file of A's last step | line A | flow of B | file | line B
fk='fk spectrum 10 0 0 0 0 1 100 1 256'
cases=(
"FD-migration|FD-migration 0 0 1 0 0 400 0 0 0|LINEDATA/A.HYP|LINE1|FD-migration 0 0 1 0 0 400 0 0 0|LINEDATA/B.HYP|LINE2"
"fk filter|$fk;fk filter 10 0 0 0 2 3 3 0 2 5 0 0 0||LINE1|$fk;fk filter 10 0 0 0 2 3 3 0 3 5 0 0 0||LINE2"
"3D-fk migration|3D-fk migration 0 0 1 0 0 1 0.1 1 100||CUBE1|3D-fk migration 0 0 1 0 0 1 0.08 1 100||CUBE2"
"semblance|semblance 0 1 0 0 1 0.1 1 100 0||LINE1|semblance 0 0 0 0 1 0.08 1 100 0||LINE2"
"suppress multiples|suppress multiples 10 0 0 0 0 10 2 2 11||LINE1|suppress multiples 10 0 0 0 0 8 2 1 7||LINE2"
"VSP corridor stack|VSP corridor stack 10 1 0 1 0 20 2 0 0 1 0 0 0|A.VEL|LINE1|VSP corridor stack 10 1 0 1 0 10 2 0 0 1 0 0 0|B.VEL|LINE2"
"Yo-Yo section|Yo-Yo section 10 0 0 0 0 0 100 50 0.1||LINE1|Yo-Yo section 10 0 0 0 0 0 100 40 0.1||LINE2"
"correct 3Dtopography|correct 3Dtopography 10 0 0 0 0 0 0 0 0.1 1 1 0 0|TOPO.TXT|LINE1|correct 3Dtopography 10 0 0 0 0 0 0 0 0.08 1 1 0 0|TOPO.TXT|LINE1"
)

data() { case $1 in CUBE*) echo "$project/ROHDATA/$1.DAT" ;; *) echo "$project/ROHDATA/$1.00T" ;; esac; }
# run FLOWFILE STEPS FILE LINE OUT: one run, its output into OUT; prints the exit code.
run() {
    local steps=$2 file=$3 extra=()
    [ -n "$file" ] && extra=(--file "$steps" "$project/$file")
    "$runflow" "$1" "$(data "$4")" "${extra[@]}" >"$5" 2>&1
    echo $?
}

k=0
for c in "${cases[@]}"; do
    IFS='|' read -r label flowA fileA lineA flowB fileB lineB <<<"$c"
    k=$((k + 1))
    for side in A B; do
        if [ $side = A ]; then flow=$flowA; else flow=$flowB; fi
        tr ';' '\n' <<<"$flow" | "$runflow" --write "$work/$k$side.pfl" >/dev/null || exit 1
        echo "$flow" | tr ';' '\n' | wc -l >"$work/$k$side.steps"
    done
    # Each alone.
    for side in A B; do
        if [ $side = A ]; then line=$lineA file=$fileA; else line=$lineB file=$fileB; fi
        code=$(run "$work/$k$side.pfl" "$(cat "$work/$k$side.steps")" "$file" "$line" "$work/alone/$k$side.out")
        if [ "$code" -ne 0 ]; then echo "$label alone ($side) failed:"; cat "$work/alone/$k$side.out"; exit 1; fi
        cp "$project/PROCDATA/$line.01T" "$work/alone/$k$side.01T"
        cp "$project/PROCDATA/$line.01R" "$work/alone/$k$side.01R"
        rm -rf "$project/PROCDATA"
    done
done

# matches SIDE LINE: the output of LINE is the alone result of SIDE of case k.
matches() {
    cmp -s "$project/PROCDATA/$2.01T" "$work/alone/$k$1.01T" && cmp -s "$project/PROCDATA/$2.01R" "$work/alone/$k$1.01R"
}

failures=0 succeeded=0 refused=0 rounds=0
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
    rounds=$((rounds + 1))
    k=0
    for c in "${cases[@]}"; do
        IFS='|' read -r label flowA fileA lineA flowB fileB lineB <<<"$c"
        k=$((k + 1))
        (run "$work/$k"A.pfl "$(cat "$work/${k}A.steps")" "$fileA" "$lineA" "$work/A.out" >"$work/A.code") &
        pa=$!
        (run "$work/$k"B.pfl "$(cat "$work/${k}B.steps")" "$fileB" "$lineB" "$work/B.out" >"$work/B.code") &
        pb=$!
        wait $pa $pb
        codeA=$(cat "$work/A.code") codeB=$(cat "$work/B.code")
        for side in A B; do
            if [ $side = A ]; then code=$codeA line=$lineA; else code=$codeB line=$lineB; fi
            if [ "$code" -ne 0 ]; then
                if grep -q . "$work/$side.out"; then
                    refused=$((refused + 1))
                    echo "round $rounds, $label: $side exited $code: $(head -c 300 "$work/$side.out")"
                else
                    echo "round $rounds, $label: $side exited $code without a message"; failures=$((failures + 1))
                fi
            elif [ "$lineA" = "$lineB" ]; then
                # One output: one of the two whole results.
                if matches A "$line" || matches B "$line"; then succeeded=$((succeeded + 1))
                else echo "round $rounds, $label: the output of $line is neither run's whole result"; failures=$((failures + 1)); fi
            elif matches $side "$line"; then
                succeeded=$((succeeded + 1))
            else
                echo "round $rounds, $label: $side exited 0 with another result"; failures=$((failures + 1))
            fi
        done
        left=$(find "$project" -regextype posix-extended -regex '.*-[0-9A-Z]{8}(\..*|R)?$|.*\.~(new|old|tmp).*|.*~semblance.*')
        if [ -n "$left" ]; then echo "round $rounds, $label: work files left: $left"; failures=$((failures + 1)); fi
        rm -rf "$project/PROCDATA"
    done
done
echo "$rounds rounds of ${#cases[@]} labels run twice at once: $succeeded with their own result," \
     "$refused refused with a message, $failures wrong"
[ "$failures" -eq 0 ]
