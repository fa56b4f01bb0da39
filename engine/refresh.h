// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps of a start and of a new day. Each one reads the program's files through the modules
// that own them, fills the engine's tables and shows the result on the attached main display.
// These drivers, and the window handlers, are the only code that reads or writes the engine's
// tables; every other function takes what it works on as parameters.
#include "engine/summary.h"
#include "engine/text.h"

namespace kelmorra {

// Title of the main calendar chosen by the last rendering.
extern PStr<25> mainCalendarTitle;

// Reads `nastav.dat` into Settings, applies the main window's transparency, loads the people file
// it names and names group 0. A shorter file fills the front of the record and raises
// "Read beyond end of file"; a longer one is read up to its 176th byte.
void LoadSettings();

// Reads today's date into TodayInfo, shows the date and time, loads the name-day database and the
// great days of the chosen tradition and renders the summary. An error stops it at that step.
void RefreshToday();

// Builds the summary and shows it on the attached display.
void MainSummary();

// The summary's inputs as the engine's tables hold them now.
SummaryInputs CurrentSummaryInputs();

// The summary of the tables as they are now; sets mainCalendarTitle.
SummaryView BuildMainSummary();

// The calendar that the loaded settings pick as the main one in the loaded database.
int MainCalendarIndex();

} // namespace kelmorra
