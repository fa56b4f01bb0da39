#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# prepare-data-folder.sh and the modes it leaves: a new data folder and the user's files it seeds
# are the user's alone, an existing folder of the user's is made so, and one of another owner is
# left as it is.
#   test_prepare_data_folder.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: test_prepare_data_folder.sh SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
umask 022

bundled=$tmp/bundled
mkdir "$bundled"
for f in ndata.dat wdata.dat sdata.dat readme.txt nastav.dat osobne.dat; do
    echo "bundled $f" >"$bundled/$f"
done
prepare() { "$src/scripts/prepare-data-folder.sh" "$bundled" "$1" >/dev/null || fail "prepare-data-folder.sh $1"; }
expect_mode() { # expect_mode MODE PATH
    [ "$(stat -c %a "$2")" = "$1" ] || fail "$2 is $(stat -c %a "$2"), not $1"
}

# A new folder, with the parents it needs.
data=$tmp/home/.local/share/kelmorra
prepare "$data"
expect_mode 700 "$data"
expect_mode 600 "$data/nastav.dat"
expect_mode 600 "$data/osobne.dat"
expect_mode 644 "$data/ndata.dat" # the shipped data is no secret

# A folder of the user's from an older version: closed; the user's own files keep their modes.
data=$tmp/old
mkdir -m 0755 "$data"
echo mine >"$data/osobne.dat"
chmod 0644 "$data/osobne.dat"
prepare "$data"
expect_mode 700 "$data"
expect_mode 644 "$data/osobne.dat"
[ "$(cat "$data/osobne.dat")" = mine ] || fail "the user's people file was replaced"
expect_mode 600 "$data/nastav.dat"

# A folder of another owner, such as one shared on purpose, is not the script's to change (only
# the superuser can make one here).
if [ "$(id -u)" = 0 ]; then
    data=$tmp/shared
    mkdir -m 0755 "$data"
    chown 65534 "$data"
    prepare "$data"
    expect_mode 755 "$data"
fi
echo "prepare-data-folder.sh: private folder and files"
