#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium. Skips (77)
# when emscripten or Chromium are not installed (scripts/test installs them).
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in emcc chromium chromedriver python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web test skipped: $tool is not installed (scripts/test installs emscripten, chromium and chromium-driver)"
    exit 77
  fi
done
start=$(date +%s)
# clang's warnings are not GCC's: code GCC's -Werror passes should not fail
# here for a warning only clang gives (NEKO_WEB_WERROR=1 makes them errors).
NEKO_WERROR=${NEKO_WEB_WERROR:-0} scripts/web build
echo "web build: $(( $(date +%s) - start )) s"
python3 tests/web/browser_test.py "$NEKO_WEB_DIR" "$NEKO_WEB_DIR/shots"
echo "web build and browser test: $(( $(date +%s) - start )) s"
