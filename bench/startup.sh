#!/usr/bin/env bash
# Start-up to first frame: the game against a bare SDL program that opens and
# presents one frame the same way (bench/bare_sdl_start.c). Runs the two in
# turn, game then bare, pair by pair after a warm-up, times each whole
# process, and prints the medians and the median of the pairwise ratios
# (the goal: the game within 2x of the bare start).
#
# The game's first frame is its launch frame (the icon on its backdrop); the
# title is built on the second frame, so "--frames 2" times start-up until
# the title is on screen: on a first start (the privacy page over it) and for
# a returning player (a save from the road_restart scenario).
#
#   bench/startup.sh [--build DIR] [--runs N] [--quick] [--window]
#
# --build   build folder holding nekomichi and Resources (default: build)
# --runs    pairs per case (default 15; --quick: 5)
# --window  also time the desktop backend against a bare window (needs a
#           video driver: a display, or SDL_VIDEODRIVER=offscreen)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
runs=15
window=0
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(realpath -m "$2")"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --quick) runs=5; shift ;;
    --window) window=1; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "bench/startup.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

game="$build/nekomichi"
[ -x "$game" ] || { echo "bench/startup.sh: $game not built (cmake --build $build)" >&2; exit 2; }
bare="$build/bench/bare_sdl_start"
if [ ! -x "$bare" ] || [ "$root/bench/bare_sdl_start.c" -nt "$bare" ]; then
  # Not built by CMake (bench/startup.cmake): build it here, optimised.
  mkdir -p "$build/bench"
  cc -O2 -o "$bare" "$root/bench/bare_sdl_start.c" $(pkg-config --cflags --libs sdl2)
fi

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy

# Wall time of one whole run, in microseconds.
time_us() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "bench/startup.sh: failed: $*" >&2; exit 1; }
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) ))
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

printf '%-34s %10s %10s %12s\n' "case" "game ms" "bare ms" "game/bare"
pair() {
  local name="$1" bare_cmd="$2"
  shift 2
  local g b gs=() bs=() rs=()
  # Warm-up: file cache, the save folder's first start.
  time_us "$@" >/dev/null
  time_us $bare_cmd >/dev/null
  for ((i = 0; i < runs; ++i)); do
    g=$(time_us "$@")
    b=$(time_us $bare_cmd)
    gs+=("$g"); bs+=("$b")
    rs+=("$(awk -v g="$g" -v b="$b" 'BEGIN {printf "%.4f", g / b}')")
  done
  local gm bm rm
  gm=$(printf '%s\n' "${gs[@]}" | median)
  bm=$(printf '%s\n' "${bs[@]}" | median)
  rm=$(printf '%s\n' "${rs[@]}" | median)
  printf '%-34s %10.1f %10.1f %11.2fx\n' "$name" "$(awk -v v="$gm" 'BEGIN{print v/1000}')" \
    "$(awk -v v="$bm" 'BEGIN{print v/1000}')" "$rm"
}

pair "headless, launch frame (logic)" "$bare" \
  "$game" --headless --frames 1 --data-dir "$data"
pair "headless, launch frame drawn" "$bare" \
  "$game" --headless --frames 1 --render-every-frame --data-dir "$data"
pair "headless, title drawn, first start" "$bare" \
  "$game" --headless --frames 2 --render-every-frame --data-dir "$data"
# A returning player: two stages played, so no privacy page.
returning="$(mktemp -d)"
trap 'rm -rf "$data" "$returning"' EXIT
"$game" --headless --seed 1 --lang en --script "$root/tests/scenarios/road_restart.txt" \
  --data-dir "$returning" >/dev/null 2>&1 || { echo "bench/startup.sh: could not prepare a returning player's save" >&2; exit 1; }
pair "headless, title drawn, returning" "$bare" \
  "$game" --headless --frames 2 --render-every-frame --lang en --data-dir "$returning"
if [ "$window" -eq 1 ]; then
  pair "window (${SDL_VIDEODRIVER:-default} driver)" "$bare --window" \
    "$game" --frames 1 --data-dir "$data"
  pair "window, title (${SDL_VIDEODRIVER:-default} driver)" "$bare --window" \
    "$game" --frames 2 --data-dir "$returning"
fi
echo "($runs pairs each, medians of whole-process wall time; $(nproc) CPUs, $(uname -m))"
echo "rerun: bench/startup.sh ${args[*]}"
