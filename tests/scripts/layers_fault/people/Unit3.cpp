// SPDX-License-Identifier: GPL-3.0-or-later
// Two windows that include each other: check_layers.py must refuse them.
#include "people/Unit4.h"
