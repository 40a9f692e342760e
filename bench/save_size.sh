#!/usr/bin/env bash
# Peak memory (and wall time) of a headless start of the game on save files
# of different sizes: none, the biggest real save, a flood just under the
# size the reader accepts, a 20 MiB flood save and a 20 MiB cloud snapshot
# (both refused unparsed and kept aside / ignored).
#   bench/save_size.sh [BUILD_DIR]     (default: build/ at the top of the repo)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build}"
cmake --build "$build" -j"$(nproc)" --target nekomichi make_save peak_rss >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # NAME MAKE_SAVE_ARGS...
  local name="$1"; shift
  local dir="$work/$name"
  mkdir -p "$dir"
  if [[ $# -gt 0 ]]; then "$build/bench/make_save" "$dir" "$@"; fi
  local bytes  # what the game is given, before it runs
  bytes=$( (du -b --apparent-size "$dir/save.dat" "$dir/cloud/snapshot.json" 2>/dev/null || true) |
           awk '{s += $1} END {print s + 0}')
  local line
  line=$(SDL_AUDIODRIVER=dummy "$build/bench/peak_rss" "$build/nekomichi" --headless --seed 1 --lang en \
           --frames 120 --data-dir "$dir" 2>/dev/null | grep '^peak_rss_kib')
  local kept
  kept=$(ls "$dir" | grep -c 'broken' || true)
  echo "$line" | awk -v n="$name" -v b="$bytes" -v k="$kept" \
    '{ printf "| %-28s | %10d | %8.1f MiB | %s s | exit %s | %s kept aside |\n", n, b, $2 / 1024, $4, $6, k }'
}

echo "| start on | file bytes | peak RSS | wall | exit | |"
echo "|---|---|---|---|---|---|"
run "no save"
run "full real save" full
run "flood save, 0.99 MiB" flood 0.99
run "flood save, 20 MiB" flood 20
run "flood cloud snapshot, 20 MiB" cloud 20
echo
echo "rerun: bench/save_size.sh $build"
