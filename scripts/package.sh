#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Kelmorra (Release, installed under /usr) and prints its path,
# build/package/kelmorra_VERSION_ARCH.deb. Install it with
#   sudo apt-get install ./build/package/kelmorra_*.deb
# and start Kelmorra from the menu or with kelmorra-launch.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_PACKAGE_PACKAGES[@]}"

cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKELMORRA_BUILD_TESTS=OFF -DKELMORRA_BUILD_BENCH=OFF >/dev/null
cmake --build build/package
log=$(cd build/package && cpack -G DEB)
package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log")
[ -f "$package" ] || { echo "$log" >&2; echo "package: cpack made no .deb" >&2; exit 1; }
echo "$package"
