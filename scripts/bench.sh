#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a Release tree of their own (build/bench) and runs them, each pinned to
# the same cores: taskset -c "${KELMORRA_BENCH_CORES:-2,3}". With arguments, runs only the named
# benchmark programs (bench_startup bench_memory ...); extra Google Benchmark options go in
# KELMORRA_BENCH_ARGS.
set -euo pipefail
top=$(dirname "$(dirname "$(readlink -f "$0")")")
cd "$top"
. scripts/packages.sh
ensure_packages "${KELMORRA_BUILD_PACKAGES[@]}" "${KELMORRA_BENCH_PACKAGES[@]}"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORRA_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench

cores=${KELMORRA_BENCH_CORES:-2,3}
programs=("$@")
[ ${#programs[@]} -gt 0 ] ||
    programs=(bench_startup bench_memory bench_handover bench_today bench_summary bench_people)
for program in "${programs[@]}"; do
    echo "== $program (cores $cores)"
    # shellcheck disable=SC2086
    taskset -c "$cores" "build/bench/bench/$program" ${KELMORRA_BENCH_ARGS:-}
done
