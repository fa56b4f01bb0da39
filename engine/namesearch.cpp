// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/namesearch.h"

#include "engine/namedaydb.h"

#include <algorithm>

namespace kelmorra {

// Looks a first name up in the tables of a NameDayDatabase by comparing every entry, and turns a
// hit back into a line of text. A hit stores the calendar's index, not its title, so the line
// needs the same database.
std::vector<NameDayHit> FindNameDayHits(const NameDayDatabase& db, std::string_view name)
{
    std::vector<NameDayHit> hits;
    // With 3 calendars loaded there are 4 tables, and the smaller number leaves out the blank one.
    const auto calendars = std::min<std::size_t>(static_cast<std::size_t>(db.calendarCount()), db.nameTables.size());
    for (std::size_t c = 0; c < calendars; ++c) {
        const NameTable& table = db.nameTables[c];
        for (std::size_t j = 0; j < kDaysInTable; ++j) {
            if (table[j].view() != name)
                continue;
            // Entry 0 is day number 1, the numbering dayDates expects.
            const int dayNo = static_cast<int>(j + 1);
            const DayDate date = db.dayDates(dayNo);
            hits.push_back({date.day, date.month, static_cast<std::uint16_t>(dayNo), static_cast<std::uint8_t>(c)});
        }
    }
    return hits;
}

std::string NameDayHitLine(const NameDayDatabase& db, const NameDayHit& hit)
{
    return std::string(db.CalendarTitle(hit.Calendar)) + " " + std::to_string(hit.Day) + ". " +
           std::to_string(hit.Month);
}

} // namespace kelmorra
