// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first-paint probe's one hook: a program linked with a further probe can take over after the
// first paint instead of ending there.
#include <ctime>
#include <functional>

// Called once the first window's paint is done, with the monotonic clock then in nanoseconds.
// Returns whether it took over: then the process goes on, and the hook ends it when it is done.
std::function<bool(long long)>& AfterFirstPaint();

// The monotonic clock in nanoseconds: the probe's times and the benchmarks' starts are read from it
// alike.
inline long long ProbeNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
