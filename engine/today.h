// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Today's date and the program's one rule for counting days.
#include "engine/text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelmorra {

// Month names (Windows-1250), by month 1..12; entry 0 is unused.
extern const std::array<const char*, 13> MonthNames;
// Month lengths by month 1..12 of a common year; entry 0 is unused. February is always 28.
extern const std::array<std::uint8_t, 13> MonthLengths;

struct TodayRecord {
    std::uint16_t day = 0;
    std::uint16_t year = 0;
    PStr<12> monthName;
    std::uint8_t isLeapYear = 0;
    std::int32_t dayOfYear = 0;
};

// Day number 1..365 of `day` in `month`, always counted as in a common year: 29 February and
// 1 March are both day 60. The day is not checked against the month. A month outside 1..12 has no
// day number and gives 0.
std::uint16_t DayOfYear(unsigned day, unsigned month);

// Every year divisible by 4 counts as a leap year, the century years included.
bool IsLeapYear(int year);

struct CivilDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;
};

// The one place that reads today's date: the local date from the system clock, or the date a
// test has fixed.
CivilDate CurrentDate();
void FixCurrentDate(std::optional<CivilDate> date);

// The current local time in the long time format, "HH:MM:SS".
std::string CurrentLongTime();

// The date label's text: "5.marec 2005".
std::string DateCaption(const TodayRecord& today);

// The record of `date`: its day, year, month name, leap-year flag and day number.
TodayRecord MakeToday(const CivilDate& date);

// Whether `date` is another day than the one `today` was made of. A record never made (year 0)
// is of no day, and no date is another day than it.
bool IsAnotherDay(const TodayRecord& today, const CivilDate& date);

} // namespace kelmorra
