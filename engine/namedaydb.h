// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name-day database `ndata.dat`: for every day of a common year and every calendar, whose name
// day it is. Layout (little-endian, no signature):
//   0      calendarCount N (1 byte)
//   1      256 title slots, PStr[20] each; slot N titles the blank calendar
//   5377   1 byte, not interpreted
//   5378   365 day dates of 4 bytes: day, month, 2 bytes not interpreted
//   6838   N name tables of 365 PStr[20] entries, entry j - 1 for day number j
//   then   255 calendar descriptors of 200 bytes; bytes 0-1 are the kind (1 = offered)
#include "engine/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelmorra {

class SystemPath;

inline constexpr std::size_t kDaysInTable = 365;
inline constexpr std::size_t kTitleSlots = 256;
inline constexpr std::size_t kMaxCalendars = 255;
inline constexpr std::size_t kDescriptorSize = 200;
inline constexpr std::uint16_t kOfferedKind = 1;
// The entry that means nobody has a name day.
inline constexpr std::string_view kNobody = "x";

using NameEntry = PStr<20>;
using NameTable = std::array<NameEntry, kDaysInTable>;

struct DayDate {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t reserved[2] = {};
};

struct NameDayHead {
    std::uint8_t calendarCount = 0;
    NameEntry titleSlots[kTitleSlots];
    std::uint8_t reserved = 0;
    DayDate dayDates[kDaysInTable];
};

struct CalendarDescriptor {
    std::uint8_t bytes[kDescriptorSize] = {};
    std::uint16_t kind() const noexcept { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }
    void setKind(std::uint16_t kind) noexcept
    {
        bytes[0] = static_cast<std::uint8_t>(kind & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(kind >> 8);
    }
};

static_assert(sizeof(NameEntry) == 21);
static_assert(sizeof(NameTable) == 7665);
static_assert(sizeof(DayDate) == 4);
static_assert(offsetof(NameDayHead, titleSlots) == 1);
static_assert(offsetof(NameDayHead, reserved) == 5377);
static_assert(offsetof(NameDayHead, dayDates) == 5378);
static_assert(sizeof(NameDayHead) == 6838);
static_assert(sizeof(CalendarDescriptor) == 200);

inline constexpr std::size_t kNameDayFileFixedSize = sizeof(NameDayHead) + kMaxCalendars * kDescriptorSize;
// The largest name-day file: 255 calendars. A larger file is refused unread.
inline constexpr std::size_t kNameDayFileMaxSize = kNameDayFileFixedSize + kMaxCalendars * sizeof(NameTable);

class NameDayDatabase {
public:
    NameDayHead head;
    // calendarCount + 1 tables once loaded: the file's tables, then the blank calendar's (all
    // entries empty). Empty before the first load.
    std::vector<NameTable> nameTables;
    std::array<CalendarDescriptor, kMaxCalendars> descriptors;

    int calendarCount() const noexcept { return head.calendarCount; }
    // Title of calendar i, 0 <= i <= calendarCount; "" outside.
    std::string_view CalendarTitle(int i) const noexcept;
    // Names of day number j (1..365) in calendar c; "" when that table or day does not exist.
    std::string_view DayNames(int c, int j) const noexcept;
    // Date of day number j (1..365); zero outside.
    DayDate dayDates(int j) const noexcept;
    // Kind of calendar c < calendarCount; 0 outside.
    std::uint16_t kind(int c) const noexcept;
    // The calendars offered to the user (kind 1), in file order.
    std::vector<int> OfferedCalendars() const;

    // The file image of this database.
    std::string Serialize() const;
    // Parses a file image; raises "Read beyond end of file" when it is too short.
    static NameDayDatabase Parse(std::string_view bytes);
};

// Reads the database file at `path`. A file too short for its calendar count raises "Read beyond
// end of file"; a file larger than the largest database raises kFileTooLarge unread.
NameDayDatabase ReadNameDayDatabase(const SystemPath& path);

} // namespace kelmorra
