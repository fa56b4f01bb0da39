#!/usr/bin/env bash
# Sets up what is missing, builds Kelmorra (Release), prepares the data folder and starts the
# program there. Without a display it starts the program under a virtual X server instead, saves a
# screenshot of the main window to build/screenshot.png and ends it.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
. scripts/packages.sh

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=1
fi

if [ "$headless" = 1 ]; then
    ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_SCREENSHOT_PACKAGES[@]}"
else
    ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}"
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORRA_BUILD_TESTS=OFF -DKELMORRA_BUILD_BENCH=OFF >/dev/null
cmake --build build/release

data=$(scripts/prepare-data-folder.sh "$top/build/release/data")
cd "$data"
if [ "$headless" = 1 ]; then
    "$top/scripts/screenshot.sh" "$top/build/release/kelmorra" "$top/build/screenshot.png"
else
    exec "$top/build/release/kelmorra"
fi
