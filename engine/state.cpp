// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/state.h"

#include "engine/display.h"

namespace kelmorra {

// Holds the one instance of each table the engine works on and puts them all back to their
// starting values together. A table added here needs its own line in ResetEngineState, or its
// content carries over into the next start-up in the same process.
SettingsRecord Settings;
PeopleDatabase PeopleDb;
PeopleFileState PeopleFileStatus;
NameDayDatabase NameDayDb;
TodayRecord TodayInfo;
GreatDayResult LastGreatDay;
GreatDayResult NextGreatDay;
PStr<25> mainCalendarTitle;

void ResetEngineState()
{
    Settings = SettingsRecord{};
    PeopleDb = PeopleDatabase{};
    PeopleFileStatus = PeopleFileState{}; // its image is that of the empty database
    NameDayDb = NameDayDatabase{};
    TodayInfo = TodayRecord{};
    LastGreatDay = GreatDayResult{};
    NextGreatDay = GreatDayResult{};
    // Unlike assign with an empty text, this also zeroes the bytes behind the length.
    mainCalendarTitle = {};
    FixCurrentDate(std::nullopt);
    AttachMainDisplay(nullptr);
}

} // namespace kelmorra
