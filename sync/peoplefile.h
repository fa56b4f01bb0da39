// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way kelmorra-sync changes a people file: under the folder's lock, or through the running
// program that holds it.
#include "engine/files.h"
#include "engine/people.h"
#include "interchange/records.h"
#include "tools/common.h"

#include <memory>
#include <optional>
#include <vector>

namespace kelmorra::sync {

// Holds the lock of the people file's folder (.kelmorra.lock, the data tool's FolderWriteLock)
// while it lives: for the read, the change and the save. When Kelmorra runs with the folder, the
// changes go to it instead (runningProgram()). A lock that cannot be had raises a SyncError that
// names the folder, and nothing is read or written.
class PeopleFileWriter {
public:
    explicit PeopleFileWriter(const SystemPath& file);
    PeopleFileWriter(const PeopleFileWriter&) = delete;
    PeopleFileWriter& operator=(const PeopleFileWriter&) = delete;

    // Whether Kelmorra runs with the folder and takes the changes.
    bool runningProgram() const { return !m_lock->runningProgram().empty(); }

    // The people file as it is now, or a new database with the bundled file's groups when there is
    // no file (`exists` says which).
    std::unique_ptr<PeopleDatabase> read(bool& exists) const;
    // Writes `db` as every save of a people file does (safely, the old file kept as NAME.bak, a
    // new one its owner's alone).
    void save(const PeopleDatabase& db) const;

    // Hands the changes to the running program, which applies them to its own database and saves
    // it when nothing of the user's stands in the way. The results, one a change; `saved` is
    // false when the program kept them unsaved. A program that does not take them (busy, silent,
    // another people file) raises a SyncError: then it changed nothing.
    std::vector<interchange::ChangeResult> handOver(const std::vector<interchange::RecordChange>& changes,
                                                    bool& saved) const;

private:
    SystemPath m_file;
    std::unique_ptr<tool::FolderWriteLock> m_lock;
};

} // namespace kelmorra::sync
