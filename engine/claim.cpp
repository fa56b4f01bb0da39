// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/claim.h"

#include "engine/text.h"

#include <chrono>
#include <thread>

namespace kelmorra {
namespace {

// Set when claim() succeeds and cleared by that same object's destructor. It does not own the
// claim; it lets HoldPeopleFileFolder reach it without being handed it.
ProgramClaim* g_current = nullptr;

constexpr auto kLockPause = std::chrono::milliseconds(50);

} // namespace

// `folder` is taken as UTF-8, since it is joined to UTF-8 text before the whole message is
// converted.
FolderInUseError::FolderInUseError(const std::string& folder)
    : std::runtime_error(
          Cp1250FromUtf8("V priečinku „" + folder + "“ beží iná Kelmorra. Súbor osôb sa tam neuloží, kým tá beží."))
{
}

struct ProgramClaim::Folder {
    explicit Folder(const std::string& path) : lock(path, kProgramLockName) {}
    FolderLock lock;
    ListeningSocket socket;
};

ProgramClaim::ProgramClaim(const std::string& folder)
{
    // When no canonical form is found, the given spelling stays, so the lock and the socket still
    // have a folder to be named from.
    m_folder = CanonicalFolder(folder);
    if (m_folder.empty())
        m_folder = folder;
    m_data = std::make_unique<Folder>(m_folder);
}

ProgramClaim::~ProgramClaim()
{
    // An object whose claim() did not succeed must leave another object's entry alone.
    if (g_current == this)
        g_current = nullptr;
    stop(m_people);
    stop(m_data);
}

ProgramClaim* ProgramClaim::Current() noexcept { return g_current; }

void ProgramClaim::stop(std::unique_ptr<Folder>& folder)
{
    if (!folder)
        return;
    // The watcher hears of it while the descriptor is still open; once closed, the same number
    // could be given to another file.
    if (folder->socket.fd >= 0 && m_watch)
        m_watch(folder->socket.fd, false);
    // Listening ends before the Folder object, and its lock with it, is destroyed.
    StopListening(folder->socket);
    folder.reset();
}

ProgramClaim::Outcome ProgramClaim::claim()
{
    const std::string socket = SocketPathOf(m_folder);
    const std::string raise = FormatHandOverLine(HandOverLine{"raise", {}});
    // Set once for all rounds, while the answer deadline below starts anew in each. It is checked
    // only after a failed try, so the lock is tried at least once.
    const auto waitEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kToolLockWaitMs);
    for (;;) {
        if (!socket.empty()) {
            // The one deadline of the whole decision, from this connection on.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
            const HandOverCall call = CallRunningProgram(socket, raise, deadline);
            if (call.result == HandOverCall::Result::Answered) {
                const std::optional<HandOverLine> reply = ParseHandOverLine(call.reply);
                // Any reply other than "raised", an unreadable one included, counts as Silent.
                return reply && reply->kind == "raised" ? Outcome::HandedOver : Outcome::Silent;
            }
            if (call.result == HandOverCall::Result::Silent)
                return Outcome::Silent;
        }
        const FolderLock::State state = m_data->lock.tryLock();
        if (state != FolderLock::State::Busy) {
            // Without a lock (a read-only folder, a lock file that is a link) the socket alone
            // keeps a second program out.
            if (!socket.empty())
                m_data->socket = ListenAt(socket);
            g_current = this;
            return Outcome::Claimed;
        }
        // Held, and nobody answers: the data tool for the length of one command, a program a moment
        // from listening, or one that hangs.
        if (std::chrono::steady_clock::now() >= waitEnd)
            return LockHolderName(m_folder) == kDataToolLockName ? Outcome::ToolBusy : Outcome::Silent;
        // The next round asks the socket again before trying the lock, because the holder may have
        // begun to listen meanwhile.
        std::this_thread::sleep_for(kLockPause);
    }
}

// The new folder's lock is taken before the old one is given up, so a false result leaves m_people
// as it was. True does not prove a lock: where none can be had, the old folder is released and
// m_people stays empty.
bool ProgramClaim::holdPeopleFolder(const SystemPath& path)
{
    const std::string folder = RealFolderOf(path);
    if (folder.empty() || folder == m_folder) {
        stop(m_people);
        return true;
    }
    // Repeated loads and saves in one folder end here and keep the lock they have.
    if (m_people && m_people->lock.folder() == folder)
        return true;
    auto next = std::make_unique<Folder>(folder);
    // A program holds its lock for as long as it runs; the data tool for a moment.
    const FolderLock::State state =
        LockHolderName(folder) == kProgramLockName ? next->lock.tryLock() : next->lock.lockWithin(kToolLockWaitMs);
    if (state == FolderLock::State::Busy)
        return false;
    stop(m_people);
    if (state == FolderLock::State::Held) {
        if (const std::string socket = SocketPathOf(folder); !socket.empty())
            next->socket = ListenAt(socket);
        m_people = std::move(next);
        if (m_people->socket.fd >= 0 && m_watch)
            m_watch(m_people->socket.fd, true);
    }
    return true;
}

// Call this after claim(), which does not announce the socket it opens. An empty function ends the
// notices without a closing call for sockets already reported.
void ProgramClaim::watchSockets(std::function<void(int fd, bool added)> watch)
{
    m_watch = std::move(watch);
    if (!m_watch)
        return;
    for (const auto* folder : {m_data.get(), m_people.get()})
        if (folder && folder->socket.fd >= 0)
            m_watch(folder->socket.fd, true);
}

void HoldPeopleFileFolder(const SystemPath& path, bool forSave)
{
    ProgramClaim* claim = ProgramClaim::Current();
    if (claim && !claim->holdPeopleFolder(path) && forSave)
        throw FolderInUseError(RealFolderOf(path));
}

} // namespace kelmorra
