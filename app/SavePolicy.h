// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one policy for saving the people file. Every save of it comes here: "Zatvor" in the
// records list and the settings window's "Ok" with a new name (through the kit's PeopleSave, which
// the application points here), the exit question's "Áno", the desktop session's end, the end
// signals and the hand-over of the data tool's changes.
//
// A name of one of the program's own files is refused, whatever the path. Over the people file, a
// save asks first when the file could not be read whole at start-up, and when it changed outside
// the program since the program last loaded or saved it; "Nie" writes nothing. A save that may not
// ask never writes over such a file: the database goes to NAME.unsaved beside it instead.
#include <functional>
#include <string_view>

// Whether a save over the people file in the settings would need the user: the failed-load mark is
// set, the file changed outside the program, or its name is one of the program's own files.
bool PeopleSaveWouldAsk();

// Whether the people database may be saved over its file without any question: there are no
// unsaved people changes and PeopleSaveWouldAsk() is false.
bool CanSavePeopleWithoutAsking();

// The windows' save under `cp1250Name` (the people file in the settings by default): refuses a
// program file's name with its message, asks the questions above, then runs `beforeSave` and saves.
// Returns false when nothing was saved because of a refusal or a "Nie". An error of the save passes
// to the caller.
bool SavePeopleAsking(std::string_view cp1250Name, const std::function<void()>& beforeSave = {});
bool SavePeopleAsking();

// A save without any question, for the hand-over of the data tool's changes: over the people file
// when no question would be needed for it. Returns false, writing nothing, when one would (the
// changes then stay unsaved in memory). An error of the save passes to the caller.
bool SavePeopleWithoutAsking();

// The save of an end that may not ask (an end signal, a desktop session's end without the user):
// unsaved changes are saved over the people file when no question would be needed, else (and when
// that save fails) they go to NAME.unsaved, whose path is printed on stderr. Raises nothing; a
// failure is printed on stderr.
void SavePeopleAtEndWithoutAsking();

// The desktop session's end. With `mayAsk` the windows' questions come first; what is not saved over
// the file then (a "Nie", a refusal, a failed save) goes to NAME.unsaved, since the program ends.
void SavePeopleAtSessionEnd(bool mayAsk);

// What start-up has to say about the people file: a name of one of the program's files that was not
// loaded, and the NAME.unsaved an earlier run left (said by one start only).
void ReportPeopleFileAtStartUp();

// Points the windows' save (widgets/PeopleSave) at SavePeopleAsking. The application calls it once.
void InstallSavePolicy();
