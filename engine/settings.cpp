#include "engine/settings.h"

#include "engine/display.h"
#include "engine/files.h"
#include "engine/people.h"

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

void LoadSettings()
{
    // Killed saves of an earlier run may have left temporary files; this is the first file work
    // of a start.
    RemoveSaveLeftovers(kSettingsFileName);
    // Bytes after the record are never read.
    const std::string bytes = ReadFileHead(kSettingsFileName, sizeof Settings);
    ByteReader(bytes).read(&Settings, sizeof Settings);
    RemoveSaveLeftovers(SystemPath(Settings.PeopleFile.view()));

    if (MainDisplay* display = AttachedMainDisplay()) {
        display->SetAlphaBlendValue(Settings.AlphaValue);
        if (Settings.AlphaOn == 1)
            display->SetAlphaBlend(true);
        else if (Settings.AlphaOn == 0)
            display->SetAlphaBlend(false);
    }

    LoadPeopleFile();
    NameUnassignedGroup();
    // Group 0's start-up name is part of loading, not a change of the user's.
    MarkPeopleUnchanged();
}

void SaveSettings()
{
    SaveFileSafely(kSettingsFileName, std::string_view(reinterpret_cast<const char*>(&Settings), sizeof Settings));
}

} // namespace kelmorra
