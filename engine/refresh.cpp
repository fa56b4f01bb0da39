// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/refresh.h"

#include "engine/display.h"
#include "engine/exchange.h"
#include "engine/files.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/summary.h"
#include "engine/today.h"

namespace kelmorra {

// Binds the engine's shared state (settings, today's date, name days, great days, people) to
// functions that take their data as arguments, and passes results to the main display when one is
// attached. LoadSettings has to run before RefreshToday, which picks the great-days file by a
// setting. RefreshToday then reads the date and the data files and ends in MainSummary, which
// builds the view from that state. The people functions further down all work on PeopleDb, most of
// them together with PeopleFileStatus.
void LoadSettings()
{
    const SystemPath settingsFile = SystemPath::FromCp1250(kSettingsFileName);
    // Killed saves of an earlier run may have left temporary files; this is the first file work
    // of a start.
    RemoveSaveLeftovers(settingsFile);
    ReadSettings(settingsFile, Settings);
    // Has to wait for ReadSettings, which supplies the people file's name.
    RemoveSaveLeftovers(SystemPath::FromCp1250(Settings.PeopleFile.view()));

    if (MainDisplay* display = AttachedMainDisplay()) {
        display->SetAlphaBlendValue(Settings.AlphaValue);
        // A value other than 0 or 1 leaves the display's blending as it is.
        if (Settings.AlphaOn == 1)
            display->SetAlphaBlend(true);
        else if (Settings.AlphaOn == 0)
            display->SetAlphaBlend(false);
    }

    LoadPeopleFile(Settings.PeopleFile.view());
    NameUnassignedGroup(PeopleDb);
    // Group 0's start-up name is part of loading, not a change of the user's.
    MarkPeopleUnchanged();
}

void RefreshToday()
{
    // Comes first because the caption and the great-days search below both use TodayInfo.
    ReadToday();
    if (MainDisplay* display = AttachedMainDisplay()) {
        display->ShowDate(DateCaption(TodayInfo));
        display->ShowTime(CurrentLongTime());
    }
    LoadNameDayDb("ndata.dat");
    // With no set chosen, LastGreatDay and NextGreatDay keep their earlier values.
    if (const std::string_view greatDays = ChosenGreatDaysFile(); !greatDays.empty())
        LoadGreatDays(greatDays, TodayInfo.dayOfYear);
    MainSummary();
}

void ReadToday() { TodayInfo = MakeToday(CurrentDate()); }

bool TodayChanged() { return IsAnotherDay(TodayInfo, CurrentDate()); }

std::string_view ChosenGreatDaysFile()
{
    switch (Settings.GreatDaySet) {
    case 0: return "wdata.dat";
    case 1: return "sdata.dat";
    default: return {};
    }
}

SummaryInputs CurrentSummaryInputs() { return {Settings, NameDayDb, TodayInfo, PeopleDb, LastGreatDay, NextGreatDay}; }

SummaryView BuildMainSummary()
{
    SummaryView view = BuildMainSummary(CurrentSummaryInputs());
    // Set on every build, so the title is kept up to date even with no display attached.
    mainCalendarTitle.assign(view.calendarTitle);
    return view;
}

int MainCalendarIndex() { return MainCalendarIndex(NameDayDb, Settings.MainCalendar); }

void MainSummary()
{
    SummaryView view = BuildMainSummary();
    if (MainDisplay* display = AttachedMainDisplay())
        display->ShowSummary(view);
}

void SaveSettings() { WriteSettings(SystemPath::FromCp1250(kSettingsFileName), Settings); }

// The assignment happens only after a complete read, so an error leaves the previous database in
// place.
void LoadNameDayDb(std::string_view cp1250Name) { NameDayDb = ReadNameDayDatabase(SystemPath::FromCp1250(cp1250Name)); }

std::vector<int> OfferedCalendars() { return NameDayDb.OfferedCalendars(); }
std::string_view CalendarTitle(int i) noexcept { return NameDayDb.CalendarTitle(i); }
std::string_view DayNames(int c, int j) noexcept { return NameDayDb.DayNames(c, j); }

void LoadGreatDays(std::string_view cp1250Name, int dayOfYear)
{
    // Both days are replaced only once the search has returned; if it throws, the old pair stays.
    const GreatDaySearch found = ReadGreatDays(SystemPath::FromCp1250(cp1250Name), dayOfYear);
    LastGreatDay = found.last;
    NextGreatDay = found.next;
}

// On an error PeopleDb may hold a partly read file, which already counts as unchanged.
void LoadPeopleFile(std::string_view cp1250Name) { ReadPeopleFile(cp1250Name, PeopleDb, PeopleFileStatus); }

void SavePeopleFile(std::string_view cp1250Name) { WritePeopleFile(cp1250Name, PeopleDb, PeopleFileStatus); }

void SaveUnsavedPeople(std::string_view cp1250Name) { WriteUnsavedPeople(cp1250Name, PeopleDb); }

bool PeopleChanged() { return PeopleChanged(PeopleDb, PeopleFileStatus); }

void MarkPeopleUnchanged() { MarkPeopleUnchanged(PeopleDb, PeopleFileStatus); }

// False after a missing file too, since ReadPeopleFile records no failure for one.
bool PeopleLoadFailed() { return !PeopleFileStatus.failedLoad.empty(); }

const std::string& FailedPeopleFile() { return PeopleFileStatus.failedLoad; }

bool PeopleFileChangedOutside(std::string_view cp1250Name)
{
    return PeopleFileChangedOutside(cp1250Name, PeopleFileStatus);
}

const std::string& RefusedPeopleFile() { return PeopleFileStatus.refused; }

const std::string& UnsavedPeopleOfLastRun() { return PeopleFileStatus.unsavedOfLastRun; }

void ExportPeople(const SystemPath& path) { ExportPeople(path, PeopleDb); }

void ImportPeople(const SystemPath& path) { ImportPeople(path, PeopleDb); }

} // namespace kelmorra
