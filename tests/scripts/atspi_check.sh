#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs check_atspi.py on HELPER as a screen reader would meet the program: on a virtual X server,
# with a private session bus (on which the accessibility bus is started) and a private runtime
# folder, all ended afterwards.
#   atspi_check.sh HELPER
set -euo pipefail
helper=${1:?usage: atspi_check.sh HELPER}
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY
# A display number of its own, away from the ones "xvfb-run -a" of other tests running at the same
# time starts counting at (99 up), which could both take.
n=$((700 + $$ % 200))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
# Debian's own Python, which has pyatspi (python3-pyatspi), whatever python3 comes first on PATH.
xvfb-run -n "$n" -s "-screen 0 1280x1024x24" \
    dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/check_atspi.py" "$helper"
