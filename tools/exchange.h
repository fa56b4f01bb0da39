// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the exchange commands of kelmorra-data share with kelmorra-sync: the people file read for
// an exchange, a new one, and the name-day options.
#include "tools/common.h"

#include "engine/namedaydb.h"
#include "engine/people.h"
#include "interchange/icalendar.h"

#include <memory>
#include <optional>
#include <string>

namespace kelmorra::tool {

// The people file as a database; a file that cannot be read whole is a ToolError naming it.
std::unique_ptr<PeopleDatabase> ReadPeople(const std::string& file);

// An empty database with the bundled people file's groups, for a people file made by an import.
std::unique_ptr<PeopleDatabase> NewPeopleDatabase();

// The name days of an exchange: the database that --namedays names and the index of its calendar
// that --calendar picks. Without --namedays the database is empty and no calendar is picked.
struct NameDayChoice {
    NameDayDatabase database;
    std::optional<int> calendar;

    // A calendar export of `thisYear` with these name days (none when no calendar is picked). It
    // refers to this object's database.
    interchange::CalendarExport exportOptions(int thisYear) const
    {
        interchange::CalendarExport options;
        options.thisYear = thisYear;
        if (calendar) {
            options.nameDays = &database;
            options.nameDayCalendar = *calendar;
        }
        return options;
    }
};
NameDayChoice ReadNameDayChoice(const Args& args);

} // namespace kelmorra::tool
