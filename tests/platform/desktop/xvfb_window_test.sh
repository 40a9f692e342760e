#!/usr/bin/env bash
# The game in a real X window on a virtual display, played as a desktop
# player would: keys only (xdotool) from the privacy page to stage 1-1
# cleared, the window resized and put in full screen, each time checked
# with the X server's own screenshot (xwd); the progress is then read back
# by a headless run on the same data folder.
#   xvfb_window_test.sh GAME OUT_DIR [SLOWNESS]
# SLOWNESS stretches every wait (a sanitiser build runs slower than real
# time). Exit 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
game="$1"
out="$2"
slow="${3:-1}"
pause() { sleep "$(awk -v a="$1" -v f="$slow" 'BEGIN { print a * f }')"; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null || {
  echo "Xvfb, xdotool or xwd missing: skipped"
  exit 77
}
rm -rf "$out"
mkdir -p "$out"
data="$out/data"

# A free display: Xvfb picks it and tells us through a pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$out/xvfb.log" & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# In a sanitiser build the X and D-Bus libraries' own allocations at exit
# are no leak of ours (the headless runs and the soak keep checking leaks).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  "$game" --data-dir "$data" --lang en --seed 1 >"$out/game.log" 2>&1 &
game_pid=$!
win=$(xdotool search --sync --onlyvisible --pid "$game_pid" | head -1)
[ -n "$win" ] || { echo "no game window"; exit 1; }
pause 2

# Real key presses (XTEST) into the focused window, as from a keyboard.
key() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key "$1"
  pause "${2:-0.6}"
}

# The X server's picture of the window as a PNG-free check: its size, and
# whether the middle of the picture holds something other than black.
check_shot() {  # NAME WIDTH HEIGHT
  xwd -silent -id "$win" -out "$out/$1.xwd"
  python3 - "$out/$1.xwd" "$2" "$3" <<'PY'
import struct, sys
path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, w, hgt, bpp, bpl, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
if (w, hgt) != (want_w, want_h):
    sys.exit(f"{path}: {w}x{hgt}, wanted {want_w}x{want_h}")
pixels = data[header_size + 12 * ncolors:]
lit = 0
for y in range(hgt // 4, hgt * 3 // 4, 16):
    row = pixels[y * bpl:(y + 1) * bpl]
    for x in range(w // 4, w * 3 // 4, 16):
        px = row[x * bpp // 8:(x + 1) * bpp // 8]
        if any(px[:3]): lit += 1
if lit == 0:
    sys.exit(f"{path}: the middle of the window is black")
print(f"{path}: {w}x{hgt}, {lit} lit samples")
PY
}

geom() { xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}'; }

size=$(geom)
check_shot title "${size%x*}" "${size#*x}"
key Escape          # the privacy page
key Return 1.2      # PLAY
key Return 1.8      # the first stage: the tutorial first
key Return 3        # on to the stage
key Return 1.5      # drop the block where the hint says
key s 12            # the walk
check_shot result "${size%x*}" "${size#*x}"

# A resized window: the picture follows the window's real size.
xdotool windowsize --sync "$win" 600 900
pause 1
check_shot resized 600 900
# Full screen without a window manager fills the screen.
key F11 1.5
check_shot fullscreen 1280 1024
key F11 1.5

# Back to the title, where Escape asks before quitting: the first answer
# keeps playing, the one below it quits.
key Escape 1.2      # the result: to stage select
key Escape 1.2      # to the title
key Escape 1.2      # "Quit?"
key Escape 1.2      # keep playing
kill -0 "$game_pid" || { echo "the back key on the title quit without asking"; exit 1; }
key Escape 1.2      # "Quit?" again
key Down 0.4        # the focus shows on "Keep playing"
key Down 0.4        # and moves to "Quit"
key Return 1.2
for _ in $(seq 1 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$game_pid" 2>/dev/null; then echo "the game did not quit from the title"; exit 1; fi
game_pid=""

# What the player did is in the save.
printf 'wait 0.5\nexpect cleared 1 1 1\nexpect rank 1 1 3\nquit\n' >"$out/check.txt"
env -u DISPLAY SDL_AUDIODRIVER=dummy "$game" --headless --data-dir "$data" --script "$out/check.txt" \
  >"$out/check.log" 2>&1 || {
  cat "$out/check.log"
  exit 1
}
[ -s "$data/window.txt" ] || { echo "the window did not remember its place"; exit 1; }
echo "played 1-1 in a window by keys; resized and full screen drawn"
