// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program per data folder. The program that starts first in a folder holds the folder's lock
// and answers on the folder's socket (engine/handover.h); a later start in the same folder asks it
// to come to the front and ends. While it runs, the program also holds the lock of the folder
// where its people file really is, when a link puts that file in another folder, and answers on
// that folder's socket too: the data tool then finds it there.
#include "engine/files.h"
#include "engine/folderlock.h"
#include "engine/handover.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelmorra {

// The longest a start, or a save of the people file into another folder, waits for a lock that
// the data tool holds.
inline constexpr int kToolLockWaitMs = 5000;
// The longest a second start waits for the running program's answer, from its first connection.
inline constexpr int kAnswerWaitMs = 3000;

// A save of the people file into a folder where another Kelmorra runs. The text is Windows-1250.
class FolderInUseError : public std::runtime_error {
public:
    explicit FolderInUseError(const std::string& folder);
};

class ProgramClaim {
public:
    enum class Outcome {
        Claimed,    // this program is the one in the folder, for as long as the object lives
        HandedOver, // the program already running there brought its window to the front
        Silent,     // the folder is locked by a program that does not answer
        ToolBusy,   // the data tool held the folder's lock for longer than a start waits
    };

    // For the data folder `folder`. Plain system calls: nothing of the windows is needed.
    explicit ProgramClaim(const std::string& folder);
    ~ProgramClaim();
    ProgramClaim(const ProgramClaim&) = delete;
    ProgramClaim& operator=(const ProgramClaim&) = delete;

    // Asks a running program first, then takes the lock and listens; retries while the lock is
    // held by someone who does not answer, for kToolLockWaitMs. Touches no file but the lock file
    // and the socket, and those only when this program becomes the one.
    Outcome claim();
    // The canonical data folder.
    const std::string& folder() const noexcept { return m_folder; }

    // Holds also the lock of the folder where the people file `path` really is, when that is not
    // the data folder, in place of an earlier people file's folder. False when another program
    // holds it (the data tool only after kToolLockWaitMs).
    bool holdPeopleFolder(const SystemPath& path);

    // The listening sockets, for the window side to watch: `watch` is called now for each one,
    // then with true for a new one and with false for one about to be closed.
    void watchSockets(std::function<void(int fd, bool added)> watch);

    // The claim the program's loads and saves of the people file consult; none before one claimed.
    static ProgramClaim* Current() noexcept;

private:
    struct Folder;
    void stop(std::unique_ptr<Folder>& folder);

    std::string m_folder;
    std::unique_ptr<Folder> m_data;
    std::unique_ptr<Folder> m_people;
    std::function<void(int, bool)> m_watch;
};

// Called by every load and save of the people file: with a current claim, holds the lock of the
// file's folder (ProgramClaim::holdPeopleFolder). A save raises FolderInUseError when another
// program holds it; a load goes on without it.
void HoldPeopleFileFolder(const SystemPath& path, bool forSave);

} // namespace kelmorra
