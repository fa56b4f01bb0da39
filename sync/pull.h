// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contacts in: the cards of CardDAV address books into a people file, as `kelmorra-data people
// add-vcard` adds a vCard file, and again and again without adding anyone twice.
#include "engine/files.h"
#include "sync/http.h"
#include "tools/exchange.h"

#include <cstddef>
#include <string>

namespace kelmorra::sync {

struct PullSettings {
    SystemPath peopleFile;
    std::string url;
    std::string addressBook;             // only the address book of this display name; empty: all
    const tool::NameDayChoice& nameDays; // for the name days of new records
};

struct PullOutcome {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t linked = 0; // matched a record already there, which it now follows
    std::size_t unchanged = 0;
    std::size_t withoutDate = 0;
    std::size_t unreadable = 0;
    std::size_t ambiguous = 0; // several records with its key
    std::size_t full = 0;      // not added: 255 records
    std::size_t removed = 0;   // gone from the server; their records stay
    // "2 added, 1 updated, 0 linked, 5 unchanged, 1 skipped (1 without a date, 0 unreadable,
    // 0 ambiguous, 0 full), 0 removed on the server"
    std::string summary() const;
};

// Reads the address books that `url` leads to and brings the people file and its state up to
// them. All network work ends before anything is written; then the people file is written (when
// it changed) and the state. Errors raise SyncError and write nothing.
PullOutcome Pull(const PullSettings& settings, HttpClient& http);

} // namespace kelmorra::sync
