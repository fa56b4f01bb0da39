// SPDX-License-Identifier: GPL-3.0-or-later
#include "people/Unit3.h"
