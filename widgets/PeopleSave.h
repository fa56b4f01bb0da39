#pragma once
// The one way the windows write the people file ("Zatvor" in the records list, a new file name in
// the settings, the end of the program and of the desktop session).
#include <functional>

// Writes PeopleDb to the people file. When the file could not be read whole at start-up, the user
// is asked first whether what was read may replace it (or, without `mayAsk`, the answer is no).
// `beforeSave` runs once the save is agreed, right before it. Returns false when nothing was
// saved because the user said no. An error of the save passes to the caller.
bool SavePeopleFromWindows(const std::function<void()>& beforeSave = {}, bool mayAsk = true);
