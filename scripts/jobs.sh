# SPDX-License-Identifier: GPL-3.0-or-later
# What the build scripts share about running jobs side by side. Sourced by ./test.sh,
# scripts/sanitize.sh, scripts/fuzz.sh and scripts/coverage.sh.
#   kelmorra_jobs            the number of jobs for one build (the machine's cores)
#   KELMORRA_LAUNCHER_ARGS   the cmake arguments that put the build's compiles and links under
#                            scripts/job-token.sh, when ./test.sh hands out tokens; none otherwise
kelmorra_jobs() {
    nproc 2>/dev/null || echo 2
}
KELMORRA_LAUNCHER_ARGS=()
if [ -p "${KELMORRA_JOB_TOKENS:-}" ]; then
    KELMORRA_LAUNCHER_ARGS=(-DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/scripts/job-token.sh"
                            -DCMAKE_CXX_LINKER_LAUNCHER="$PWD/scripts/job-token.sh")
fi
