// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/icalendar.h"

#include "engine/reminders.h"
#include "engine/text.h"
#include "engine/today.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace kelmorra::interchange {
namespace {

constexpr const char* kProductId = "-//Kelmorra//Kelmorra//SK";
constexpr const char* kUidDomain = "@kelmorra";
constexpr int kLatestYear = 3000;

// The calendars' leap rule, which differs from the program's own in the century years.
bool GregorianLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year)
{
    if (month == 2)
        return GregorianLeap(year) ? 29 : 28;
    return MonthLengths[static_cast<std::size_t>(month)];
}

// The year a yearly event on `day`.`month` starts in, from `year`: within the years calendars
// take (1 to 3000), and for 29 February the last leap year up to it, or year 4, the first one,
// where there is none before.
int StartYear(int year, int month, int day)
{
    year = std::clamp(year, 1, kLatestYear);
    if (month == 2 && day == 29) {
        while (year >= 1 && !GregorianLeap(year))
            --year;
        if (year < 1)
            year = 4;
    }
    return year;
}

// A text as RFC 5545 allows it: no control character but the tab, so a stray one in a name
// becomes a space.
std::string CalendarText(std::string text)
{
    for (char& c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            c = ' ';
    return text;
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

struct ComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

icaltimetype DateValue(int year, int month, int day)
{
    icaltimetype date = icaltime_null_date();
    date.year = year;
    date.month = month;
    date.day = day;
    date.is_date = 1;
    return date;
}

// A yearly all-day event; `alarmDays` > 0 adds an alarm that many days before.
icalcomponent* YearlyEvent(const std::string& uid, const icaltimetype& stamp, const icaltimetype& first,
                           const std::string& title, int alarmDays)
{
    const std::string summary = CalendarText(title);
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalproperty* start = icalproperty_new_dtstart(first);
    icalproperty_add_parameter(start, icalparameter_new_value(ICAL_VALUE_DATE));
    icalcomponent_add_property(event, start);
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    icalcomponent_add_property(event, icalproperty_new_rrule(rule));
    icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (alarmDays > 0) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(summary.c_str()));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.is_neg = 1;
        trigger.duration.days = static_cast<unsigned>(alarmDays);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

// The names of day `dayNo` in calendar `main` and the later calendars of its title, as the main
// window joins them; empty when nobody has a name day then.
std::string JoinedNames(const NameDayDatabase& db, int main, int dayNo)
{
    const std::string_view title = db.CalendarTitle(main);
    std::string names;
    for (int c = main; c < db.calendarCount(); ++c) {
        if (db.CalendarTitle(c) != title)
            continue;
        const std::string_view entry = db.DayNames(c, dayNo);
        if (entry == kNobody || entry.empty())
            continue;
        if (!names.empty())
            names += ", ";
        names += entry;
    }
    return names;
}

} // namespace

bool ExportableEvent(const PersonEvent& event)
{
    if (event.Enabled == 0 || event.Month > 11 || event.Day == 0)
        return false;
    const int month = event.Month + 1;
    return event.Day <= (month == 2 ? 29 : MonthLengths[static_cast<std::size_t>(month)]);
}

int FirstYearOf(const PersonEvent& event, int thisYear)
{
    // A year beyond what calendars take (libical writes up to 3000) counts as unknown.
    return StartYear(event.Year != 0 && event.Year <= kLatestYear ? event.Year : thisYear, event.Month + 1, event.Day);
}

std::string EventUid(const PersonRecord& record, int eventNo)
{
    std::uint64_t hash = Fnv1a(record.FirstName.view());
    hash = Fnv1a("\x1F", hash);
    hash = Fnv1a(record.Surname.view(), hash);
    hash = Fnv1a("\x1F", hash);
    hash = Fnv1a(record.Nickname.view(), hash);
    return Hex(hash) + "-" + std::to_string(eventNo) + kUidDomain;
}

namespace {

// A calendar with its head and no events.
Component NewCalendar()
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    return calendar;
}

std::string Text(icalcomponent* component)
{
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text ? text : "";
    icalmemory_free_buffer(text);
    return result;
}

// Every event of the export, in order, each handed to `take` with its UID.
template <typename Take>
void ForEachEvent(const PeopleDatabase& db, const CalendarExport& options, Take take)
{
    const icaltimetype stamp = icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());

    // Two records of the same names would share their UIDs: the later ones get a running number.
    std::map<std::string, int> seen;
    for (std::size_t n = 0; n < db.PersonCount; ++n) {
        const PersonRecord& record = db.Persons[n];
        const std::string name = Utf8FromCp1250(PersonDisplayName(record));
        for (int k = 0; k < static_cast<int>(kEventsPerPerson); ++k) {
            const PersonEvent& event = record.Events[k];
            if (!ExportableEvent(event))
                continue;
            std::string uid = EventUid(record, k + 1);
            if (const int count = seen[uid]++; count > 0)
                uid.insert(uid.find('@'), "-" + std::to_string(count + 1));
            const icaltimetype first = DateValue(FirstYearOf(event, options.thisYear), event.Month + 1, event.Day);
            const std::string summary = Utf8FromCp1250(event.Label.view()) + ": " + name;
            take(uid, YearlyEvent(uid, stamp, first, summary, WarningWindowDays(event.WarnIndex)));
        }
    }

    if (options.nameDays) {
        const NameDayDatabase& names = *options.nameDays;
        const std::string titleHash = Hex(Fnv1a(names.CalendarTitle(options.nameDayCalendar))).substr(0, 8);
        for (int j = 1; j <= static_cast<int>(kDaysInTable); ++j) {
            const DayDate date = names.dayDates(j);
            if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.month, 2000))
                continue;
            const std::string joined = JoinedNames(names, options.nameDayCalendar, j);
            if (joined.empty())
                continue;
            char uid[64];
            std::snprintf(uid, sizeof uid, "meniny-%s-%02u%02u%s", titleHash.c_str(), unsigned{date.month},
                          unsigned{date.day}, kUidDomain);
            const int year = StartYear(options.thisYear, date.month, date.day);
            take(std::string(uid), YearlyEvent(uid, stamp, DateValue(year, date.month, date.day),
                                               "Meniny: " + Utf8FromCp1250(joined), 0));
        }
    }
}

} // namespace

std::string PeopleCalendar(const PeopleDatabase& db, const CalendarExport& options)
{
    Component calendar = NewCalendar();
    ForEachEvent(db, options,
                 [&](const std::string&, icalcomponent* event) { icalcomponent_add_component(calendar.get(), event); });
    return Text(calendar.get());
}

std::vector<CalendarEvent> PeopleEvents(const PeopleDatabase& db, const CalendarExport& options)
{
    std::vector<CalendarEvent> events;
    ForEachEvent(db, options, [&](const std::string& uid, icalcomponent* event) {
        Component calendar = NewCalendar();
        icalcomponent_add_component(calendar.get(), event);
        CalendarEvent one{uid, Text(calendar.get()), {}};
        // The stamp is the time of the export: it is left out of what tells a change.
        std::uint64_t hash = Fnv1a("");
        for (std::size_t at = 0; at < one.text.size();) {
            const std::size_t end = std::min(one.text.find('\n', at), one.text.size());
            const std::string_view line = std::string_view(one.text).substr(at, end + 1 - at);
            if (line.substr(0, 8) != "DTSTAMP:")
                hash = Fnv1a(line, hash);
            at = end + 1;
        }
        one.hash = Hex(hash);
        events.push_back(std::move(one));
    });
    return events;
}

} // namespace kelmorra::interchange
