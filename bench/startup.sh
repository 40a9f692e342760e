#!/usr/bin/env bash
# Start-up: the moments the player sees, the game against bare C programs
# that do the least the same moment needs, timed from outside the process.
#
# Each run is started by bench/time_marks, which gives it NEKO_MARKS=1: the
# game then prints a mark when its launch frame (the icon on its backdrop)
# and its title have been presented, and the baselines print the same marks
# (engine/base/Log.h). A mark is counted from just before the process was
# spawned, so exec, the dynamic linker and SDL's start are in it; the time the
# process takes to exit is not (its median is shown beside).
#   launch frame presented   the game (--frames 1) against bench/bare_sdl_start,
#                            which opens SDL, clears, draws one rectangle and
#                            presents (goal: within 2x)
#   title presented          the game (--frames 2: the title's first frame,
#                            the cross-fade's start) against bench/bare_pages,
#                            which reads, unscrambles and decodes the pictures
#                            the game decoded for that frame (asked of the game
#                            itself, --verbose), draws each once and presents
#                            (goal: within 1.3x); on a first start (the privacy
#                            page over it) and for a returning player (a save
#                            from the road_restart scenario)
# Runs are paired, game then baseline, pair by pair after a warm-up; each
# figure is the median with the lowest and highest run, and the ratio the
# median of the pairs' ratios.
#
#   bench/startup.sh [--build DIR] [--runs N] [--quick] [--window]
#
# --build   build folder holding nekomichi and Resources (default: build)
# --runs    pairs per case (default 15; --quick: 5)
# --window  also time the desktop backend against bare windows (needs a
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
    -h|--help) sed -n '2,33p' "$0"; exit 0 ;;
    *) echo "bench/startup.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

game="$build/nekomichi"
[ -x "$game" ] || { echo "bench/startup.sh: $game not built (cmake --build $build)" >&2; exit 2; }
# The bench programs, built by CMake (bench/startup.cmake) or else here.
tool() {
  local name="$1" out="$build/bench/$1"
  shift
  if [ ! -x "$out" ] || [ "$root/bench/$name.c" -nt "$out" ] || [ "$root/bench/bare_open.h" -nt "$out" ]; then
    mkdir -p "$build/bench"
    cc -O2 -o "$out" "$root/bench/$name.c" "$@"
  fi
}
tool time_marks
tool bare_sdl_start $(pkg-config --cflags --libs sdl2)
key="$(sed -n 's/.*kSCRAMBLE_KEY = "\([^"]*\)".*/\1/p' "$build/generated/neko_deployment.h")"
tool bare_pages "-DNEKO_SCRAMBLE_KEY=\"$key\"" $(pkg-config --cflags --libs sdl2 SDL2_image)
marks="$build/bench/time_marks"
bare="$build/bench/bare_sdl_start"
pages="$build/bench/bare_pages"
resources="$build/Resources"

data="$(mktemp -d)"
returning="$(mktemp -d)"
trap 'rm -rf "$data" "$returning"' EXIT
export SDL_AUDIODRIVER=dummy

# One run: "MARK_US EXIT_US" (microseconds from the spawn), or a failure.
run_marked() {
  local mark="$1"
  shift
  "$marks" "$@" | awk -v m="$mark" '$1 == m { t = $2 } $1 == "exit" { e = $2; s = $3 }
    END { if (t == "" || s != 0) exit 1; print t, e }' ||
    { echo "bench/startup.sh: no '$mark' mark, or a failed run: $*" >&2; exit 1; }
}

# Median, lowest and highest of numbers on stdin.
spread() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR]}'; }

# The pictures the game decoded for the title frame, for bare_pages.
title_pages() {
  "$game" "$@" --verbose 2>&1 >/dev/null | sed -n "s/.*image '\(.*\)' decoded.*/\1/p"
}

echo "| case | game ms | baseline | baseline ms | game / baseline | goal | game exits at |"
echo "|---|---|---|---|---|---|---|"
# pair NAME MARK GOAL BASELINE_NAME "BASELINE COMMAND" GAME COMMAND...
pair() {
  local name="$1" mark="$2" goal="$3" bname="$4" bcmd="$5"
  shift 5
  local g b gs=() bs=() es=() rs=()
  # Warm-up: file cache, the save folder's first start.
  run_marked "$mark" "$@" >/dev/null
  run_marked "$mark" $bcmd >/dev/null
  for ((i = 0; i < runs; ++i)); do
    g=$(run_marked "$mark" "$@")
    b=$(run_marked "$mark" $bcmd)
    [ -n "$g" ] && [ -n "$b" ] || exit 1
    gs+=("${g% *}"); es+=("${g#* }"); bs+=("${b% *}")
    rs+=("$(awk -v g="${g% *}" -v b="${b% *}" 'BEGIN {printf "%.4f", g / b}')")
  done
  local gm bm rm em
  gm=$(printf '%s\n' "${gs[@]}" | spread)
  bm=$(printf '%s\n' "${bs[@]}" | spread)
  rm=$(printf '%s\n' "${rs[@]}" | spread)
  em=$(printf '%s\n' "${es[@]}" | spread)
  awk -v n="$name" -v gm="$gm" -v bn="$bname" -v bm="$bm" -v rm="$rm" -v goal="$goal" -v em="$em" 'BEGIN {
    split(gm, g, " "); split(bm, b, " "); split(rm, r, " "); split(em, e, " ");
    printf "| %s | %.1f (%.1f–%.1f) | %s | %.1f (%.1f–%.1f) | %.2fx (%.2f–%.2f) | %s | %.1f ms |\n",
      n, g[1] / 1000, g[2] / 1000, g[3] / 1000, bn, b[1] / 1000, b[2] / 1000, b[3] / 1000,
      r[1], r[2], r[3], goal, e[1] / 1000 }'
}

# A returning player: two stages played, so no privacy page.
"$game" --headless --seed 1 --lang en --script "$root/tests/scenarios/road_restart.txt" \
  --data-dir "$returning" >/dev/null 2>&1 || { echo "bench/startup.sh: could not prepare a returning player's save" >&2; exit 1; }
# The first start's folder gets its save from the warm-up run, and stays a
# first start: --frames 2 never gets past the privacy page.
first_title=(--headless --frames 2 --render-every-frame --data-dir "$data")
back_title=(--headless --frames 2 --render-every-frame --lang en --data-dir "$returning")
first_pages="$(title_pages "${first_title[@]}" | tr '\n' ' ')"
back_pages="$(title_pages "${back_title[@]}" | tr '\n' ' ')"
[ -n "$first_pages" ] && [ -n "$back_pages" ] || { echo "bench/startup.sh: the game named no title pictures" >&2; exit 1; }

pair "headless, launch frame presented (not drawn)" launch "≤ 2x" "bare SDL start" "$bare" \
  "$game" --headless --frames 1 --data-dir "$data"
pair "headless, launch frame presented (drawn)" launch "≤ 2x" "bare SDL start" "$bare" \
  "$game" --headless --frames 1 --render-every-frame --data-dir "$data"
pair "headless, title presented, first start" title "≤ 1.3x" "bare pages" "$pages $resources $first_pages" \
  "$game" "${first_title[@]}"
pair "headless, title presented, returning player" title "≤ 1.3x" "bare pages" "$pages $resources $back_pages" \
  "$game" "${back_title[@]}"
if [ "$window" -eq 1 ]; then
  driver="${SDL_VIDEODRIVER:-default}"
  pair "window ($driver video driver), launch frame presented" launch "≤ 2x" "bare SDL start" "$bare --window" \
    "$game" --frames 1 --data-dir "$data"
  pair "window ($driver video driver), title presented, returning player" title "≤ 1.3x" "bare pages" \
    "$pages --window $resources $back_pages" "$game" --frames 2 --lang en --data-dir "$returning"
fi
echo
echo "($runs pairs each, game then baseline; medians (lowest–highest) from the spawn to the mark; $(nproc) CPUs, $(uname -m))"
echo "first start's pictures: $first_pages"
echo "returning player's pictures: $back_pages"
echo "rerun: bench/startup.sh ${args[*]}"
