// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts every table of the engine back to its start-of-run state: all zero, nothing loaded, the real
// clock, no display. For tests, which run many start-ups in one process.
namespace kelmorra {
void ResetEngineState();
}
