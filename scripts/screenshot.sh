#!/usr/bin/env bash
# Check by eye: starts the built program on a virtual X display, captures the screen into a
# PNG and ends the program. Usage: scripts/screenshot.sh [out.png] [program arguments...]
# (build first with scripts/build.sh). The program runs with a fresh settings folder; its
# first start there writes the colour palettes and tells so in a notice, so the capture is
# taken of a second start.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshot.png}"
shift || true
program="$PWD/build/QuodaxVezoRore"
[ -x "$program" ] || { echo "build the program first: scripts/build.sh" >&2; exit 1; }
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" QUODAX_SHOT_OUT="$out" QUODAX_PROGRAM="$program" \
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$QUODAX_PROGRAM" & first=$!
    sleep 2; kill "$first"; wait "$first" 2>/dev/null || true
    "$QUODAX_PROGRAM" "$@" & pid=$!
    sleep 3
    import -window root "$QUODAX_SHOT_OUT"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' _ "$@"
echo "screenshot: $out"
