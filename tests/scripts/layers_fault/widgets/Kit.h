// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A kit header that reaches up to a window: check_layers.py must refuse it.
#include "app/Unit1.h"
