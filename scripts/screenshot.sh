#!/usr/bin/env bash
# Starts the program under a virtual X server in the current folder, waits until its main window
# is drawn and the clock has ticked, saves a PNG of the window and ends the program.
#   screenshot.sh PROGRAM OUTPUT.png [WINDOW_TITLE]
set -euo pipefail
program=${1:?usage: screenshot.sh PROGRAM OUTPUT.png [WINDOW_TITLE]}
output=${2:?usage: screenshot.sh PROGRAM OUTPUT.png [WINDOW_TITLE]}
title=${3:-Kelmorra v1.2.1}

if [ -z "${KELMORRA_UNDER_XVFB:-}" ]; then
    export KELMORRA_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

shot=$(mktemp --suffix=.png)
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot: the program ended before its window was drawn" >&2
        exit 1
    fi
    if import -window "$title" "$shot" 2>/dev/null; then
        break
    fi
    sleep 0.2
done
# Let the first paint settle and the clock tick once more.
sleep 1.5
import -window "$title" "$output"
rm -f "$shot"
echo "$output"
