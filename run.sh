#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what is missing, builds Kelmorra (Release), prepares the data folder and starts the
# program there. Without a display (none named, or one that the program cannot open) it starts the
# program under a virtual X server instead, saves a screenshot of the main window to
# build/screenshot.png and ends it.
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
if [ "$headless" = 0 ]; then
    # The program itself tells whether the display named answers: it then ends at once, with
    # status 1 and "kelmorra: no display: ..." before it has touched anything.
    errors=$(mktemp)
    status=0
    # Its messages go to the terminal and, through tee, into $errors; pipefail keeps its status.
    { "$top/build/release/kelmorra" 2>&1 1>&3 3>&- | tee "$errors" >&2; } 3>&1 || status=$?
    if [ "$status" != 1 ] || ! grep -q '^kelmorra: no display:' "$errors"; then
        rm -f "$errors"
        exit "$status"
    fi
    rm -f "$errors"
    echo "run.sh: the display does not answer; the program runs under a virtual X server instead" >&2
    ensure_packages "${KELMORRA_SCREENSHOT_PACKAGES[@]}"
fi
"$top/scripts/screenshot.sh" "$top/build/release/kelmorra" "$top/build/screenshot.png"
