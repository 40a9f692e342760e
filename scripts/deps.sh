# Sourced by scripts/play and scripts/test: installs the Debian 12 packages the
# build needs when any is missing (one apt-get update, then one install).
# help2man writes the manual page; file (for cpack), man-db, lintian,
# appstream and desktop-file-utils build and check the .deb in the tests.
# emscripten builds the browser version (scripts/web); chromium and its
# driver play it in the browser test. Xvfb, xdotool and xwd play the game in
# a real X window in the window test.
NEKO_DEB_PACKAGES="build-essential cmake pkg-config git \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev \
  picojson-dev libcairo2-dev libpng-dev libvorbis-dev libogg-dev fonts-mplus \
  libgtest-dev libgmock-dev libbenchmark-dev \
  default-jdk-headless clang libclang-rt-14-dev \
  help2man file man-db lintian appstream desktop-file-utils \
  emscripten python3 chromium chromium-driver \
  xvfb xdotool x11-apps"

neko_install_deps() {
  local missing=""
  for p in $NEKO_DEB_PACKAGES ${NEKO_EXTRA_PACKAGES:-}; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing missing packages:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
}

neko_jobs() {
  nproc 2>/dev/null || echo 2
}
