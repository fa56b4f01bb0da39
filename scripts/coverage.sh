#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kelmorra and every test with gcc's coverage counters (Debug, in build/coverage), runs the
# tests through CTest and prints the line coverage of the engine, the exchange code and the data
# tool, file by file (gcovr); the same as a web page in build/coverage/coverage.html. Fails when a
# test fails.
#   scripts/coverage.sh [CTEST-ARGUMENTS...]   e.g. -R FilesTest to count one group of tests alone
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/jobs.sh
ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_TEST_PACKAGES[@]}" "${KELMORRA_COVERAGE_PACKAGES[@]}"

XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

jobs=$(kelmorra_jobs)
tree=build/coverage
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELMORRA_COVERAGE=ON -DKELMORRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$tree" -j "$jobs"
# The counts of this run alone.
find "$tree" -name '*.gcda' -delete
ctest --test-dir "$tree" --output-on-failure -j "$jobs" "$@"

gcovr --root . --object-directory "$tree" -j "$jobs" --filter 'engine/' --filter 'interchange/' --filter 'tools/' \
      --html-details "$tree/coverage.html" --print-summary --txt -
