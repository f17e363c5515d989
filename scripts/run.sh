#!/usr/bin/env bash
# Installs what is missing, builds the program only, and starts it (arguments are passed on). Without
# arguments it shows the example profile examples/LINE1.00T.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh QuodaxVezoRore
if [ "$#" -eq 0 ]; then
  set -- examples/LINE1.00T
fi
exec build/QuodaxVezoRore "$@"
