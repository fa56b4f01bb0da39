// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings.h"

#include "engine/files.h"

#include <algorithm>
#include <cstring>

namespace kelmorra {

SettingsRecord Settings;

void ApplyDefaultSettings(SettingsRecord& record)
{
    record.MainCalendar = kDefaultMainCalendar;
    record.PeopleFile.assign(kDefaultPeopleFile);
    record.GreatDaySet = kDefaultGreatDaySet;
    record.AlphaOn = kDefaultAlphaOn;
    record.ShowMode = kDefaultShowMode;
    record.AlphaValue = kDefaultAlphaValue;
}

void ReadSettingsFile()
{
    // Killed saves of an earlier run may have left temporary files; this is the first file work
    // of a start.
    RemoveSaveLeftovers(SystemPath::FromCp1250(kSettingsFileName));
    // Bytes after the record are never read.
    const std::string bytes = ReadFileHead(SystemPath::FromCp1250(kSettingsFileName), sizeof Settings);
    ByteReader(bytes).read(&Settings, sizeof Settings);
}

void SaveSettings()
{
    SaveFileSafely(SystemPath::FromCp1250(kSettingsFileName),
                   std::string_view(reinterpret_cast<const char*>(&Settings), sizeof Settings), Backup::None,
                   Access::Private);
}

} // namespace kelmorra
