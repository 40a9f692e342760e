#!/bin/sh
# Times making the whole stage set from the level plan into a scratch copy
# (the committed stages are left alone) and prints the strategy figures of
# what it made. Usage: bench/stage_generate.sh [BUILD_DIR] [THREADS]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
threads=${2:-$(nproc)}
cd "$here"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
start=$(date +%s%N)
"$build/nekomichi-stage" build-set --out "$scratch" --threads "$threads" 2>"$scratch/log.txt"
end=$(date +%s%N)
echo "made $(ls "$scratch"/level_*/*.json | wc -l) stages in $(( (end - start) / 1000000 )) ms on $threads threads ($(nproc) cores)"
"$build/nekomichi-stage" report "$scratch"/level_*/*.json --table | sed -n '/^== strategy ==/,$p'
