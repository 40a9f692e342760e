#!/usr/bin/env bash
# Figures of the browser build: download size (raw and gzip -9), navigation to
# the title drawn in headless Chromium (first visit and reload) against the
# desktop build's headless start-up to the title, and the frame time of the
# title and of the largest board in the browser.
#   bench/web.sh [--build DIR] [--runs N]
# --build  the native build (its nekomichi and Resources; default build); the
#          page is built into build-web/ by scripts/web first
# --runs   page loads per case (default 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
runs=5
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(realpath -m "$2")"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "bench/web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
page="${NEKO_WEB_DIR:-$root/build-web}"
NEKO_NATIVE_BUILD_DIR="$build" NEKO_WEB_DIR="$page" "$root/scripts/web" build >/dev/null
cmake --build "$build" --target nekomichi >/dev/null
python3 "$root/bench/web_bench.py" "$page" "$build" "$runs"
echo "($(nproc) CPUs, $(chromium --version 2>/dev/null | head -1))"
echo "rerun: bench/web.sh ${args[*]}"
