#!/usr/bin/env bash
# Check by eye: starts the program with the README's run command (scripts/run.sh) on a
# virtual X display, captures the screen into a PNG and ends the program.
# Usage: scripts/screenshot.sh [out.png] [program arguments...]
#        scripts/screenshot.sh out.png --window NAME [ShowWindow options...]
# The second form captures one of the windows the main window does not open, through the
# launcher build/ShowWindow (e.g. --window 3d --project DIR).
# The program runs with a fresh settings folder, as on a first start.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshot.png}"
shift || true
if [ "${1:-}" = "--window" ]; then
  shift
  bash scripts/build.sh ShowWindow >/dev/null
  program="$PWD/build/ShowWindow"
  first_arguments="$1"
  shift
else
  bash scripts/build.sh QuodaxVezoRore >/dev/null
  program="bash $PWD/scripts/run.sh"
  first_arguments=""
fi
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" QUODAX_SHOT_OUT="$out" QUODAX_PROGRAM="$program" QUODAX_FIRST="$first_arguments" \
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    $QUODAX_PROGRAM $QUODAX_FIRST "$@" & pid=$!
    sleep 8
    import -window root "$QUODAX_SHOT_OUT"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' _ "$@"
echo "screenshot: $out"
