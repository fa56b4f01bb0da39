#pragma once
// The main window's content for today, built as a plain value from the tables in memory.
#include "engine/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelmorra {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One line of the report. A line in the box's default style takes the box's own colour and font;
// every other line names its colour, its font height in pixels and its weight.
struct ReportLine {
    std::string text; // Windows-1250
    bool boxDefault = true;
    Rgb color;
    int heightPx = 0;
    bool bold = false;

    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

// The styles of the report.
ReportLine BoxDefaultLine(std::string text);
ReportLine HeadingLine(std::string text);  // black, 10 px, bold
ReportLine TextLine(std::string text);     // black, 10 px, regular
ReportLine NameLine(std::string text);     // red, 12 px, bold
ReportLine MessageLine(std::string text);  // black, 10 px, regular
// A line in the style of the report's last line: what the box would carry on with.
ReportLine LineInStyleInForce(const std::vector<ReportLine>& report, std::string text);

// Everything the summary shows; texts are Windows-1250.
struct SummaryView {
    bool panelAndReportVisible = true;
    std::string names;         // Label7
    std::string calendarTitle; // Label9
    std::string lastName;      // Label12
    std::string lastDescription; // Label15
    std::string lastDays;      // Label18
    std::string nextName;      // Label14
    std::string nextDescription; // Label16
    std::string nextDays;      // Label21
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

// Builds the summary and shows it on the attached display.
void MainSummary();

} // namespace kelmorra
