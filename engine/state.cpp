// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/state.h"

#include "engine/display.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/summary.h"
#include "engine/today.h"

namespace kelmorra {

void ResetEngineState()
{
    Settings = SettingsRecord{};
    PeopleDb = PeopleDatabase{};
    ResetPeopleTracking();
    NameDayDb = NameDayDatabase{};
    TodayInfo = TodayRecord{};
    LastGreatDay = GreatDayResult{};
    NextGreatDay = GreatDayResult{};
    mainCalendarTitle = {};
    FixCurrentDate(std::nullopt);
    AttachMainDisplay(nullptr);
}

} // namespace kelmorra
