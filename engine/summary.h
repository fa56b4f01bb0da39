// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's content for today, built as a plain value from the tables in memory.
#include "engine/report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelmorra {

struct GreatDayResult;
class NameDayDatabase;
struct PeopleDatabase;
struct SettingsRecord;
struct TodayRecord;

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

// What a summary is made of.
struct SummaryInputs {
    const SettingsRecord& settings;
    const NameDayDatabase& namedays;
    const TodayRecord& today;
    const PeopleDatabase& people;
    const GreatDayResult& lastGreatDay;
    const GreatDayResult& nextGreatDay;
};

// The calendar that the settings' main calendar `mainCalendar` picks in `db`: the offered calendar
// at that position, the blank calendar when the position is one past the last offered, calendar 0
// otherwise.
int MainCalendarIndex(const NameDayDatabase& db, std::int32_t mainCalendar);

// The summary of `in`; its calendarTitle is the main calendar's title. Reads no file.
SummaryView BuildMainSummary(const SummaryInputs& in);

} // namespace kelmorra
