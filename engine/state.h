// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's tables: one of each for the whole run. Only the drivers (engine/refresh) and the
// window handlers read or write them; every other function takes what it works on as parameters.
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "engine/today.h"

namespace kelmorra {

// The settings as `nastav.dat` holds them; all zero until LoadSettings.
extern SettingsRecord Settings;
// The people database, and what the program knows of the people file it came from.
extern PeopleDatabase PeopleDb;
extern PeopleFileState PeopleFileStatus;
// The name-day database as the last LoadNameDayDb read it; empty before.
extern NameDayDatabase NameDayDb;
// Today as of the last ReadToday; zero until the first.
extern TodayRecord TodayInfo;
// The great days around today as the last LoadGreatDays found them.
extern GreatDayResult LastGreatDay;
extern GreatDayResult NextGreatDay;
// Title of the main calendar chosen by the last rendering.
extern PStr<25> mainCalendarTitle;

// Puts every table back to its start-of-run state: all zero, nothing loaded, the real clock, no
// display. For tests, which run many start-ups in one process.
void ResetEngineState();

} // namespace kelmorra
