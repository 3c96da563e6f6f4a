#!/usr/bin/env bash
# Installs every Debian package Tessaly needs to build, test, benchmark and fuzz.
# Idempotent: when everything is present it prints nothing and touches nothing.
# Must run as root (or through sudo) on Debian 12.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config git clang-14 lld-14 libclang-rt-14-dev clang-format
  # libraries of the core
  libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev libpng-dev libdeflate-dev libwebp-dev
  # Zopfli for --png-effort max, and zopflipng, which the PNG benchmark compares with
  libzopfli-dev zopfli
  # grapheme clusters, widths and names of caption characters
  libunistring-dev
  # captions in every script: shaping and the bidirectional algorithm, and their command
  # lines, which the caption tests take as oracles (hb-subset makes the test font subsets)
  libharfbuzz-dev libfribidi-dev libharfbuzz-bin libfribidi-bin
  # fonts the caption and the window rely on; the Noto faces and Noto Color Emoji are what
  # fallback draws other scripts and emoji with
  fontconfig fonts-liberation fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  fonts-noto-color-emoji
  # the designer window
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins libqt6svg6
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the atlas tests parse the JSON they check; packing places frames with stb_rect_pack
  nlohmann-json3-dev libstb-dev
  # PNG sizes measured against an optimiser (scripts/bench-png)
  optipng
  # end-to-end tests and screenshots under a virtual X server
  xvfb xauth x11-apps x11-utils libxcb1-dev imagemagick hyperfine
  # install checks
  desktop-file-utils appstream
  # button sets in a real browser: headless Chromium driven from Debian's own python3
  chromium chromium-driver python3-selenium
  # install checks: the MIME package against shared-mime-info's document type
  shared-mime-info libxml2-utils
  # the Godot 3 themes loaded by Godot itself (headless), and drawn by it under Xvfb
  godot3-server godot3
)
# the atlas test's game engines come from the npm registry: Debian's npm where none is there
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# PixiJS, Phaser and the atlas readers (the Spine runtime, a Godot resource parser) for
# the atlas tests, at the pinned versions, outside the source tree (quiet when already
# there). A failure here does not stop the setup: the test tries
# again and skips only where the registry cannot be reached.
bash "$(dirname "$0")/../tests/web/install-engines.sh" ||
  echo "setup: the game engines of the atlas test are not installed yet" >&2
