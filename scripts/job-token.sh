#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command while it holds one of the job tokens that ./test.sh hands out, so that the builds
# and fuzz runs it starts side by side run no more programs at once between them than the machine
# has cores. The tokens are bytes in a named pipe, $KELMORRA_JOB_TOKENS: taking one is reading a
# byte (waiting while there is none), giving it back is writing it. Without that pipe the command
# simply runs. The build trees use this script as their compiler and linker launcher.
#   job-token.sh COMMAND [ARG...]
if [ ! -p "${KELMORRA_JOB_TOKENS:-}" ]; then
    exec "$@"
fi
# Read and write, so that opening the pipe never waits for a writer.
exec 9<>"$KELMORRA_JOB_TOKENS"
read -r -n 1 -u 9 token
trap 'printf %s "$token" >&9' EXIT
"$@" 9>&-
