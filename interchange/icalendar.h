// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The people's events as an iCalendar file (RFC 5545), for the calendars of phones, address books
// and cloud services: every enabled event with a real day and month becomes a yearly all-day event
// with an alarm as early as its reminder starts.
#include "engine/namedaydb.h"
#include "engine/people.h"

#include <optional>
#include <string>
#include <vector>

namespace kelmorra::interchange {

struct CalendarExport {
    // The year of the first day of an event whose year is unknown (stored as 0).
    int thisYear = 2000;
    // When set, the names of this calendar of `nameDays` (with its same-title tables) are added,
    // one yearly event a day ("Meniny: Peter, Pavol").
    const NameDayDatabase* nameDays = nullptr;
    int nameDayCalendar = 0;
};

// Whether event `event` of a record goes into the calendar: enabled, a month 1..12 and a day that
// the month has (29 February counts).
bool ExportableEvent(const PersonEvent& event);

// The first day of the yearly event: the event's year, `thisYear` when unknown (0) or after 3000,
// never before year 1. 29 February of a year that has none moves back to the last leap year before
// it, so that the day exists, or forward to year 4 when there is none before.
int FirstYearOf(const PersonEvent& event, int thisYear);

// The calendar's UID of event `eventNo` (1..6) of a record: the same for the same names and event
// number in every export.
std::string EventUid(const PersonRecord& record, int eventNo);

// The whole iCalendar text (UTF-8, CR LF, folded) of the records of `db`.
std::string PeopleCalendar(const PeopleDatabase& db, const CalendarExport& options);

// The same events one by one, each in a calendar of its own (for a calendar server, which keeps
// one resource an event).
struct CalendarEvent {
    std::string uid;
    std::string text; // a whole iCalendar text with this one event
    std::string hash; // of the text without its DTSTAMP: the same while the event is the same
};
std::vector<CalendarEvent> PeopleEvents(const PeopleDatabase& db, const CalendarExport& options);

} // namespace kelmorra::interchange
