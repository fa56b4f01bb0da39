#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ./run.sh twice on a fresh data folder, without a display: the first run seeds the folder with the
# bundled data and takes a screenshot; the user then changes their files; the second run keeps
# them and refreshes only the data the program ships. A third run with a display that no server
# answers on falls back to the virtual X server and its screenshot too.
#   test_run_twice.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: test_run_twice.sh SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export HOME=$tmp/home XDG_DATA_HOME=$tmp/share
unset DISPLAY WAYLAND_DISPLAY
# Inherited from a test runner or a headless session: the screenshot must still come from the
# virtual X server.
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
data=$XDG_DATA_HOME/kelmorra
bundled=$src/build/release/data
shot=$src/build/screenshot.png

fail() { echo "FAIL: $*" >&2; exit 1; }
run() {
    rm -f "$shot"
    "$src/run.sh" >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log" >&2; fail "./run.sh failed"; }
    [ -s "$shot" ] || fail "no screenshot at $shot"
}

# Without HOME the script still finds a home (the password database's) and gets as far as
# checking the bundled data, here a folder without it.
status=0
(unset HOME XDG_DATA_HOME && "$src/scripts/prepare-data-folder.sh" "$tmp/nothing") >/dev/null 2>"$tmp/nohome.log" ||
    status=$?
[ "$status" = 1 ] && grep -q "nothing/ndata.dat is missing" "$tmp/nohome.log" ||
    { cat "$tmp/nohome.log" >&2; fail "prepare-data-folder.sh without HOME"; }

run
for f in ndata.dat wdata.dat sdata.dat readme.txt nastav.dat osobne.dat; do
    cmp -s "$bundled/$f" "$data/$f" || fail "$f was not seeded from the bundled data"
done

# The user's own changes, and a shipped file from an older build.
printf 'x' >>"$data/osobne.dat"
cp "$data/osobne.dat" "$tmp/osobne.expected"
printf 'x' >>"$data/nastav.dat"
cp "$data/nastav.dat" "$tmp/nastav.expected"
echo "moje poznamky" >"$data/poznamky.txt"
printf 'stara' >"$data/ndata.dat"
touch -d '2001-01-01' "$data/ndata.dat"

run
cmp -s "$tmp/osobne.expected" "$data/osobne.dat" || fail "the second run changed osobne.dat"
cmp -s "$tmp/nastav.expected" "$data/nastav.dat" || fail "the second run changed nastav.dat"
[ "$(cat "$data/poznamky.txt")" = "moje poznamky" ] || fail "the second run touched the user's own file"
cmp -s "$bundled/ndata.dat" "$data/ndata.dat" || fail "an older ndata.dat was not refreshed"
n=613
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
DISPLAY=:$n QT_QPA_PLATFORM= run
grep -q "kelmorra: no display: could not connect to display :$n" "$tmp/run.log" ||
    { cat "$tmp/run.log" >&2; fail "./run.sh with a dead display did not say why it fell back"; }
cmp -s "$tmp/osobne.expected" "$data/osobne.dat" || fail "the run with a dead display changed osobne.dat"
echo "run.sh twice: the user's files kept, the shipped data refreshed"
