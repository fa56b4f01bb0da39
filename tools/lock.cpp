// SPDX-License-Identifier: GPL-3.0-or-later
// The folder lock of the commands that write people and settings files.
#include "tools/common.h"

#include "engine/handover.h"

#include <chrono>
#include <thread>

namespace kelmorra::tool {

// Returns the error instead of throwing it, so that callers write the throw themselves and the end
// of the path shows in their code.
ToolError RunningThere(const std::string& folder)
{
    return ToolError(folder + ": Kelmorra is running in this folder; close it first (nothing was written)");
}

// Ends with the lock held, with no lock where none is needed, or with m_socket set and the lock
// given up; otherwise it throws. Only the Busy state goes round the loop again.
FolderWriteLock::FolderWriteLock(const SystemPath& file, HandOver handOver) : m_folder(RealFolderOf(file))
{
    if (m_folder.empty())
        return;
    m_lock = std::make_unique<FolderLock>(m_folder, kDataToolLockName);
    // The time is checked after an attempt, so at least one is made. A steady clock keeps a change
    // of the system time from altering the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    for (;;) {
        switch (m_lock->tryLock()) {
        case FolderLock::State::Held:
            // Holding the lock is not enough: when written() is false the file counts as unusable.
            if (m_lock->written())
                return;
            [[fallthrough]];
        case FolderLock::State::Unusable:
            throw ToolError(m_lock->lockFile() +
                            ": not a lock file of this user's (a link, another user's file or not a regular file); "
                            "nothing was written");
        case FolderLock::State::Free:
        case FolderLock::State::NoLockFile: return;
        case FolderLock::State::Busy: break;
        }
        const std::string socket = SocketPathOf(m_folder);
        // Asked again in every round, so a program that starts to listen during the wait is found
        // too.
        if (!socket.empty() && ProgramListensAt(socket)) {
            if (handOver == HandOver::Refuse)
                throw RunningThere(m_folder);
            m_socket = socket;
            // The program does the write, so this object keeps only the folder and the socket.
            m_lock.reset();
            return;
        }
        // A program with no socket (its socket folder could not be used) is still the folder's.
        const std::string holder = LockHolderName(m_folder);
        // Refused at once even with HandOver::Allow, since without a socket there is nowhere to
        // send the work.
        if (holder == kProgramLockName)
            throw RunningThere(m_folder);
        if (std::chrono::steady_clock::now() >= end)
            throw ToolError(m_folder + ": locked by " + (holder.empty() ? std::string("another program") : holder) +
                            " for more than 5 s; nothing was written, try again");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

FolderWriteLock::~FolderWriteLock() = default;

HandOverLine HandChangeOver(const FolderWriteLock& lock, HandOverLine request, const std::string& nothingDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChangeReplyWaitMs);
    // A moment and not a duration, so time lost in sending counts against it. The margin puts it
    // before the deadline above: a wait of 9000 and a margin of 1000 would give 8000 ms from now,
    // leaving the last second for the "busy" reply to arrive.
    request.add("busy-at", std::to_string(SteadyMilliseconds() + kChangeReplyWaitMs - kBusyReplyMarginMs));
    const HandOverCall call = CallRunningProgram(lock.runningProgram(), FormatHandOverLine(request), deadline);
    // An answer that cannot be parsed is treated like none at all.
    const std::optional<HandOverLine> reply =
        call.result == HandOverCall::Result::Answered ? ParseHandOverLine(call.reply) : std::nullopt;
    const std::string there = lock.folder() + ": the Kelmorra running in this folder ";
    if (!reply)
        throw ToolError(there + "did not answer in time; " + nothingDone + ", try again");
    if (reply->kind == "busy")
        throw ToolError(there + "is busy (a question, a file dialog or a save is open); " + nothingDone +
                        ", try again");
    if (reply->kind == "failed" || reply->kind == "refused")
        throw ToolError(reply->value("message").value_or(there + "did not take the change; " + nothingDone));
    // Any other kind is returned unjudged; the caller must check for the one it expects, as
    // HandOverAddition does for "done".
    return *reply;
}

} // namespace kelmorra::tool
