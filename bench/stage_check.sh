#!/bin/sh
# Times `nekomichi-stage check` over every shipped stage on two cores, the
# way CI checks the set. Usage: bench/stage_check.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cd "$here"
start=$(date +%s%N)
taskset -c 0,1 "$build/nekomichi-stage" check content/stages/level_*/*.json >/dev/null
end=$(date +%s%N)
echo "checked $(ls content/stages/level_*/*.json | wc -l) stages in $(( (end - start) / 1000000 )) ms"
