// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/summary.h"

#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/reminders.h"
#include "engine/settings.h"
#include "engine/today.h"

#include <algorithm>
#include <utility>

namespace kelmorra {

namespace {

std::string DaysText(std::int32_t days) { return days == kNoGreatDay ? "??" : std::to_string(days); }

// The tables of the file (not the blank calendar's) sorted by title, each title's tables in their
// order, so that every ticked language finds its tables without reading every title again.
class TablesByTitle {
public:
    // The entries hold views of the titles, not copies, so the database must outlive this object
    // and stay unchanged while it is used.
    explicit TablesByTitle(const NameDayDatabase& db)
    {
        const int tables = db.calendarCount();
        m_tables.reserve(static_cast<std::size_t>(tables));
        for (int m = 0; m < tables; ++m)
            m_tables.emplace_back(db.CalendarTitle(m), m);
        // Pairs compare by title first and by number second, which gives ForEach its increasing
        // order. Tables 0 "A", 1 "B", 2 "A" become A0, A2, B1, and a visit of "A" yields 0, then
        // 2.
        std::sort(m_tables.begin(), m_tables.end());
    }

    // The numbers of the tables titled `title`, in increasing order.
    template <typename Visit>
    void ForEach(std::string_view title, Visit visit) const
    {
        auto at = std::lower_bound(m_tables.begin(), m_tables.end(), title,
                                   [](const Entry& entry, std::string_view t) { return entry.first < t; });
        for (; at != m_tables.end() && at->first == title; ++at)
            visit(at->second);
    }

private:
    using Entry = std::pair<std::string_view, int>;
    std::vector<Entry> m_tables;
};

// With calendars 0, 3 and 5 offered, position 1 gives calendar 3, position 3 gives the blank
// calendar, and -1 or 4 gives calendar 0. With none offered, position 0 is already one past the
// end and gives the blank calendar.
int MainCalendarAmong(const NameDayDatabase& db, const std::vector<int>& offered, std::int32_t mainCalendar)
{
    // Both sides are widened to signed 64 bits; compared with the unsigned size directly, a
    // position of -1 would turn into a huge number.
    const auto k = static_cast<std::int64_t>(offered.size());
    const std::int64_t n = mainCalendar;
    if (n >= 0 && n < k)
        return offered[static_cast<std::size_t>(n)];
    if (n == k)
        return db.calendarCount();
    return 0;
}

} // namespace

int MainCalendarIndex(const NameDayDatabase& db, std::int32_t mainCalendar)
{
    return MainCalendarAmong(db, db.OfferedCalendars(), mainCalendar);
}

SummaryView BuildMainSummary(const SummaryInputs& in)
{
    const NameDayDatabase& db = in.namedays;
    const SettingsRecord& settings = in.settings;
    const int today = in.today.dayOfYear;
    const int lastCalendar = db.calendarCount();
    SummaryView view;

    // Only the visibility depends on the mode; the report is built either way.
    view.panelAndReportVisible = settings.ShowMode == 0;

    const std::vector<int> offered = db.OfferedCalendars();
    const int main = MainCalendarAmong(db, offered, settings.MainCalendar);
    // The title as a title field holds it (the database's own titles are never longer).
    PStr<25> mainTitle;
    mainTitle.assign(db.CalendarTitle(main));
    const std::string_view title = mainTitle.view();

    std::string names(db.DayNames(main, today));
    if (names == kNobody)
        names = "- nikto -";
    // Further tables with the main calendar's title add their names to the same line. When the
    // blank calendar is the main one it has the last number, so the loop does not run.
    for (int d = main + 1; d <= lastCalendar; ++d) {
        if (db.CalendarTitle(d) != title)
            continue;
        const std::string_view entry = db.DayNames(d, today);
        if (entry != kNobody) {
            names += ", ";
            names += entry;
        }
    }
    view.names = std::move(names);
    // Copied, because title is a view into the local mainTitle.
    view.calendarTitle = std::string(title);

    std::vector<ReportLine>& report = view.report;
    report.push_back(BoxDefaultLine("Dnes je " + std::to_string(today) + " den v roku"));
    report.push_back(
        BoxDefaultLine(in.today.isLeapYear == 1 ? "Tento rok je prestupn\xFD" : "Tento rok nie je prestupn\xFD"));
    report.push_back(BoxDefaultLine(""));
    report.push_back(HeadingLine("Men\xE1"));
    report.push_back(TextLine(""));

    // Offered calendars past the settings' 128 language flags count as not ticked.
    const TablesByTitle tablesByTitle(db);
    // The flags go by position among the offered calendars, not by calendar number. The second
    // bound keeps the index inside the 128-byte flag array.
    for (std::size_t o = 0; o < offered.size() && o < kLanguageFlags; ++o) {
        if (settings.ShowLanguage[o] == 0)
            continue;
        const std::string_view language = db.CalendarTitle(offered[o]);
        std::string line(language);
        line += ": ";
        bool any = false;
        tablesByTitle.ForEach(language, [&](int m) {
            const std::string_view entry = db.DayNames(m, today);
            if (entry == kNobody)
                return;
            if (any)
                line += ", ";
            line += entry;
            // An empty entry does not count as a name: if nothing else turns up, the line still
            // ends in "-nie je-", and a name that follows it gets no comma in front.
            any = any || !entry.empty();
        });
        if (!any)
            line += "-nie je-";
        report.push_back(TextLine(std::move(line)));
    }

    AppendEventReminders(report, in.people, today);

    // The texts are copied out of the tables, so the view stays valid when a later load replaces
    // them.
    view.lastName = in.lastGreatDay.name.str();
    view.lastDescription = in.lastGreatDay.description.str();
    view.lastDays = DaysText(in.lastGreatDay.days);
    view.nextName = in.nextGreatDay.name.str();
    view.nextDescription = in.nextGreatDay.description.str();
    view.nextDays = DaysText(in.nextGreatDay.days);
    return view;
}

} // namespace kelmorra
