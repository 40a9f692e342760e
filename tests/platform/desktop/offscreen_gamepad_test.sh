#!/bin/bash
# The game in a window on SDL's offscreen video driver, played by a game
# controller alone: the script's `pad` presses are made on SDL's virtual
# controller, so each comes back through the window backend's device path
# (SDL's events, the controller mapping) as a real pad's would. Checks the
# script's expectations (the clear in the save), that the virtual pad was
# the one heard, and that every shot was written. Exit 77: no offscreen
# video driver or no virtual controller here (skipped).
#   offscreen_gamepad_test.sh GAME SCRIPT OUT_DIR
set -u
game=$1 script=$2 out=$3
rm -rf "$out"
mkdir -p "$out/data"
# In a sanitiser build the video driver's own allocations at exit (the
# libraries SDL opens at run time) are no leak of ours; the headless runs and
# the soak keep checking leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" --size 540x960 --lang en --seed 1 \
  --data-dir "$out/data" --shot-dir "$out" --script "$script" >"$out/log.txt" 2>&1
rc=$?
if grep -q "cannot open a window\|cannot start the video system" "$out/log.txt"; then
  echo "skipped: no offscreen window here"; cat "$out/log.txt"; exit 77
fi
if grep -q "no virtual controller" "$out/log.txt"; then
  echo "skipped: no virtual controller here"; cat "$out/log.txt"; exit 77
fi
if [ $rc -ne 0 ]; then
  echo "the game failed (exit $rc):"; cat "$out/log.txt"; exit 1
fi
if ! grep -q "game controller: script pad" "$out/log.txt"; then
  echo "the presses did not come from the virtual controller:"; cat "$out/log.txt"; exit 1
fi
for png in $(sed -n 's/^shot  *//p' "$script"); do
  if [ ! -s "$out/$png" ]; then
    echo "no $png: the run ended early"; cat "$out/log.txt"; exit 1
  fi
done
echo "passed: $(grep -c '^pad ' "$script") controller presses, shots in $out"
