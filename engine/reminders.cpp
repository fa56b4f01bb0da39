// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/reminders.h"

#include "engine/people.h"
#include "engine/today.h"

namespace kelmorra {

// Turns the people's events into report lines. EventReminders walks the records, works out how
// many days ahead of today an enabled event lies, and keeps it if that is within the window
// WarningWindowDays gives for its warning index. AppendEventReminders then puts the results into
// the report as pairs of a name line and a message line. Nothing is kept between calls: the
// database and the day number come in as parameters.
int WarningWindowDays(std::uint8_t warnIndex)
{
    static constexpr int kDays[] = {1, 2, 3, 4, 5, 6, 7, 14, 31};
    return warnIndex < std::size(kDays) ? kDays[warnIndex] : 10;
}

std::vector<EventReminder> EventReminders(const PeopleDatabase& people, int today)
{
    std::vector<EventReminder> reminders;
    for (std::size_t n = 0; n < people.PersonCount; ++n) {
        const PersonRecord& record = people.Persons[n];
        for (const PersonEvent& event : record.Events) {
            // A month outside the year (a name day never looked up stores 255) has no date to remind.
            if (event.Enabled == 0 || event.Month > 11)
                continue;
            // Months are stored from 0, while DayOfYear is given them from 1. If the event is day
            // 60 and today is day 57, ahead is 3: warning index 2 (3 days) reminds, index 1 (2
            // days) does not.
            const int ahead = DayOfYear(event.Day, event.Month + 1u) - today;
            if (ahead < 0 || ahead > WarningWindowDays(event.WarnIndex))
                continue;
            std::string message;
            message.reserve(80);
            if (ahead == 0) {
                message += " m\xE1 dnes sviatok \"";
                message += event.Label.view();
                message += "\" !";
            } else {
                message += " bude ma\x9D sviatok \"";
                message += event.Label.view();
                message += "\" u\x9E o ";
                message += std::to_string(ahead);
                message += " dni.  (";
                message += std::to_string(event.Day);
                message += '.';
                message += std::to_string(event.Month + 1);
                message += ')';
            }
            reminders.push_back({PersonDisplayName(record), std::move(message)});
        }
    }
    return reminders;
}

void AppendEventReminders(std::vector<ReportLine>& report, const PeopleDatabase& people, int today)
{
    // Built before the first name line goes in, so that the blank line takes the style of the text
    // above it and not the red of a name.
    report.push_back(LineInStyleInForce(report, ""));
    for (EventReminder& reminder : EventReminders(people, today)) {
        report.push_back(NameLine(std::move(reminder.name)));
        report.push_back(MessageLine(std::move(reminder.message)));
    }
}

} // namespace kelmorra
