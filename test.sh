#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what is missing, builds Kelmorra with its tests and runs every test through CTest.
# Checks the sources' layout first. Then three parts run side by side, each in its own build tree:
#   test       the build with the tests (build/test) and the Release build that ./run.sh uses
#              (build/release), then CTest on the first
#   sanitize   scripts/sanitize.sh: everything with ASan and UBSan (build/sanitize), then CTest
#   fuzz       scripts/fuzz.sh: the fuzz targets (build/fuzz), a short run of each, side by side
# Between them they run no more compiles, links and fuzz targets at once than the machine has
# cores (scripts/job-token.sh). Each part's output goes to build/logs/PART.log; a part that fails
# has its log printed whole. Exits non-zero when any part fails.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_TEST_PACKAGES[@]}"

work=$(mktemp -d)
XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
parts=()
stop_parts() {
    local pid
    for pid in "${parts[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
}
trap 'stop_parts; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

scripts/format.sh --check

# One token per core, shared by the three parts' builds and fuzz runs.
KELMORRA_JOB_TOKENS=$work/tokens
mkfifo "$KELMORRA_JOB_TOKENS"
export KELMORRA_JOB_TOKENS
. scripts/jobs.sh
# Held open here (and by no part) for the whole run: a pipe that no one holds loses its bytes.
exec 8<>"$KELMORRA_JOB_TOKENS"
jobs=$(kelmorra_jobs)
printf "%${jobs}s" '' | tr ' ' x >&8

part_test() {
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORRA_WERROR=ON \
          "${KELMORRA_LAUNCHER_ARGS[@]}" >/dev/null
    # The run_twice test runs ./run.sh, which builds build/release: built here beside the test tree,
    # with the same options, its build there has nothing left to do.
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORRA_BUILD_TESTS=OFF \
          -DKELMORRA_BUILD_BENCH=OFF "${KELMORRA_LAUNCHER_ARGS[@]}" >/dev/null
    cmake --build build/release -j "$jobs" >build/logs/release-build.log 2>&1 &
    local release=$!
    local status=0
    cmake --build build/test -j "$jobs" || status=$?
    if ! wait "$release"; then
        cat build/logs/release-build.log
        return 1
    fi
    [ "$status" = 0 ] || return "$status"
    ctest --test-dir build/test --output-on-failure -j "$jobs"
}

mkdir -p build/logs
declare -A part_of started
for part in test sanitize fuzz; do
    # Each part in a process group of its own (job control on while it starts), so that stopping the
    # run stops everything the part started.
    set -m
    case $part in
    test) part_test ;;
    sanitize) scripts/sanitize.sh ;;
    fuzz) scripts/fuzz.sh ;;
    esac >"build/logs/$part.log" 2>&1 8>&- &
    set +m
    parts+=($!)
    part_of[$!]=$part
    started[$part]=$SECONDS
done
echo "test.sh: building and testing in three parts side by side on $jobs cores (logs in build/logs/)"

# Each part's outcome as it ends: a passed part's summary, a failed part's log whole.
failed=0
while [ ${#parts[@]} -gt 0 ]; do
    status=0
    wait -n -p ended "${parts[@]}" || status=$?
    part=${part_of[$ended]}
    running=()
    for pid in "${parts[@]}"; do
        [ "$pid" = "$ended" ] || running+=("$pid")
    done
    parts=("${running[@]}")
    seconds=$((SECONDS - started[$part]))
    if [ "$status" = 0 ]; then
        echo "== $part: passed in $seconds s"
        case $part in
        fuzz) grep '^fuzz: ' "build/logs/$part.log" ;;
        *) sed -n '/tests passed, /,$p' "build/logs/$part.log" ;;
        esac
    else
        failed=1
        echo "== $part: FAILED (status $status) after $seconds s; its log, build/logs/$part.log:"
        cat "build/logs/$part.log"
        echo "== $part: FAILED (status $status); its log is above and in build/logs/$part.log"
    fi
done
if [ "$failed" != 0 ]; then
    echo "test.sh: FAILED"
    exit 1
fi
echo "test.sh: all parts passed in $SECONDS s"
