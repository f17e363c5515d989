#!/usr/bin/env bash
# The commands the README names, as a reader runs them after the run command: every program
# `build/NAME` it names exists, and the tools run.
# Usage: ReadmeCommands.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "README command: $*" >&2; exit 1; }

for name in $(grep -o 'build/[A-Za-z0-9_]*' "$source_dir/README.md" | sort -u); do
  case "$name" in build/bench) continue ;; esac
  [ -x "$build_dir/${name#build/}" ] || fail "$name is named but not built"
done
for script in $(grep -o 'scripts/[A-Za-z0-9_.]*\.sh' "$source_dir/README.md" | sort -u); do
  [ -f "$source_dir/$script" ] || fail "$script is named but does not exist"
done
# The run command builds the program and every tool the README names.
for tool in QuodaxVezoRore RunFlow ShowWindow MakeExampleVolume MakeRadarRecordings MakeExampleProfile; do
  grep -q "$tool" "$source_dir/scripts/run.sh" || [ "$tool" = QuodaxVezoRore ] || fail "run.sh does not build $tool"
done

"$build_dir/RunFlow" --list > "$work/list" || fail "RunFlow --list failed"
grep -q '^AGC-Gain  group 0 or 10$' "$work/list" || fail "RunFlow --list names no AGC-Gain"
"$build_dir/ShowWindow" > "$work/windows" || fail "ShowWindow alone failed"
grep -q 'TDataExportForm (export)' "$work/windows" || fail "ShowWindow alone lists no windows"
"$build_dir/MakeExampleVolume" "$work/project" > /dev/null || fail "MakeExampleVolume DIR failed"
[ -s "$work/project/ROHDATA/CUBE3D.DAT" ] || fail "MakeExampleVolume wrote no CUBE3D.DAT"
"$build_dir/MakeRadarRecordings" "$work/recordings" > /dev/null || fail "MakeRadarRecordings FOLDER failed"
[ -s "$work/recordings/LINE1.gpr" ] || fail "MakeRadarRecordings wrote no LINE1.gpr"
"$build_dir/MakeExampleProfile" "$work/LINE1.00T" > /dev/null || fail "MakeExampleProfile FILE failed"
cmp -s "$work/LINE1.00T" "$source_dir/examples/LINE1.00T" || fail "MakeExampleProfile wrote another profile"
# An option is never taken for a file or folder name.
for tool in MakeExampleProfile MakeExampleVolume; do
  (cd "$work" && "$build_dir/$tool" --help > "$work/help") || fail "$tool --help failed"
  grep -q '^usage: ' "$work/help" || fail "$tool --help prints no usage"
  (cd "$work" && ! "$build_dir/$tool" --frobnicate 2> /dev/null) || fail "$tool took an unknown option"
  [ ! -e "$work/--help" ] && [ ! -e "$work/--frobnicate" ] || fail "$tool wrote a file named after an option"
done
# A profile that cannot be written (a folder in the data file's place) leaves no header and no
# work file behind.
mkdir "$work/blocked" "$work/blocked/LINE2.00T"
! "$build_dir/MakeExampleProfile" "$work/blocked/LINE2.00T" > /dev/null 2>&1 || fail "MakeExampleProfile wrote over a folder"
[ "$(ls -A "$work/blocked")" = "LINE2.00T" ] || fail "MakeExampleProfile left $(ls -A "$work/blocked" | tr '\n' ' ')behind"
echo "README commands: all present and running"
