#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary folder (DESTDIR) and checks what is installed: the file list,
# the menu entry, the AppStream description, the icon, and that the installed launcher prepares the
# user's data folder from the installed data and starts the installed program there.
#   test_install.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=${1:?usage: test_install.sh CMAKE BUILD_DIR}
build=${2:?usage: test_install.sh CMAKE BUILD_DIR}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# An unusual prefix: nothing may depend on /usr or /usr/local.
prefix=/opt/kelmorra-test
DESTDIR=$work/root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
root=$work/root$prefix

expected="bin/kelmorra
bin/kelmorra-data
bin/kelmorra-ics
bin/kelmorra-launch
bin/kelmorra-sync
lib/systemd/user/kelmorra-sync.service
lib/systemd/user/kelmorra-sync.timer
share/applications/kelmorra.desktop
share/doc/kelmorra/changelog.gz
share/doc/kelmorra/copyright
share/doc/kelmorra/readme.txt
share/icons/hicolor/64x64/apps/kelmorra.png
share/icons/hicolor/scalable/apps/kelmorra.svg
share/kelmorra/kelmorra-autostart.desktop
share/kelmorra/nastav.dat
share/kelmorra/ndata.dat
share/kelmorra/osobne.dat
share/kelmorra/prepare-data-folder.sh
share/kelmorra/readme.txt
share/kelmorra/sdata.dat
share/kelmorra/wdata.dat
share/lintian/overrides/kelmorra
share/man/man1/kelmorra-data.1.gz
share/man/man1/kelmorra-ics.1.gz
share/man/man1/kelmorra-launch.1.gz
share/man/man1/kelmorra-sync.1.gz
share/man/man1/kelmorra.1.gz
share/metainfo/sk.kelmorra.kelmorra.metainfo.xml"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "installed files differ from the expected list (< expected, > installed)"
fi
for f in bin/kelmorra bin/kelmorra-data bin/kelmorra-ics bin/kelmorra-launch bin/kelmorra-sync share/kelmorra/prepare-data-folder.sh; do
    [ -x "$root/$f" ] || fail "$f is not executable"
done
cmp -s "$root/share/kelmorra/prepare-data-folder.sh" "$(dirname "$0")/../../scripts/prepare-data-folder.sh" ||
    fail "the installed prepare script is not scripts/prepare-data-folder.sh"

cmp -s "$root/share/doc/kelmorra/readme.txt" "$root/share/kelmorra/readme.txt" ||
    fail "the readme.txt under share/doc is not the program's"

# The manual pages: each renders without a warning of the formatter.
for page in kelmorra kelmorra-data kelmorra-ics kelmorra-launch kelmorra-sync; do
    file=$root/share/man/man1/$page.1.gz
    gzip -t "$file" || fail "$page.1.gz is not gzip"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$file" 2>&1 >/dev/null) ||
        fail "man cannot format $page.1.gz"
    [ -z "$warnings" ] || { echo "$warnings" >&2; fail "$page.1.gz: formatter warnings"; }
    zcat "$file" | grep -q "^\.SH NAME" || fail "$page.1.gz has no NAME section"
done
# ... and tells every command and option that the program's --help tells.
python3 "$(dirname "$0")/../scripts/check_manpages.py" "$root/bin" "$root/share/man/man1" >"$work/manpages.log" ||
    { cat "$work/manpages.log" >&2; fail "a manual page and its program's --help differ"; }

# The network libraries are kelmorra-sync's alone: the program and the data tool start without them.
for f in bin/kelmorra bin/kelmorra-data; do
    ! ldd "$root/$f" | grep -E 'libcurl|libxml2|libsecret' || fail "$f links the sync's network libraries"
done
ldd "$root/bin/kelmorra-sync" | grep libcurl >/dev/null || fail "bin/kelmorra-sync does not link libcurl"

# The sync's user service runs the installed tool; its timer is hourly.
grep -qx "ExecStart=$prefix/bin/kelmorra-sync run" "$root/lib/systemd/user/kelmorra-sync.service" ||
    fail "kelmorra-sync.service does not run the installed kelmorra-sync"
grep -qx "OnCalendar=hourly" "$root/lib/systemd/user/kelmorra-sync.timer" || fail "kelmorra-sync.timer is not hourly"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify --user "$root/lib/systemd/user/kelmorra-sync.timer" >/dev/null 2>"$work/verify.log" ||
        grep -v "not found\|Failed to" "$work/verify.log" >&2 || true
fi

# Menu and autostart entries.
entry() { sed -n "s/^$2=//p" "$root/$1"; }
desktop=share/applications/kelmorra.desktop
[ "$(entry $desktop Name)" = Kelmorra ] || fail "$desktop: Name"
[ "$(entry $desktop Exec)" = kelmorra-launch ] || fail "$desktop: Exec"
[ "$(entry $desktop Icon)" = kelmorra ] || fail "$desktop: Icon"
[ "$(entry $desktop Categories)" = "Office;Calendar;" ] || fail "$desktop: Categories"
entry $desktop Comment | grep -q '[áäčďéíĺľňóôŕšťúýž]' || fail "$desktop: the comment is not Slovak"
autostart=share/kelmorra/kelmorra-autostart.desktop
[ "$(entry $autostart Exec)" = kelmorra-launch ] || fail "$autostart: Exec"
[ "$(entry $autostart X-GNOME-Autostart-enabled)" = true ] || fail "$autostart: not enabled"
desktop-file-validate "$root/$desktop" "$root/$autostart" || fail "desktop-file-validate"

# The AppStream description, checked offline (no screenshots or links to fetch).
metainfo=$root/share/metainfo/sk.kelmorra.kelmorra.metainfo.xml
xmllint --noout "$metainfo" || fail "the metainfo file is not well-formed XML"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/validate.log" 2>&1 ||
    { cat "$work/validate.log" >&2; fail "appstreamcli validate"; }
grep -q '<launchable type="desktop-id">kelmorra.desktop</launchable>' "$metainfo" ||
    fail "the metainfo file does not launch kelmorra.desktop"
# One licence everywhere: the AppStream file's is the copyright file's for the whole tree.
licence=$(awk '/^Files: \*$/ { whole = 1; next } whole && /^License:/ { print $2; exit }' "$root/share/doc/kelmorra/copyright")
grep -q "<project_license>$licence</project_license>" "$metainfo" ||
    fail "the metainfo file's project_license is not the copyright file's licence ($licence)"

# The icons: a 64 x 64 PNG and a well-formed 64 x 64 SVG.
[ "$(identify -format '%w %h %m' "$root/share/icons/hicolor/64x64/apps/kelmorra.png")" = "64 64 PNG" ] ||
    fail "kelmorra.png is not a 64 x 64 PNG"
xmllint --noout "$root/share/icons/hicolor/scalable/apps/kelmorra.svg" || fail "kelmorra.svg"

# The launcher, started as the menu starts it: no display, no current folder of its own, and only
# HOME and the variables given. It must prepare the data folder from the installed data and start
# the installed program there, which then runs until it is stopped (status 124 from timeout).
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
launch() { # launch [NAME=VALUE]...
    local status=0
    (cd / && env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$@" \
        timeout 5 "$root/bin/kelmorra-launch") >"$work/launch.log" 2>&1 || status=$?
    if [ "$status" != 124 ]; then
        cat "$work/launch.log" >&2
        fail "kelmorra-launch $* ended with status $status instead of running until it was stopped"
    fi
}
bundled=$root/share/kelmorra

launch
data=$home/.local/share/kelmorra
for f in ndata.dat wdata.dat sdata.dat readme.txt nastav.dat osobne.dat; do
    cmp -s "$bundled/$f" "$data/$f" || fail "$f was not copied into $data"
done
# The folder and the user's files in it are the user's alone.
[ "$(stat -c %a "$data")" = 700 ] || fail "the new data folder $data is not 0700"
[ "$(stat -c %a "$data/nastav.dat") $(stat -c %a "$data/osobne.dat")" = "600 600" ] ||
    fail "the seeded nastav.dat and osobne.dat are not 0600"

# With XDG_DATA_HOME the data folder is there. The user's own settings stay; the program's data
# older than the installed copy is replaced; the folder, open to all before, is closed.
data=$work/xdg/kelmorra
mkdir -p "$data"
chmod 0755 "$data"
"$root/bin/kelmorra-data" settings default -o "$data/nastav.dat" --main 1 --show 1
cp "$data/nastav.dat" "$work/mine.dat"
cp "$bundled/ndata.dat" "$data/ndata.dat"
printf 'x' >>"$data/ndata.dat"
touch -d '2000-01-01' "$data/ndata.dat"
launch XDG_DATA_HOME="$work/xdg"
[ "$(stat -c %a "$data")" = 700 ] || fail "the existing data folder $data was left open"
cmp -s "$work/mine.dat" "$data/nastav.dat" || fail "the user's nastav.dat was overwritten"
for f in ndata.dat wdata.dat sdata.dat readme.txt osobne.dat; do
    cmp -s "$bundled/$f" "$data/$f" || fail "$f in \$XDG_DATA_HOME/kelmorra is not the installed one"
done
# Only the calendar exporter links the calendar library; the installed tool finds it beside itself.
for f in bin/kelmorra bin/kelmorra-data; do
    ! objdump -p "$root/$f" | grep -q 'NEEDED.*libical' || fail "$f links libical"
done
"$root/bin/kelmorra-data" people ics "$bundled/osobne.dat" -o "$work/people.ics" ||
    fail "the installed kelmorra-data wrote no calendar"
grep -q '^BEGIN:VCALENDAR' "$work/people.ics" || fail "the installed kelmorra-data wrote no iCalendar file"
# The launcher's options are the program's, answered before the data folder is touched.
options_home=$work/options-home
mkdir -p "$options_home"
launch_with() { # launch_with EXPECTED_STATUS ARGUMENT...; its stdout and stderr in $work/launch.*
    local expected=$1 status=0
    shift
    (cd / && env -i PATH=/usr/bin:/bin HOME="$options_home" XDG_RUNTIME_DIR="$work/runtime" "${extra_env[@]}" \
        timeout 20 "$root/bin/kelmorra-launch" "$@") >"$work/launch.out" 2>"$work/launch.err" || status=$?
    [ "$status" = "$expected" ] ||
        { cat "$work/launch.out" "$work/launch.err" >&2; fail "kelmorra-launch $*: status $status, not $expected"; }
}
extra_env=()
launch_with 0 --help
grep -q '^Použitie: kelmorra-launch' "$work/launch.out" || fail "kelmorra-launch --help"
launch_with 0 -v
[ "$(cat "$work/launch.out")" = "kelmorra-launch $("$root/bin/kelmorra" --version | cut -d' ' -f2)" ] ||
    fail "kelmorra-launch -v: $(cat "$work/launch.out")"
launch_with 2 --bogus=1
grep -q "neznáma voľba '--bogus'" "$work/launch.err" || fail "kelmorra-launch --bogus: $(cat "$work/launch.err")"
launch_with 2 --version osobne.dat
grep -q "neznámy argument 'osobne.dat'" "$work/launch.err" || fail "kelmorra-launch --version osobne.dat"
[ -z "$(ls -A "$options_home")" ] || fail "an option of kelmorra-launch touched the home folder"

# Without a display (one that no server answers on, and no Wayland), the program says so and ends
# with status 1, instead of aborting.
n=613
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
extra_env=(DISPLAY=":$n")
launch_with 1
[ "$(cat "$work/launch.err")" = "kelmorra: no display: could not connect to display :$n" ] ||
    fail "kelmorra-launch without a display: $(cat "$work/launch.err")"

# The Debian package made from this build passes lintian with no error and no warning.
if command -v lintian >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
    cpack=$(dirname "$cmake")/cpack
    (cd "$build" && "$cpack" -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack made no package"; }
    deb=$(find "$work/package" -maxdepth 1 -name 'kelmorra_*.deb' | head -n 1)
    [ -n "$deb" ] || { cat "$work/cpack.log" >&2; fail "cpack made no .deb"; }
    dpkg-deb -c "$deb" >"$work/contents.txt"
    grep -q ' \./usr/bin/kelmorra$' "$work/contents.txt" || fail "the package does not install under /usr"
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }
    grep -v '^running with root privileges' "$work/lintian.log" || true
else
    echo "install test: lintian or dpkg-shlibdeps is missing, the package is not checked"
fi
echo "install test passed: $(echo "$expected" | wc -l) files under $prefix"
