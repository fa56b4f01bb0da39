// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/today.h"

#include <ctime>

namespace kelmorra {

// clang-format off
const std::array<const char*, 13> MonthNames = {
    "",          "janu\xE1r",   "febru\xE1r", "marec",    "apr\xEDl",   "m\xE1j",     "j\xFAn",
    "j\xFAl",    "august",      "september",  "okt\xF3" "ber", "november", "december",
};
// clang-format on

const std::array<std::uint8_t, 13> MonthLengths = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {
// While this holds a date, CurrentDate returns it and leaves the clock alone; an empty value goes
// back to the clock. CurrentLongTime does not look at it.
std::optional<CivilDate> g_fixedDate;

// The month's name, empty for a month outside the year.
const char* MonthNameOf(int month) { return month >= 1 && month <= 12 ? MonthNames[month] : ""; }
} // namespace

std::uint16_t DayOfYear(unsigned day, unsigned month)
{
    // The check also keeps the loop below inside MonthLengths, whose last index is 12.
    if (month < 1 || month > 12)
        return 0;
    unsigned sum = 0;
    // Sums the months before this one: 1 March gives 31 + 28 + 1 = 60.
    for (unsigned m = 1; m < month; ++m)
        sum += MonthLengths[m];
    return static_cast<std::uint16_t>(sum + day);
}

// Only a remainder of zero counts, so years after 2004 work too although the difference is
// negative: 2005 gives -1, 2008 gives 0.
bool IsLeapYear(int year) { return (2004 - year) % 4 == 0; }

CivilDate CurrentDate()
{
    if (g_fixedDate)
        return *g_fixedDate;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, while CivilDate holds the full year and a month
    // from 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void FixCurrentDate(std::optional<CivilDate> date) { g_fixedDate = date; }

std::string CurrentLongTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

std::string DateCaption(const TodayRecord& today)
{
    return std::to_string(today.day) + "." + today.monthName.str() + " " + std::to_string(today.year);
}

TodayRecord MakeToday(const CivilDate& date)
{
    TodayRecord today;
    today.day = static_cast<std::uint16_t>(date.day);
    today.year = static_cast<std::uint16_t>(date.year);
    today.dayOfYear = DayOfYear(static_cast<unsigned>(date.day), static_cast<unsigned>(date.month));
    today.isLeapYear = IsLeapYear(date.year) ? 1 : 0;
    today.monthName.assign(MonthNameOf(date.month));
    return today;
}

bool IsAnotherDay(const TodayRecord& today, const CivilDate& date)
{
    if (today.year == 0)
        return false;
    // The record keeps no month number, so the months are compared by name. Day and year are
    // narrowed to 16 bits just as MakeToday stored them.
    return static_cast<std::uint16_t>(date.day) != today.day || static_cast<std::uint16_t>(date.year) != today.year ||
           today.monthName.view() != MonthNameOf(date.month);
}

} // namespace kelmorra
