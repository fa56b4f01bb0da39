// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings record: exactly the 176 bytes of `nastav.dat`.
#include "engine/text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelmorra {

class SystemPath;

static_assert(std::endian::native == std::endian::little, "record images are little-endian");

#pragma pack(push, 1)
struct SettingsRecord {
    std::uint8_t AlphaOn = 0;
    std::uint8_t AlphaValue = 0;
    std::uint8_t gap1[2] = {};
    std::int32_t MainCalendar = 0; // position among the offered calendars; -1 for none
    std::uint8_t ShowMode = 0;
    PStr<32> PeopleFile;
    std::uint8_t gap2[2] = {};
    std::int32_t GreatDaySet = 0; // 0 wdata.dat, 1 sdata.dat, anything else none
    std::uint8_t ShowLanguage[128] = {};
};
#pragma pack(pop)

static_assert(offsetof(SettingsRecord, AlphaOn) == 0);
static_assert(offsetof(SettingsRecord, AlphaValue) == 1);
static_assert(offsetof(SettingsRecord, MainCalendar) == 4);
static_assert(offsetof(SettingsRecord, ShowMode) == 8);
static_assert(offsetof(SettingsRecord, PeopleFile) == 9);
static_assert(offsetof(SettingsRecord, GreatDaySet) == 44);
static_assert(offsetof(SettingsRecord, ShowLanguage) == 48);
static_assert(sizeof(SettingsRecord) == 176);

inline constexpr std::size_t kLanguageFlags = 128;
inline constexpr const char* kSettingsFileName = "nastav.dat";

// What the settings window's "Default" offers.
inline constexpr std::int32_t kDefaultMainCalendar = 0;
inline constexpr std::string_view kDefaultPeopleFile = "osobne.dat";
inline constexpr std::int32_t kDefaultGreatDaySet = 0;
inline constexpr std::uint8_t kDefaultAlphaOn = 0;
inline constexpr std::uint8_t kDefaultShowMode = 0;
inline constexpr std::uint8_t kDefaultAlphaValue = 201;

// The main window is never shown more transparent than this (20 %), whatever AlphaValue holds: a
// window that cannot be seen cannot be used to make it visible again.
inline constexpr std::uint8_t kLowestShownAlpha = 51;

// The defaults above written into a record; the other bytes keep what they held.
void ApplyDefaultSettings(SettingsRecord& record);

// Reads the settings file at `path` into `record`. A shorter file fills the front of the record and
// raises "Read beyond end of file"; a longer one is read up to its 176th byte. A file that cannot
// be read raises its error and leaves `record` as it was.
void ReadSettings(const SystemPath& path, SettingsRecord& record);

// Writes `record` to `path`, replacing the file safely; a new file only its owner may read (an
// existing one keeps its permission bits).
void WriteSettings(const SystemPath& path, const SettingsRecord& record);

} // namespace kelmorra
