#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshots again: the main window, the settings window, the records list and
# the record editor, each cut out of a virtual X screen, from the bundled data on a fixed date
# (29 June 2026, 10:00:00). Saves docs/main-window.png, docs/settings.png, docs/records.png and
# docs/editor.png. Builds what is missing first (build/release, as ./run.sh does).
set -euo pipefail
self=$(readlink -f "$0")
top=$(dirname "$(dirname "$self")")
cd "$top"

if [ -z "${KELMORRA_UNDER_XVFB:-}" ]; then
    . scripts/packages.sh
    ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_SCREENSHOTS_PACKAGES[@]}"
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORRA_BUILD_TESTS=OFF \
        -DKELMORRA_BUILD_BENCH=OFF >/dev/null
    cmake --build build/release
    export KELMORRA_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$self" "$@"
fi

# A throwaway home and data folder, so that nothing of the user's is read or written.
work=$(mktemp -d)
pid=
# faketime runs the program as its child: the program is ended first, then faketime is waited for.
trap 'if [ -n "$pid" ]; then pkill -P "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export HOME=$work XDG_RUNTIME_DIR=$work/runtime
data=$(scripts/prepare-data-folder.sh "$top/build/release/data" "$work/data")
mkdir -p "$top/docs"

# The wall clock stands still at 10:00:00, so that the pictures come out the same each time; the
# monotonic clock, which drives the program's timers, runs on. What the program says goes to a
# log, shown when a window does not appear (faketime adds a line of its own when the program is
# ended at the close).
(cd "$data" && FAKETIME_DONT_FAKE_MONOTONIC=1 exec faketime -f '2026-06-29 10:00:00' \
    "$top/build/release/kelmorra" >"$work/kelmorra.log" 2>&1) &
pid=$!

# The id of the shown window titled exactly $1, waiting for it to appear. (ImageMagick's import,
# asked for a window by a name it cannot find yet, would wait for a mouse click instead.)
window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) ||
        { cat "$work/kelmorra.log" >&2; echo "screenshots: no window \"$1\" appeared" >&2; exit 1; }
    echo "$id"
}
# Saves the window $1 as docs/$2 once it has been drawn. Without a window manager there is no
# frame: the picture is the window's own area, cut out of the whole screen.
shoot() {
    local id=$1 name=$2 X Y WIDTH HEIGHT SCREEN WINDOW
    # The pointer out of the way: no button under it is lit, no tool tip shows.
    xdotool mousemove 1023 767
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$id")"
    timeout 10 import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip -define png:exclude-chunk=date,time \
        "$top/docs/$name"
    echo "$top/docs/$name"
}
# Clicks at ($2, $3) inside the window $1.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# The main window's title carries the version of project() in CMakeLists.txt.
version=$(sed -n 's/^project(Kelmorra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
main=$(window "Kelmorra v$version")
shoot "$main" main-window.png

# The settings window from the gear button, closed again with "Zruš" so that it does not cover
# the main window's buttons.
click "$main" 19 387
settings=$(window Settings)
shoot "$settings" settings.png
click "$settings" 189 364

# The records list from the people button, and the record editor from its "Pridaj".
click "$main" 43 387
records=$(window 'Záznamy')
shoot "$records" records.png
click "$records" 53 300
shoot "$(window 'Záznam')" editor.png
