// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The changes a sync with an address book makes to a people database: records added from cards,
// and records updated from changed cards, found again by their key. The sync applies them to the
// people file, or the running program to its own database, by the same code.
#include "engine/people.h"
#include "interchange/vcard.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmorra::interchange {

// What finds a record again: the first name, surname, nickname and birthday the sync last wrote
// (Windows-1250, as the record holds them). Numbers of records move; these stay until the user
// edits them.
struct RecordKey {
    std::string firstName, surname, nickname;
    std::string birthday; // "15.4.1985", "-" when disabled
    friend bool operator==(const RecordKey&, const RecordKey&) = default;
};

RecordKey KeyOf(const PersonRecord& record);
// The indexes of the records with that key.
std::vector<std::size_t> FindByKey(const PeopleDatabase& db, const RecordKey& key);

struct RecordChange {
    enum Kind { Add, Update } kind = Add;
    PersonRecord record; // Add: the record a card makes (ContactRecord)
    RecordKey key;       // Update: the record to update
    Contact contact;     // Update: its names and dates now
};

struct ChangeResult {
    enum Outcome {
        Added,     // a new record
        Linked,    // the same person was there already (SamePerson): that record stands for the card
        Full,      // not added: 255 records
        Updated,   // the record of the key, updated (UpdateFromContact)
        Unchanged, // the record of the key, which the card did not change
        Missing,   // no record has the key
        Ambiguous, // several records have it
    } outcome = Missing;
    RecordKey key; // of the record added, linked, updated or unchanged
};

// Applies the changes in order; a result for each.
std::vector<ChangeResult> ApplyRecordChanges(PeopleDatabase& db, const std::vector<RecordChange>& changes);

// A change and a result as one text of bytes, for handing them to another process: the kind, the
// key's fields and the contact's, or the record's image, separated by 0x1F. nullopt for a text
// that is not one.
std::string EncodeChange(const RecordChange& change);
std::optional<RecordChange> DecodeChange(std::string_view text);
std::string EncodeResult(const ChangeResult& result);
std::optional<ChangeResult> DecodeResult(std::string_view text);

} // namespace kelmorra::interchange
