// SPDX-License-Identifier: GPL-3.0-or-later
// A kit source that includes a window's header. The kit is built without the windows' folders on its
// include path, so this must not compile: the kit_refuses_window test builds it and expects the
// window header to be missing (the kit's own header before it is found).
#include "widgets/Widgets.h"

#include "app/Unit1.h"
