// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One writer for a data folder. Whoever writes a people or settings file of a folder (the running
// program, the data tool for the length of one command) holds the folder's lock: a `flock` on the
// file `.kelmorra.lock` there. The system lets go of the lock when its holder ends in any way, so
// a lock is never stale. The file holds the holder's process number, name and host, one a line.
#include "engine/descriptor.h"
#include "engine/files.h"

#include <string>

namespace kelmorra {

inline constexpr const char* kLockFileName = ".kelmorra.lock";
// The names a holder writes into the lock file.
inline constexpr const char* kProgramLockName = "Kelmorra";
inline constexpr const char* kDataToolLockName = "kelmorra-data";

// What a file is: its device and inode when it exists, else the path it would have, its folder
// made canonical. Two names of one file (a link, a hard link, "./x") are the same file.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string path;
    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.exists == b.exists && (a.exists ? a.device == b.device && a.inode == b.inode : a.path == b.path);
    }
};
// The identity of the file a save of `path` would replace (its symbolic links followed).
FileIdentity IdentifyFile(const SystemPath& path);

// The canonical path of a folder (links followed, no "." or ".."); empty when it does not exist.
std::string CanonicalFolder(const std::string& folder);
// The canonical folder where the file at `path` really is: the folder of the file a save of it
// replaces. Empty when that folder does not exist.
std::string RealFolderOf(const SystemPath& path);

class FolderLock {
public:
    enum class State {
        Free,       // not taken (yet)
        Held,       // this object holds the lock
        Busy,       // another holder has it
        Unusable,   // `.kelmorra.lock` is a symbolic link or cannot be opened: no lock can be taken
        NoLockFile, // there is no lock file and none can be made (a missing or read-only folder)
    };

    // The lock of the canonical folder `folder`, taken in the name `holder`.
    FolderLock(std::string folder, std::string holder);
    // Lets go of the lock; the lock file goes with it when this object wrote it.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // One attempt, without waiting. The holder's text is written only into a regular file of the
    // user's with a single name; any other lock file is locked as it is and left unwritten.
    State tryLock();
    // Attempts until the lock is no longer busy, or `ms` milliseconds have passed.
    State lockWithin(int ms);

    State state() const noexcept { return m_state; }
    // The lock is held and the holder's text is in the lock file.
    bool written() const noexcept { return m_written; }
    const std::string& folder() const noexcept { return m_folder; }
    std::string lockFile() const;

private:
    std::string m_folder;
    std::string m_holder;
    State m_state = State::Free;
    FileDescriptor m_fd;
    bool m_written = false;
};

// The name the holder of the folder's lock wrote into the lock file ("Kelmorra", "kelmorra-data");
// empty when the file holds none or is no regular file.
std::string LockHolderName(const std::string& folder);

} // namespace kelmorra
