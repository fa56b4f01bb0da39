#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kelmorra and every test (engine and windows) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/sanitize and runs them through CTest. Any report fails the
# run: ASan aborts, UBSan halts, and LeakSanitizer counts any leak at exit as an error (Qt 6.4 of
# Debian 12 leaks nothing there, so no suppressions are needed).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh

jobs=$(kelmorra_jobs)
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELMORRA_SANITIZE=ON -DKELMORRA_WERROR=ON \
      -DKELMORRA_BUILD_BENCH=OFF "${KELMORRA_LAUNCHER_ARGS[@]}" >/dev/null
cmake --build build/sanitize -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
