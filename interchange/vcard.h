// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contacts from vCard files, as phones, address books and cloud services export them (vCard 2.1
// with QUOTED-PRINTABLE and CHARSET, 3.0 and 4.0; folded lines; LF or CR LF), and their addition to
// the people database.
#include "engine/files.h"
#include "engine/namedaydb.h"
#include "engine/people.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelmorra::interchange {

// A file that is no vCard file: no card in it, or a card that is never ended. `line` counts from 1.
class VCardError : public std::runtime_error {
public:
    VCardError(std::size_t line, const std::string& reason);
    std::size_t line;
    std::string reason; // what() is "line N: " and this
};

struct ContactDate {
    int year = 0;  // 0: not known
    int month = 0; // 1..12
    int day = 0;
    friend bool operator==(const ContactDate&, const ContactDate&) = default;
};

struct Contact {
    std::size_t line = 0;  // of its BEGIN:VCARD
    std::string firstName; // UTF-8
    std::string surname;
    std::string nickname;
    std::string uid; // the card's UID, as it stands
    std::optional<ContactDate> birthday;
    std::optional<ContactDate> anniversary;
};

// The largest vCard file read: address books export their contacts' photos inside the cards.
inline constexpr std::size_t kVCardFileMaxSize = std::size_t{64} << 20;

// Every card of a vCard text, in order; a card inside another (a 2.1 AGENT) is not a contact.
std::vector<Contact> ReadVCards(std::string_view text);

// A vCard date value: 19850415, 1985-04-15, --0415, --04-15, with a time after "T" ignored. A
// year of 1604 with X-APPLE-OMIT-YEAR=1604 means no year. nullopt for anything else, or a day
// that the month does not have.
std::optional<ContactDate> ParseContactDate(std::string_view value, std::string_view omitYear = {});

struct ContactImport {
    std::size_t added = 0;
    std::size_t withoutDate = 0; // skipped: no birthday and no anniversary
    std::size_t duplicates = 0;  // skipped: the same person as a record (SamePerson)
    std::size_t cut = 0;         // names longer than their fields, cut to fit
    std::size_t replaced = 0;    // names with characters Windows-1250 cannot hold, shown as "?"
    std::size_t notAdded = 0;    // left out because the database was full
    std::size_t skipped() const { return withoutDate + duplicates; }
    bool full() const { return notAdded > 0; }
};

// The events of a record that a contact's dates go to: the birthday (event 1) and the
// anniversary (event 3).
inline constexpr std::size_t kBirthdayEvent = 0;
inline constexpr std::size_t kAnniversaryEvent = 2;

// Whether two records are one person: the same first name and surname, and the same birthday when
// both have one enabled, else the same anniversary when both have one enabled. Without an enabled
// date in common they are two people.
bool SamePerson(const PersonRecord& a, const PersonRecord& b);

struct ContactAdd {
    enum Outcome { Added, Duplicate, WithoutDate, Full } outcome = WithoutDate;
    std::size_t record = 0; // Added, Duplicate: the record's index in Persons
    bool cut = false;       // Added: a name cut to its field
    bool replaced = false;  // Added: characters Windows-1250 cannot hold, shown as "?"
};

// The record a contact with a date makes, as AddContacts makes it, built on `base` (whose bytes
// behind the texts it keeps); `cut` and `replaced` are set when a name lost characters.
PersonRecord ContactRecord(const Contact& contact, const NameDayDatabase& nameDays, std::optional<int> nameDayCalendar,
                           const PersonRecord& base, bool& cut, bool& replaced);

// What a new record of `db` is built on: the element behind its records, which keeps its bytes until
// a record is added there (the last element when the database is full).
inline const PersonRecord& NewRecordBase(const PeopleDatabase& db)
{
    return db.Persons[std::min<std::size_t>(db.PersonCount, kMaxPersons - 1)];
}

// Appends such a record unless the same person (SamePerson) is there or the database is full.
ContactAdd AddRecord(PeopleDatabase& db, const PersonRecord& record);

// Adds one contact to `db` as AddContacts does, and says what became of it.
ContactAdd AddContact(PeopleDatabase& db, const Contact& contact, const NameDayDatabase& nameDays,
                      std::optional<int> nameDayCalendar);

// Writes a contact's names, nickname, birthday and anniversary into a record made from it before;
// its group, its other events and the warning windows stay. The anniversary goes to event 3 only
// when that is the import's "Výročie" or unused. Returns whether the record changed.
bool UpdateFromContact(PersonRecord& record, const Contact& contact);

// Appends the contacts that carry a date to `db`, as new records of group 1 with the birthday as
// event 1 "Narodeniny", the name day as event 2 "Meniny" and an anniversary as event 3 "Výročie".
// With `nameDayCalendar` set, the name day is the first day on which that calendar of `nameDays`
// (or a later one of its title) holds the first name; else it stays unset, as in the editor. At
// 255 records the rest is left out.
ContactImport AddContacts(PeopleDatabase& db, const std::vector<Contact>& contacts, const NameDayDatabase& nameDays,
                          std::optional<int> nameDayCalendar);

// Reads the vCard file and adds its contacts to `db` as AddContacts does, as one change: a file
// that cannot be read or is no vCard file raises its error (InOutError, VCardError) and leaves
// `db` exactly as it was.
ContactImport ImportVCardFile(PeopleDatabase& db, const SystemPath& path, const NameDayDatabase& nameDays,
                              std::optional<int> nameDayCalendar);

// What `kelmorra-data people add-vcard` adds to a people database (the running program does the
// same for it): the contacts of these vCard files, in order, with their name days from the main
// calendar of a name-day database (the tool's --namedays and --calendar).
struct VCardFiles {
    std::vector<SystemPath> files;
    std::optional<SystemPath> nameDays;
    std::size_t calendarPosition = 0; // among the database's offered calendars, from 0
};

// A file that cannot be read, holds no vCard or no name-day database, or a calendar the database
// does not offer. The message names the file as it was given ("a.vcf:5: a vCard that is never
// ended", "ndata.dat: File not found").
class VCardFilesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name-day database in the file at `path` (at most 16 MB) and the calendar at `position` among
// those it offers. A file that cannot be read or is no database, or a position it does not offer,
// raises VCardFilesError ("ndata.dat: offers 2 calendars; --calendar 5 is not one of them").
struct OfferedCalendar {
    NameDayDatabase database;
    int calendar = 0;
};
OfferedCalendar ReadOfferedCalendar(const SystemPath& path, std::size_t position);

// Reads the files and adds their contacts to `db` as AddContacts does, as one change: an error
// raises VCardFilesError and leaves `db` as it was.
ContactImport AddVCardFiles(PeopleDatabase& db, const VCardFiles& request);

// The two renderings of an import's result. The data tool's line (and the hand-over's reply):
// "3 added, 2 skipped (1 without a date, 1 already there), 1 cut to fit, 0 with characters
// shown as ?"
std::string ImportSummary(const ContactImport& result);
// The records list's box, in Slovak (UTF-8): "Pridané kontakty: 3\nVynechané: 2 (bez dátumu 1, už
// v zozname 1)\nSkrátené mená: 1, mená so znakom "?": 0", and a line about the full list.
std::string ImportMessage(const ContactImport& result);

} // namespace kelmorra::interchange
