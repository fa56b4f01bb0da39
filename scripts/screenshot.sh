#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program under a virtual X server in the current folder, waits until its main window
# is drawn and the clock has ticked, saves a PNG of the window and ends the program.
#   screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=${1:?usage: screenshot.sh PROGRAM OUTPUT.png}
output=${2:?usage: screenshot.sh PROGRAM OUTPUT.png}

if [ -z "${KELMORRA_UNDER_XVFB:-}" ]; then
    export KELMORRA_UNDER_XVFB=1
    # A display number picked at random: "xvfb-run -a" alone gives two starts at the same moment
    # the same free number.
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" "$0" "$@"
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
# On the virtual X server whatever platform the caller's environment names (an inherited
# QT_QPA_PLATFORM=offscreen would draw nothing on it).
QT_QPA_PLATFORM=xcb "$program" &
pid=$!

# import is given the root window only: asked for a window by a name it cannot find yet, it would
# wait for a mouse click instead. The virtual screen is black until the window is drawn.
shot=$(mktemp --suffix=.png)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$shot"' EXIT
drawn=0
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot: the program ended before its window was drawn" >&2
        exit 1
    fi
    if timeout 10 import -window root "$shot" 2>/dev/null &&
        [ "$(convert "$shot" -format '%k' info: 2>/dev/null)" -gt 1 ]; then
        drawn=1
        break
    fi
    sleep 0.2
done
if [ "$drawn" != 1 ]; then
    echo "screenshot: no window was drawn within 20 seconds" >&2
    exit 1
fi
# Let the first paint settle and the clock tick once more, then cut the window out of the screen.
sleep 1.5
timeout 10 import -window root "$shot"
convert "$shot" -trim +repage "$output"
echo "$output"
