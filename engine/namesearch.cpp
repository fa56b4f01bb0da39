#include "engine/namesearch.h"

#include "engine/namedaydb.h"

namespace kelmorra {

std::vector<NameDayHit> FindNameDayHits(std::string_view name)
{
    std::vector<NameDayHit> hits;
    const NameDayDatabase& db = NameDayDb;
    for (int c = 0; c < db.calendarCount(); ++c) {
        for (int j = 1; j <= int{kDaysInTable}; ++j) {
            if (db.DayNames(c, j) != name)
                continue;
            const DayDate date = db.dayDates(j);
            hits.push_back({date.day, date.month, static_cast<std::uint16_t>(j), static_cast<std::uint8_t>(c)});
        }
    }
    return hits;
}

std::string NameDayHitLine(const NameDayHit& hit)
{
    return std::string(CalendarTitle(hit.Calendar)) + " " + std::to_string(hit.Day) + ". " +
           std::to_string(hit.Month);
}

} // namespace kelmorra
