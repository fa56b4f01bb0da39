#pragma once
// The main window's content for today, built as a plain value from the tables in memory.
#include "engine/report.h"
#include "engine/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelmorra {

// Everything the summary shows; texts are Windows-1250.
struct SummaryView {
    bool panelAndReportVisible = true;
    std::string names;           // Label7
    std::string calendarTitle;   // Label9
    std::string lastName;        // Label12
    std::string lastDescription; // Label15
    std::string lastDays;        // Label18
    std::string nextName;        // Label14
    std::string nextDescription; // Label16
    std::string nextDays;        // Label21
    std::vector<ReportLine> report;

    friend bool operator==(const SummaryView&, const SummaryView&) = default;
};

// Title of the main calendar chosen by the last rendering.
extern PStr<25> mainCalendarTitle;

// The calendar that Settings.MainCalendar picks: the offered calendar at that position, the blank
// calendar when the position is one past the last offered, calendar 0 otherwise.
int MainCalendarIndex();

// Builds the summary from Settings, NameDayDb, TodayInfo, PeopleDb and the great days, and sets
// mainCalendarTitle. Reads no file.
SummaryView BuildMainSummary();

} // namespace kelmorra
