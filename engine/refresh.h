// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drivers: the steps of a start and of a new day, and the loads and saves of the program's own
// files. Each one reads or writes the program's tables (engine/state) through the leaves of the
// modules that own the formats, and shows the result on the attached main display. These drivers,
// and the window handlers, are the only code that reads or writes the tables; every other function
// takes what it works on as parameters.
#include "engine/summary.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelmorra {

class SystemPath;

// The start and the new day.

// Reads `nastav.dat` into Settings, applies the main window's transparency, loads the people file
// it names and names group 0. A shorter file fills the front of the record and raises
// "Read beyond end of file"; a longer one is read up to its 176th byte. Before it reads the file it
// removes what killed saves of it left behind: it is the first file work of a start.
void LoadSettings();

// Reads today's date into TodayInfo, shows the date and time, loads the name-day database and the
// great days of the chosen tradition and renders the summary. An error stops it at that step.
void RefreshToday();

// Reads today's date (CurrentDate) into TodayInfo.
void ReadToday();

// Whether today's date is no longer the one the last ReadToday read (midnight has passed). False
// before the first ReadToday.
bool TodayChanged();

// The great-days file that the settings' tradition names ("wdata.dat", "sdata.dat"); empty for none.
std::string_view ChosenGreatDaysFile();

// The summary.

// Builds the summary and shows it on the attached display.
void MainSummary();

// The summary's inputs as the engine's tables hold them now.
SummaryInputs CurrentSummaryInputs();

// The summary of the tables as they are now; sets mainCalendarTitle.
SummaryView BuildMainSummary();

// The calendar that the loaded settings pick as the main one in the loaded database.
int MainCalendarIndex();

// The settings.

// Writes Settings to `nastav.dat`, replacing the file safely.
void SaveSettings();

// The name-day database.

// Reads the database file named `cp1250Name` (Windows-1250) into NameDayDb. A failed load leaves
// NameDayDb as it was.
void LoadNameDayDb(std::string_view cp1250Name);

// The questions of NameDayDatabase, of the loaded database.
std::vector<int> OfferedCalendars();
std::string_view CalendarTitle(int i) noexcept;
std::string_view DayNames(int c, int j) noexcept;

// The great days.

// Reads the file named `cp1250Name` (Windows-1250) and searches it for the festivals around day
// number `dayOfYear`; replaces LastGreatDay and NextGreatDay together, only when the whole file
// was read.
void LoadGreatDays(std::string_view cp1250Name, int dayOfYear);

// The people file, on PeopleDb and PeopleFileStatus (see ReadPeopleFile and the other leaves in
// engine/people).

// Reads the people file named `cp1250Name` (Windows-1250, as the settings store it) into PeopleDb.
void LoadPeopleFile(std::string_view cp1250Name);
// Writes PeopleDb to the people file named `cp1250Name`, replacing it safely.
void SavePeopleFile(std::string_view cp1250Name);
// Writes PeopleDb to NAME.unsaved beside the people file `cp1250Name`. PeopleDb stays unsaved.
void SaveUnsavedPeople(std::string_view cp1250Name);

// Whether PeopleDb differs from the database as the people file was last loaded or saved.
bool PeopleChanged();
// Takes PeopleDb as it is now for the content of the people file; a load does so after its last
// step.
void MarkPeopleUnchanged();
// Whether the last load of the people file could not read it whole (a short file, no permission to
// read it, an I/O error; a missing file is no failure). A successful load or save clears it.
bool PeopleLoadFailed();
// The name of that file (Windows-1250); empty when the last load did not fail.
const std::string& FailedPeopleFile();
// Whether a save under `cp1250Name` would write over the people file as it was last loaded or
// saved, and that file has changed since.
bool PeopleFileChangedOutside(std::string_view cp1250Name);
// The name of the people file whose name start-up refused as one of the program's own files; empty
// when it refused none.
const std::string& RefusedPeopleFile();
// The NAME.unsaved that an earlier run wrote and no start has announced yet, as LoadPeopleFile
// found it (empty when there is none).
const std::string& UnsavedPeopleOfLastRun();

// The records list's export and import, of PeopleDb.
void ExportPeople(const SystemPath& path);
void ImportPeople(const SystemPath& path);

} // namespace kelmorra
