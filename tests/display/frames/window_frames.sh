#!/usr/bin/env bash
# Every window and dialog the user opens from the menus, on a laptop's screen under a real window
# manager: for each screen size a virtual X server of that size with openbox, a project with the
# example profile and a 3D volume, and WindowFrames opening the windows one after another.
# Usage: window_frames.sh SOURCE_DIR WINDOWFRAMES MAKEEXAMPLEVOLUME [WIDTHxHEIGHT ...]
set -euo pipefail
source_dir="$1"
frames="$2"
make_volume="$3"
shift 3
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1366x768 1280x720)
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$make_volume" "$work/project" > /dev/null
cp "$source_dir/examples/LINE1.00T" "$source_dir/examples/LINE1.00R" "$work/project/ROHDATA/"
# The line processed once, for the line choice (which lists the processed lines).
mkdir -p "$work/project/PROCDATA"
cp "$source_dir/examples/LINE1.00T" "$source_dir/examples/LINE1.00R" "$work/project/PROCDATA/"
# A 3D data set with more traces in a line than the 3D window shows whole (it asks how to reduce
# it), in a folder of the project beside ROHDATA.
"$make_volume" "$work/wide" 2100 2 16 > /dev/null
mkdir -p "$work/project/WIDE"
mv "$work/wide/ROHDATA/CUBE3D.DAT" "$work/project/WIDE/WIDE3D.DAT"
mv "$work/wide/ROHDATA/CUBE3D.PAR" "$work/project/WIDE/WIDE3D.PAR"

faults=0
for size in "${sizes[@]}"; do
  # A display of its own (the server picks a free number), so that runs in parallel never meet.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$work/display-$size" > "$work/xvfb-$size.log" 2>&1 &
  pids+=($!)
  number=""
  for _ in $(seq 100); do
    number="$(head -n1 "$work/display-$size" 2>/dev/null || true)"
    [ -n "$number" ] && break
    sleep 0.1
  done
  [ -n "$number" ] || { echo "Xvfb did not start for $size" >&2; cat "$work/xvfb-$size.log" >&2; exit 1; }
  export DISPLAY=":$number"
  # The server takes connections once it answers a query (on a busy machine a moment after it
  # has named its display).
  for _ in $(seq 100); do
    xprop -root > /dev/null 2>&1 && break
    sleep 0.1
  done
  mkdir -p "$work/config-$size"
  # The window manager owns the screen once it has set its supporting window; one that could not
  # take the display is started again.
  managed=""
  for attempt in 1 2 3; do
    XDG_CONFIG_HOME="$work/config-$size" openbox --sm-disable >> "$work/openbox-$size.log" 2>&1 &
    wm=$!
    pids+=($wm)
    for _ in $(seq 100); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        managed=yes
        break
      fi
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$managed" ] && break
  done
  if [ -z "$managed" ]; then
    echo "openbox did not take the display $DISPLAY for $size" >&2
    cat "$work/openbox-$size.log" >&2
    exit 1
  fi
  echo "== screen $size"
  rc=0
  # A window that never comes up ends the check instead of holding it.
  (cd "$work/project" && XDG_CONFIG_HOME="$work/config-$size" QT_QPA_PLATFORM=xcb \
     timeout 600 "$frames" "$work/project/ROHDATA/LINE1.00T") || rc=$?
  faults=$((faults + rc))
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
done
echo "faults: $faults"
[ "$faults" -eq 0 ]
