#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for a bounded time on a copy of its seeds from tests/corpus/<target>/
# (tests/interchange/corpus/<target>/ for the interchange library's),
# so the repository's corpus stays as it is. Fails on any crash; the input that caused it is left
# in build/fuzz/crashes/. Without clang++-14 it says so and does nothing.
#   KELMORRA_FUZZ_SECONDS  time per target (default 20)
#   KELMORRA_FUZZ_RUNS     runs per target (default 200000); whichever ends first
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=clang++-14
if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "fuzz: $compiler is not installed; fuzzing skipped"
    exit 0
fi
seconds=${KELMORRA_FUZZ_SECONDS:-20}
runs=${KELMORRA_FUZZ_RUNS:-200000}
# Absolute paths: the settings target works in a folder of its own.
tree="$PWD/build/fuzz"
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKELMORRA_FUZZ=ON -DKELMORRA_WERROR=ON >/dev/null
cmake --build "$tree" -j "$jobs"

mkdir -p "$tree/crashes" "$tree/tmp"
failed=0
for seeds in tests/corpus/*/ tests/interchange/corpus/*/; do
    target=$(basename "$seeds")
    corpus="$tree/corpus/$target"
    log="$tree/$target.log"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp "$seeds"* "$corpus/"
    if TMPDIR="$tree/tmp" "$tree/tests/fuzz/$target" -max_total_time="$seconds" -runs="$runs" \
           -print_final_stats=1 -artifact_prefix="$tree/crashes/$target-" "$corpus" >"$log" 2>&1; then
        done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz: $target: ${done_runs:-?} runs, no crash"
    else
        tail -n 60 "$log"
        echo "fuzz: $target FAILED; the input is in build/fuzz/crashes/, the whole log in build/fuzz/$target.log"
        failed=1
    fi
done
exit $failed
