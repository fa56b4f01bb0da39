#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs each on a copy of its seeds from tests/corpus/<target>/ (the interchange
# library's from tests/interchange/corpus/<target>/), so the repository's corpus stays as it is.
# Inputs may grow to the largest file of the target's format (-max_len, printed by the fuzz_limits
# program of the same build). The targets run side by side; each result is printed when all are
# done. Fails on any crash; the input that caused it is left in build/fuzz/crashes/. Without
# clang++-14 it says so and does nothing.
#   scripts/fuzz.sh          a short run of every target (what ./test.sh runs)
#   scripts/fuzz.sh --long   a long run: each target for minutes, with no limit on the number of runs
#   KELMORRA_FUZZ_SECONDS    time per target (default 20; 300 with --long)
#   KELMORRA_FUZZ_RUNS       runs per target (default 200000, whichever ends first; none with --long)
#   KELMORRA_FUZZ_PARALLEL   targets at once (default: the machine's cores; 4 with --long)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh

long=0
case "${1:-}" in
"") ;;
--long) long=1 ;;
*)
    echo "usage: scripts/fuzz.sh [--long]" >&2
    exit 2
    ;;
esac

compiler=clang++-14
if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "fuzz: $compiler is not installed; fuzzing skipped"
    exit 0
fi
jobs=$(kelmorra_jobs)
if [ "$long" = 1 ]; then
    seconds=${KELMORRA_FUZZ_SECONDS:-300}
    runs=${KELMORRA_FUZZ_RUNS:--1}
    parallel=${KELMORRA_FUZZ_PARALLEL:-4}
else
    seconds=${KELMORRA_FUZZ_SECONDS:-20}
    runs=${KELMORRA_FUZZ_RUNS:-200000}
    parallel=${KELMORRA_FUZZ_PARALLEL:-$jobs}
fi
# Absolute paths: some targets work in a folder of their own.
tree="$PWD/build/fuzz"
# Under ./test.sh each target holds one of its job tokens while it runs, so that it has a core of
# its own beside the builds.
token="$PWD/scripts/job-token.sh"

cmake -S . -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKELMORRA_FUZZ=ON -DKELMORRA_WERROR=ON "${KELMORRA_LAUNCHER_ARGS[@]}" >/dev/null
cmake --build "$tree" -j "$jobs"

mkdir -p "$tree/crashes" "$tree/tmp"
# The targets' own folders: in memory where the system offers it, since the file layer's target
# syncs every file it saves.
tmp="$tree/tmp"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    tmp=$(mktemp -d /dev/shm/kelmorra-fuzz.XXXXXX)
    trap 'rm -rf "$tmp"' EXIT
fi

# Runs one target on a copy of the seeds folder it is named after; its log is
# build/fuzz/<target>.log, its outcome one line on stdout.
fuzz_target() {
    local seeds=$1 target
    target=$(basename "$seeds")
    local corpus="$tree/corpus/$target" log="$tree/$target.log" max_len
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp "$seeds"* "$corpus/"
    max_len=$("$tree/tests/fuzz/fuzz_limits" "$target")
    if TMPDIR="$tmp" "$token" "$tree/tests/fuzz/$target" -max_total_time="$seconds" -runs="$runs" \
           ${max_len:+-max_len="$max_len"} -print_final_stats=1 -artifact_prefix="$tree/crashes/$target-" \
           "$corpus" >"$log" 2>&1; then
        local done_runs size
        done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        size=$(du -sb "$corpus" | cut -f1)
        echo "fuzz: $target: ${done_runs:-?} runs in ${seconds} s at most, no crash (max_len ${max_len:-default}, corpus $(ls "$corpus" | wc -l) files, $size bytes)"
    else
        tail -n 60 "$log"
        echo "fuzz: $target FAILED; the input is in build/fuzz/crashes/, the whole log in build/fuzz/$target.log"
        return 1
    fi
}

failed=0
# At most $parallel at once; each result is printed when all are done.
targets=()
for seeds in tests/corpus/*/ tests/interchange/corpus/*/; do
    target=$(basename "$seeds")
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    fuzz_target "$seeds" >"$tree/$target.result" 2>&1 &
    targets+=("$target")
done
wait || true
for target in "${targets[@]}"; do
    cat "$tree/$target.result"
    grep -q "^fuzz: $target: .* no crash" "$tree/$target.result" || failed=1
done
exit $failed
