// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/refresh.h"

#include "engine/display.h"
#include "engine/files.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/settings.h"
#include "engine/summary.h"
#include "engine/today.h"

namespace kelmorra {

PStr<25> mainCalendarTitle;

void LoadSettings()
{
    ReadSettingsFile();
    RemoveSaveLeftovers(SystemPath::FromCp1250(Settings.PeopleFile.view()));

    if (MainDisplay* display = AttachedMainDisplay()) {
        display->SetAlphaBlendValue(Settings.AlphaValue);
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
    ReadToday();
    if (MainDisplay* display = AttachedMainDisplay()) {
        display->ShowDate(DateCaption(TodayInfo));
        display->ShowTime(CurrentLongTime());
    }
    LoadNameDayDb("ndata.dat");
    if (Settings.GreatDaySet == 0)
        LoadGreatDays("wdata.dat", TodayInfo.dayOfYear);
    else if (Settings.GreatDaySet == 1)
        LoadGreatDays("sdata.dat", TodayInfo.dayOfYear);
    MainSummary();
}

SummaryInputs CurrentSummaryInputs() { return {Settings, NameDayDb, TodayInfo, PeopleDb, LastGreatDay, NextGreatDay}; }

SummaryView BuildMainSummary()
{
    SummaryView view = BuildMainSummary(CurrentSummaryInputs());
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

} // namespace kelmorra
