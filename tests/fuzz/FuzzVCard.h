// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arbitrary bytes as a vCard file: read, added to the fixture people table with name days looked
// up, then the table written as an iCalendar file that libical must read back without a fault,
// and rendered as the summary. The fuzz target calls this with arbitrary bytes; interchange_tests
// with every file of tests/interchange/corpus/fuzz_vcard/.
#include "FuzzPaths.h"

#include "engine/state.h"
#include "interchange/icalendar.h"
#include "interchange/vcard.h"

#include <libical/ical.h>

namespace kelmorra::fuzz {

inline void RunVCard(std::string_view text)
{
    ResetEngineState();
    NameDayDb = FixtureNameDays();
    PeopleDb = FixturePeople();
    std::vector<interchange::Contact> contacts;
    try {
        contacts = interchange::ReadVCards(text);
    } catch (const interchange::VCardError& e) {
        Require(e.line >= 1, "an error names a line");
    }
    for (const interchange::Contact& contact : contacts)
        for (const auto& date : {contact.birthday, contact.anniversary})
            Require(!date || (date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31),
                    "a date read is a day of the year");

    const std::size_t before = PeopleDb.PersonCount;
    const interchange::ContactImport result = interchange::AddContacts(PeopleDb, contacts, NameDayDb, 0);
    Require(PeopleDb.PersonCount == before + result.added, "the count grows by the records added");
    Require(result.added + result.withoutDate + result.duplicates + result.notAdded == contacts.size(),
            "every contact is counted once");
    RequireClamped(PeopleDb);

    interchange::CalendarExport options{2024};
    options.nameDays = &NameDayDb;
    const std::string calendar = interchange::PeopleCalendar(PeopleDb, options);
    icalcomponent* read = icalparser_parse_string(calendar.c_str());
    Require(read != nullptr, "libical reads the calendar back");
    const int errors = icalcomponent_count_errors(read);
    icalcomponent_free(read);
    Require(errors == 0, "the calendar has no faults");
    RunUses(SettingsUse::AllTicked);
}

} // namespace kelmorra::fuzz
