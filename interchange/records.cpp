// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/records.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace kelmorra::interchange {
namespace {

// Applies a list of additions and updates to the people database, and turns the changes and their
// results into text and back. ApplyRecordChanges works through the list in order on the one
// database and gives a result for each change, naming the record by its key of names and birthday.
// The encoders and decoders rely on the same separator and the same field positions, so each pair
// has to change together.
constexpr char kSeparator = '\x1F';
// In the order of ChangeResult::Outcome: EncodeResult uses the outcome as the index and
// DecodeResult turns the index back into the outcome.
constexpr std::array<const char*, 7> kOutcomes = {"added",     "linked",  "full",     "updated",
                                                  "unchanged", "missing", "ambiguous"};

// Empty parts are kept, so there is one part more than there are separators, and empty text gives
// one empty part. The views point into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(kSeparator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos)
            return parts;
        at = end + 1;
    }
}

std::string DateText(const std::optional<ContactDate>& date)
{
    return date ? std::to_string(date->year) + "-" + std::to_string(date->month) + "-" + std::to_string(date->day) : "";
}

// Empty text is a missing date and no error. `ok` is only ever cleared here, so one flag can
// gather the outcome of several calls.
std::optional<ContactDate> TextDate(std::string_view text, bool& ok)
{
    if (text.empty())
        return std::nullopt;
    ContactDate date;
    if (std::sscanf(std::string(text).c_str(), "%d-%d-%d", &date.year, &date.month, &date.day) != 3 || date.month < 1 ||
        date.month > 12 || date.day < 1 || date.day > 31 || date.year < 0 || date.year > 9999)
        ok = false;
    return date;
}

// Always four fields with three separators, even for an empty key; the part counts in the decoders
// depend on it.
std::string KeyText(const RecordKey& key)
{
    return key.firstName + kSeparator + key.surname + kSeparator + key.nickname + kSeparator + key.birthday;
}

} // namespace

// The stored month counts from 0: day 5, month 2, year 1970 becomes "5.3.1970". A birthday that is
// not enabled gives "-", so it cannot match a dated one.
RecordKey KeyOf(const PersonRecord& record)
{
    const PersonEvent& birthday = record.Events[kBirthdayEvent];
    return {record.FirstName.str(), record.Surname.str(), record.Nickname.str(),
            birthday.Enabled ? std::to_string(birthday.Day) + "." + std::to_string(birthday.Month + 1) + "." +
                                   std::to_string(birthday.Year)
                             : "-"};
}

// Returns each match, not just the first, so that the caller can tell a missing record from an
// ambiguous key.
std::vector<std::size_t> FindByKey(const PeopleDatabase& db, const RecordKey& key)
{
    std::vector<std::size_t> found;
    for (std::size_t n = 0; n < db.PersonCount; ++n)
        if (KeyOf(db.Persons[n]) == key)
            found.push_back(n);
    return found;
}

std::vector<ChangeResult> ApplyRecordChanges(PeopleDatabase& db, const std::vector<RecordChange>& changes)
{
    std::vector<ChangeResult> results;
    // Each change sees the database as the earlier ones left it, so an update can find a record
    // added before it in the same list.
    for (const RecordChange& change : changes) {
        ChangeResult result;
        if (change.kind == RecordChange::Add) {
            const ContactAdd added = AddRecord(db, change.record);
            result.outcome = added.outcome == ContactAdd::Added       ? ChangeResult::Added
                             : added.outcome == ContactAdd::Duplicate ? ChangeResult::Linked
                                                                      : ChangeResult::Full;
            // When the database is full there is no record to name, and the key stays empty.
            if (result.outcome != ChangeResult::Full)
                result.key = KeyOf(db.Persons[added.record]);
        } else {
            const std::vector<std::size_t> found = FindByKey(db, change.key);
            if (found.size() == 1) {
                PersonRecord& record = db.Persons[found.front()];
                result.outcome =
                    UpdateFromContact(record, change.contact) ? ChangeResult::Updated : ChangeResult::Unchanged;
                // Taken after the update, so the caller gets the key that finds the record from
                // now on.
                result.key = KeyOf(record);
            } else {
                result.outcome = found.empty() ? ChangeResult::Missing : ChangeResult::Ambiguous;
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

std::string EncodeChange(const RecordChange& change)
{
    // The record travels as its raw bytes, so both sides must share the same layout of
    // PersonRecord.
    if (change.kind == RecordChange::Add)
        return std::string("add") + kSeparator +
               std::string(reinterpret_cast<const char*>(&change.record), sizeof change.record);
    const Contact& c = change.contact;
    return std::string("update") + kSeparator + KeyText(change.key) + kSeparator + c.firstName + kSeparator +
           c.surname + kSeparator + c.nickname + kSeparator + DateText(c.birthday) + kSeparator +
           DateText(c.anniversary);
}

std::optional<RecordChange> DecodeChange(std::string_view text)
{
    RecordChange change;
    // Handled before any splitting, because the raw bytes may contain the separator; the exact
    // size is checked instead. `kind` is not set here, so this relies on a new RecordChange being
    // an Add.
    if (text.substr(0, 4) == "add\x1F") {
        if (text.size() != 4 + sizeof change.record)
            return std::nullopt;
        std::memcpy(&change.record, text.data() + 4, sizeof change.record);
        return change;
    }
    const std::vector<std::string_view> parts = Split(text);
    // Ten parts are the word, four of the key, three names and two dates. A separator inside a
    // name would raise the count, and the text is refused.
    if (parts.size() != 10 || parts[0] != "update")
        return std::nullopt;
    change.kind = RecordChange::Update;
    change.key = {std::string(parts[1]), std::string(parts[2]), std::string(parts[3]), std::string(parts[4])};
    change.contact.firstName = parts[5];
    change.contact.surname = parts[6];
    change.contact.nickname = parts[7];
    bool ok = true;
    change.contact.birthday = TextDate(parts[8], ok);
    change.contact.anniversary = TextDate(parts[9], ok);
    return ok ? std::optional<RecordChange>(change) : std::nullopt;
}

// An empty key still writes its separators, so "missing" is followed by four of them and splits
// into the five parts DecodeResult expects.
std::string EncodeResult(const ChangeResult& result)
{
    return kOutcomes[static_cast<std::size_t>(result.outcome)] + std::string(1, kSeparator) + KeyText(result.key);
}

std::optional<ChangeResult> DecodeResult(std::string_view text)
{
    const std::vector<std::string_view> parts = Split(text);
    if (parts.size() != 5)
        return std::nullopt;
    for (std::size_t i = 0; i < kOutcomes.size(); ++i)
        if (parts[0] == kOutcomes[i])
            return ChangeResult{
                static_cast<ChangeResult::Outcome>(i),
                {std::string(parts[1]), std::string(parts[2]), std::string(parts[3]), std::string(parts[4])}};
    return std::nullopt;
}

} // namespace kelmorra::interchange
