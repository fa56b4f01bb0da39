#pragma once
// The one way kelmorra-sync changes a people file: under the folder's lock, never while Kelmorra
// runs with its folder.
#include "engine/files.h"
#include "engine/people.h"

#include <memory>

namespace kelmorra::sync {

// Holds the lock of the people file's folder (.kelmorra.lock, as the program takes it) while it
// lives: for the read, the change and the save. While another holds it, the constructor raises a
// SyncError that names the folder, and nothing is read or written.
class PeopleFileWriter {
public:
    explicit PeopleFileWriter(const SystemPath& file);
    ~PeopleFileWriter();
    PeopleFileWriter(const PeopleFileWriter&) = delete;
    PeopleFileWriter& operator=(const PeopleFileWriter&) = delete;

    // The people file as it is now, or a new database with the bundled file's groups when there is
    // no file (`exists` says which).
    std::unique_ptr<PeopleDatabase> read(bool& exists) const;
    // Writes `db` as every save of a people file does (safely, the old file kept as NAME.bak, a
    // new one its owner's alone).
    void save(const PeopleDatabase& db) const;

private:
    SystemPath m_file;
    std::string m_lockFile;
    int m_fd = -1;
    bool m_made = false;
};

} // namespace kelmorra::sync
