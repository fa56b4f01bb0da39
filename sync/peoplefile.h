#pragma once
// The one way kelmorra-sync writes a people file: never while Kelmorra runs with its folder.
#include "engine/files.h"
#include "engine/people.h"

namespace kelmorra::sync {

// Writes `db` to the people file as every save of one does (safely, the old file kept as NAME.bak,
// a new one its owner's alone). While
// the folder's lock (.kelmorra.lock) is held, by the program running there or by another writer,
// nothing is written and a SyncError names the folder; the lock is held for the time of the save.
void SavePeopleFile(const SystemPath& file, const PeopleDatabase& db);

// Whether the folder of `file` is locked by a running program now.
bool FolderLocked(const SystemPath& file);

} // namespace kelmorra::sync
