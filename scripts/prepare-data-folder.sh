#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prepares the user's data folder from the bundled data and prints its path.
#   prepare-data-folder.sh BUNDLED_DIR [DATA_DIR]
# DATA_DIR defaults to ${XDG_DATA_HOME:-$HOME/.local/share}/kelmorra (HOME, when unset, from the
# password database). On the first start every
# bundled file is copied there. Later starts refresh only the read-only data the program ships
# (name days, great days, history) when the bundled copy is newer; the user's settings, people
# file and every other file of theirs are never touched.
# The folder holds the names and birthdays of the user's people: it is made 0700, and an existing
# folder of the user's is set to 0700 (one of another owner, such as a shared folder, is left as
# it is). The settings and the people file it seeds are 0600.
set -euo pipefail

bundled=${1:?usage: prepare-data-folder.sh BUNDLED_DIR [DATA_DIR]}
# A session started without HOME (some service managers, `env -i`) still has a home: the user's
# entry in the password database.
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
data=${2:-${XDG_DATA_HOME:-$home/.local/share}/kelmorra}

readonly_files=(ndata.dat wdata.dat sdata.dat readme.txt)
user_files=(nastav.dat osobne.dat)

for f in "${readonly_files[@]}" "${user_files[@]}"; do
    [ -f "$bundled/$f" ] || { echo "prepare-data-folder: $bundled/$f is missing" >&2; exit 1; }
done

mkdir -p -m 0700 "$data"
if [ -O "$data" ]; then
    chmod 0700 "$data"
fi
for f in "${readonly_files[@]}"; do
    if [ ! -e "$data/$f" ] || [ "$bundled/$f" -nt "$data/$f" ]; then
        cp -f "$bundled/$f" "$data/$f.new"
        chmod u+rw "$data/$f.new"
        touch -r "$bundled/$f" "$data/$f.new"
        mv -f "$data/$f.new" "$data/$f"
    fi
done
for f in "${user_files[@]}"; do
    if [ ! -e "$data/$f" ]; then
        (umask 077 && cp "$bundled/$f" "$data/$f.new")
        chmod 0600 "$data/$f.new"
        mv -n "$data/$f.new" "$data/$f"
        rm -f "$data/$f.new"
    fi
done
echo "$data"
