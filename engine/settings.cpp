// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings.h"

#include "engine/files.h"

#include <algorithm>
#include <cstring>

namespace kelmorra {

// Moves the settings record to and from its file as a raw memory image, so the packed layout of
// the record is the file format, gaps included. The defaults are set field by field, which leaves
// the language flags as they were.
void ApplyDefaultSettings(SettingsRecord& record)
{
    record.MainCalendar = kDefaultMainCalendar;
    // Changes the length and the first ten text bytes; the rest of the 32-byte field keeps its old
    // content and is saved with it.
    record.PeopleFile.assign(kDefaultPeopleFile);
    record.GreatDaySet = kDefaultGreatDaySet;
    record.AlphaOn = kDefaultAlphaOn;
    record.ShowMode = kDefaultShowMode;
    record.AlphaValue = kDefaultAlphaValue;
}

void ReadSettings(const SystemPath& path, SettingsRecord& record)
{
    // Bytes after the record are never read.
    const std::string bytes = ReadFileHead(path, sizeof record);
    ByteReader(bytes).read(&record, sizeof record);
}

void WriteSettings(const SystemPath& path, const SettingsRecord& record)
{
    SaveFileSafely(path, std::string_view(reinterpret_cast<const char*>(&record), sizeof record), Backup::None,
                   Access::Private);
}

} // namespace kelmorra
