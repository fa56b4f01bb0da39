// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Calendar out: the events of `kelmorra-data people ics` into a CalDAV calendar, one resource an
// event, putting only what changed and deleting only what this state put.
#include "engine/files.h"
#include "sync/http.h"
#include "tools/exchange.h"

#include <cstddef>
#include <string>

namespace kelmorra::sync {

// The display name of the calendar made on a calendar home that has none of it.
inline constexpr const char* kCalendarName = "Kelmorra";

struct PushSettings {
    SystemPath peopleFile;
    std::string url;
    const tool::NameDayChoice& nameDays; // with a calendar chosen, the name days go out too
    int thisYear = 2000;                 // the year of the events whose year is not known
};

struct PushOutcome {
    std::size_t added = 0;   // new resources
    std::size_t changed = 0; // put again
    std::size_t deleted = 0;
    std::size_t unchanged = 0;
    std::size_t conflicts = 0; // changed on the server (412): left as they are
    std::string error;         // what stopped the push; empty when it ran to its end
    // "3 added, 1 changed, 0 deleted, 40 unchanged, 0 skipped (changed on the server)"
    std::string summary() const;
};

// Finds or makes the calendar and brings it up to the people file. What was put stays put and the
// state records it, also when an error stops the push (then `error` says why). An error before
// anything was put raises SyncError.
PushOutcome Push(const PushSettings& settings, HttpClient& http);

} // namespace kelmorra::sync
