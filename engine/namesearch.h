// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the days on which a first name has its name day, in every calendar of the database.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelmorra {

class NameDayDatabase;

struct NameDayHit {
    std::uint8_t Day = 0;
    std::uint8_t Month = 0; // counted from 1
    std::uint16_t DayNo = 0;
    std::uint8_t Calendar = 0;
};

// Every entry of `db` equal to `name` byte for byte, in calendar order and day order within a
// calendar. The blank calendar is not searched.
std::vector<NameDayHit> FindNameDayHits(const NameDayDatabase& db, std::string_view name);

// The picker's line for a hit in `db`: title, a space, day, ". ", month ("Slovenský 24. 12").
std::string NameDayHitLine(const NameDayDatabase& db, const NameDayHit& hit);

} // namespace kelmorra
