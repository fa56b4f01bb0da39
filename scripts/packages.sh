# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages named as arguments that are not installed yet (sudo when not root).
# Sourced by ./run.sh and ./test.sh; installs nothing when everything is there.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What building and running the program needs.
KELMORRA_BUILD_PACKAGES=(qt6-base-dev qt6-translations-l10n cmake ninja-build g++ fonts-liberation libical-dev pkg-config)
# kelmorra-sync: HTTP, the servers' XML answers and the desktop's Secret Service.
KELMORRA_BUILD_PACKAGES+=(libcurl4-openssl-dev libxml2-dev libsecret-1-dev ca-certificates)
# What the tests need on top.
KELMORRA_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev xvfb xauth faketime
                        imagemagick)
# The exchange tests read the exported calendars with an independent parser too.
KELMORRA_TEST_PACKAGES+=(python3-icalendar)
# The check that the window code's includes run one way (tests/scripts/check_layers.py).
KELMORRA_TEST_PACKAGES+=(python3)
# The sync tests run real CardDAV and CalDAV servers on loopback (Radicale with a plain htpasswd
# file needs nothing more; python3-passlib would read hashed ones), and a keyring of their own on a
# private session bus.
KELMORRA_TEST_PACKAGES+=(radicale xandikos python3-passlib gnome-keyring libsecret-tools dbus-daemon)
# A server with a certificate of its own, which the sync must refuse.
KELMORRA_TEST_PACKAGES+=(openssl)
# The layout check (scripts/format.sh --check) runs clang-format-14 by that name: another version
# lays out some constructs differently.
KELMORRA_TEST_PACKAGES+=(clang-format-14)
# What a screenshot without a display needs.
KELMORRA_SCREENSHOT_PACKAGES=(xvfb xauth imagemagick)
# What checking the installed program's desktop files and icons needs on top (tests/install,
# tests/ui/tst_desktop.cpp: Qt's SVG plugin draws the scalable icon).
KELMORRA_TEST_PACKAGES+=(appstream desktop-file-utils libxml2-utils libqt6svg6)
# What making the README's screenshots needs (scripts/screenshots.sh).
KELMORRA_SCREENSHOTS_PACKAGES=(xvfb xauth imagemagick xdotool faketime)
# What measuring the tests' line coverage needs (scripts/coverage.sh).
KELMORRA_COVERAGE_PACKAGES=(gcovr)
# What making the Debian package needs (scripts/package.sh): dpkg-shlibdeps and file.
KELMORRA_PACKAGE_PACKAGES=(dpkg-dev file)
# The install test also makes the package and checks it with lintian (its manual-page check runs
# man); the notification test starts a private session bus.
KELMORRA_TEST_PACKAGES+=("${KELMORRA_PACKAGE_PACKAGES[@]}" lintian man-db dbus-daemon)
# The screen-reader check reads the windows through AT-SPI itself (tests/scripts/atspi_check.sh):
# the accessibility bus and registry, Debian's Python binding, a private session bus.
KELMORRA_TEST_PACKAGES+=(at-spi2-core python3-pyatspi dbus-daemon)
# What the benchmarks need (scripts/bench.sh): Google Benchmark, a virtual X server, remind, the
# reminder program `kelmorra-data today` is measured against (bench/bench_today.cpp), and for
# bench_sync the sync tests' server helpers (GoogleTest) and Radicale.
KELMORRA_BENCH_PACKAGES=(libbenchmark-dev xvfb xauth remind libgtest-dev radicale)
