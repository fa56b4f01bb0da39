// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The iCalendar export run as a program of its own, kelmorra-ics, so that neither the program nor
// the data tool loads the calendar library (and the Unicode library behind it) unless a calendar
// is written. The caller sends the people and the options on the exporter's standard input and
// reads the calendar from its standard output.
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "interchange/icalendar.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmorra::interchange {

// The exporter could not be started, failed, or sent no calendar.
class CalendarProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the exporter reads: one line "YEAR CALENDAR PEOPLE NAMEDAYS" (the first year, the name-day
// calendar's index or -1, the sizes of the two images), then the people file's image and the
// name-day database's image (empty without name days).
std::string CalendarRequest(const PeopleDatabase& db, const CalendarExport& options);

// A request read back; raises CalendarProgramError on one that is cut short or malformed.
struct ReadRequest {
    PeopleDatabase people;
    NameDayDatabase nameDays;
    CalendarExport options;
};
void ReadCalendarRequest(std::string_view bytes, ReadRequest& request);

// The exporter beside the running program: kelmorra-ics in the folder of its executable.
std::string CalendarProgramBeside();

// PeopleCalendar(db, options), made by the exporter at the absolute path `program`.
std::string PeopleCalendarFromProgram(const std::string& program, const PeopleDatabase& db,
                                      const CalendarExport& options);

} // namespace kelmorra::interchange
