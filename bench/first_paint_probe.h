// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first-paint probe's one hook: a program linked with a further probe can take over after the
// first paint instead of ending there.
#include <functional>

// Called once the first window's paint is done, with the monotonic clock then in nanoseconds.
// Returns whether it took over: then the process goes on, and the hook ends it when it is done.
std::function<bool(long long)>& AfterFirstPaint();

// The monotonic clock in nanoseconds.
long long ProbeNowNs();
