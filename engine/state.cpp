// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/state.h"

#include "engine/display.h"

namespace kelmorra {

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
    PeopleFileStatus = PeopleFileState{};
    MarkPeopleUnchanged(PeopleDb, PeopleFileStatus);
    NameDayDb = NameDayDatabase{};
    TodayInfo = TodayRecord{};
    LastGreatDay = GreatDayResult{};
    NextGreatDay = GreatDayResult{};
    mainCalendarTitle = {};
    FixCurrentDate(std::nullopt);
    AttachMainDisplay(nullptr);
}

} // namespace kelmorra
