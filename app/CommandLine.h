// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: `--help` and `--version` print and end the program before any window
// exists (they need no display); every other argument is an error. Without arguments the program
// starts as usual.
#include <cstdio>
#include <optional>

class QString;

// The exit status when the command line ends the program, nothing when it is to start.
std::optional<int> RunCommandLine(int argc, char** argv);

// Writes `text` to `stream` in the locale's encoding, at once.
void Print(std::FILE* stream, const QString& text);
