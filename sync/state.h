// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sync state beside a people file, PEOPLEFILE.sync: a small text file (mode 0600) that holds,
// for every card pulled, its address, ETag and UID and the key of the record it made, and for
// every event pushed, its address, ETag and a hash of its text.
#include "engine/files.h"
#include "engine/people.h"
#include "interchange/records.h"

#include <map>
#include <string>
#include <vector>

namespace kelmorra::sync {

using interchange::RecordKey;

struct CardState {
    enum Status { Record, WithoutDate, Unreadable, Full };
    std::string url;
    std::string etag;
    std::string uid;
    Status status = Record;
    RecordKey key; // Record: the record it made or was linked to
};

struct EventState {
    std::string uid;
    std::string url;
    std::string etag;
    std::string hash;
};

struct SyncState {
    // The address books found from a source address (and --addressbook), so that a later pull
    // lists them at once.
    std::string cardSource;
    std::string cardFilter;
    std::vector<std::string> addressBooks;
    // The calendar found from a source address.
    std::string calendarSource;
    std::string calendar;
    std::map<std::string, CardState> cards;   // by address
    std::map<std::string, EventState> events; // by UID
};

// The state file of a people file: "PEOPLEFILE.sync".
SystemPath StatePath(const SystemPath& peopleFile);

// A missing file is an empty state; a file that is not a sync state raises a SyncError.
SyncState LoadState(const SystemPath& path);
// Replaces the file safely, readable and writable by its owner only.
void SaveState(const SystemPath& path, const SyncState& state);

} // namespace kelmorra::sync
