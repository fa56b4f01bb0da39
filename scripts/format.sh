#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lays out every tracked C++ source (*.cpp, *.h) by the root .clang-format, in place.
# With --check it changes nothing and fails when a file differs from that layout (./test.sh runs
# it so). Another clang-format version lays out some constructs differently, so the version is
# fixed: clang-format-14 (Debian package clang-format-14), or the binary named in $CLANG_FORMAT.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

tool=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is not installed (Debian package clang-format-14)" >&2
    exit 1
fi
if ! "$tool" --version | grep -q 'version 14\.'; then
    echo "$0: $tool is not clang-format 14: $("$tool" --version)" >&2
    exit 1
fi

# Templates filled in by CMake (*.h.in) are left alone: they are not C++ until configured.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
    mapfile -d '' files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ "$check" -eq 1 ]; then
    if ! printf '%s\0' "${files[@]}" | xargs -0 "$tool" --style=file --dry-run -Werror; then
        echo "Some sources differ from .clang-format; scripts/format.sh lays them out." >&2
        exit 1
    fi
else
    printf '%s\0' "${files[@]}" | xargs -0 "$tool" --style=file -i
fi
