// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/display.h"

namespace kelmorra {

namespace {
// Not owned: whoever attaches a display must detach it with nullptr before destroying it.
MainDisplay* g_display = nullptr;
} // namespace

void AttachMainDisplay(MainDisplay* display) noexcept { g_display = display; }
MainDisplay* AttachedMainDisplay() noexcept { return g_display; }

} // namespace kelmorra
