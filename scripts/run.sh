#!/usr/bin/env bash
# Installs what is missing, builds the program and its small tools (not the tests and
# benchmarks), says where they are, and starts the program (arguments are passed on). Without
# arguments it shows the example profile examples/LINE1.00T.
set -euo pipefail
cd "$(dirname "$0")/.."
tools=(RunFlow ShowWindow MakeExampleVolume MakeRadarRecordings MakeExampleProfile)
bash scripts/build.sh QuodaxVezoRore "${tools[@]}"
echo "The program: $PWD/build/QuodaxVezoRore"
for t in "${tools[@]}"; do echo "A tool:      $PWD/build/$t"; done
if [ "$#" -eq 0 ]; then
  set -- examples/LINE1.00T
fi
exec build/QuodaxVezoRore "$@"
