// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Great days: the last and the next festival of the chosen tradition within the current year, read
// from a text file at fixed character positions:
//   1-2 day, 4-5 month, 7-8 and 10-11 two further numbers, 13.. "name-description".
// Lines that are empty or begin with ";" are skipped.
#include "engine/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelmorra {

class SystemPath;

inline constexpr std::int32_t kNoGreatDay = 400;
inline constexpr std::string_view kNoPastGreatDay = "- v minulom roku -";
// The largest great-days file read: a year of festivals at full width is some 30 KB, and a file
// this size is a list of comments and festivals no longer.
inline constexpr std::size_t kGreatDaysFileMaxSize = std::size_t{1} << 20;

struct GreatDayResult {
    PStr<32> name;
    PStr<40> description;
    std::int32_t days = 0; // since (last) or until (next); 400 when none was found
    std::uint16_t day = 0;
    std::uint16_t thirdNumber = 0;
    std::uint16_t month = 0;
    std::uint16_t fourthNumber = 0;
};

struct GreatDaySearch {
    GreatDayResult last;
    GreatDayResult next;
};

// Searches a great-days text for the festivals around day number `today`. A number field that does
// not convert raises ConvertError naming the field's two characters; so does a line too short to
// hold the four fields. A line whose month is outside 1..12 takes no part.
GreatDaySearch SearchGreatDays(std::string_view text, int today);

// Reads the great-days file at `path` and searches it for the festivals around day number
// `dayOfYear`. A file that cannot be read raises its error, as a field does that does not convert.
GreatDaySearch ReadGreatDays(const SystemPath& path, int dayOfYear);

} // namespace kelmorra
