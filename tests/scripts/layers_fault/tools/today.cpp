// SPDX-License-Identifier: GPL-3.0-or-later
// A tool that reaches the program's tables itself: check_layers.py must refuse it.
#include "engine/state.h"
