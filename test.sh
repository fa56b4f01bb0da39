#!/usr/bin/env bash
# Sets up what is missing, builds Kelmorra with its tests and runs every test through CTest.
# Checks the sources' layout first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_TEST_PACKAGES[@]}"

XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

scripts/format.sh --check

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORRA_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

scripts/sanitize.sh
scripts/fuzz.sh
