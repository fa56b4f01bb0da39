// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/folderlock.h"

#include "engine/descriptor.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmorra {
namespace {

// A lock file the holder may write into: nothing is ever written through another name of it, or
// into a file of another user's.
bool Writable(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1; }

int OpenForLock(const std::string& file)
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(file.c_str(), flags | O_CREAT, 0644);
    // An existing lock file in a folder where none could be made.
    if (fd < 0 && (errno == EROFS || errno == EACCES))
        return ::open(file.c_str(), flags);
    return fd;
}

std::string HolderText(const std::string& holder)
{
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return std::to_string(::getpid()) + '\n' + holder + '\n' + host + '\n';
}

} // namespace

FileIdentity IdentifyFile(const SystemPath& path)
{
    FileIdentity identity;
    std::string target;
    try {
        target = SaveTarget(path.str());
    } catch (const std::exception&) {
        target = path.str();
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        identity.exists = true;
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
        return identity;
    }
    const std::string folder = CanonicalFolder(FolderOf(target));
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    identity.path = folder.empty() ? target : (folder == "/" ? "" : folder) + '/' + name;
    return identity;
}

std::string CanonicalFolder(const std::string& folder)
{
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string canonical(resolved);
    std::free(resolved);
    struct stat st {};
    if (::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return canonical;
}

std::string RealFolderOf(const SystemPath& path)
{
    try {
        return CanonicalFolder(FolderOf(SaveTarget(path.str())));
    } catch (const std::exception&) {
        return {};
    }
}

FolderLock::FolderLock(std::string folder, std::string holder)
    : m_folder(std::move(folder)), m_holder(std::move(holder))
{
}

FolderLock::~FolderLock()
{
    if (m_fd.get() < 0)
        return;
    // Removed while still locked: a holder waiting on this file finds it gone and locks the next
    // one instead. Only a file this object wrote, and only while the name is still that file.
    struct stat held {};
    struct stat named {};
    const std::string file = lockFile();
    if (m_written && ::fstat(m_fd.get(), &held) == 0 && ::lstat(file.c_str(), &named) == 0 && SameFile(held, named))
        ::unlink(file.c_str());
    // The descriptor, and with it the lock, goes after this, with the members.
}

namespace {

std::string LockFileOf(const std::string& folder) { return (folder == "/" ? "" : folder) + '/' + kLockFileName; }

} // namespace

std::string FolderLock::lockFile() const { return LockFileOf(m_folder); }

FolderLock::State FolderLock::tryLock()
{
    if (m_state == State::Held)
        return m_state;
    const std::string file = lockFile();
    for (int attempt = 0; attempt < 5; ++attempt) {
        FileDescriptor fd(OpenForLock(file));
        if (fd.get() < 0) {
            struct stat st {};
            return m_state = ::lstat(file.c_str(), &st) == 0 ? State::Unusable : State::NoLockFile;
        }
        int locked;
        do
            locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return m_state = errno == EWOULDBLOCK ? State::Busy : State::Unusable;
        // The holder before may have removed the file between its opening and its locking here:
        // then the lock is on a file nobody else looks at.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) != 0 || ::lstat(file.c_str(), &named) != 0 || !SameFile(opened, named))
            continue;
        m_written = false;
        if (Writable(opened)) {
            const FileDescriptor out(::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat writing {};
            if (out.get() >= 0 && ::fstat(out.get(), &writing) == 0 && SameFile(writing, opened) && Writable(writing)) {
                // Written over from the front and cut only when the old text was longer: cutting a
                // file that a killed holder wrote a moment ago makes the file system wait on it.
                // Nothing is synced to disk: the text lives only as long as the lock.
                const std::string text = HolderText(m_holder);
                const auto length = static_cast<off_t>(text.size());
                m_written = ::pwrite(out.get(), text.data(), text.size(), 0) == length;
                if (m_written && writing.st_size > length)
                    m_written = ::ftruncate(out.get(), length) == 0;
            }
        }
        m_fd = std::move(fd);
        return m_state = State::Held;
    }
    return m_state = State::Busy;
}

FolderLock::State FolderLock::lockWithin(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (tryLock() == State::Busy && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return m_state;
}

std::string LockHolderName(const std::string& folder)
{
    const std::string file = LockFileOf(folder);
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    char buffer[512];
    const ssize_t n = ::pread(fd.get(), buffer, sizeof buffer, 0);
    if (n <= 0)
        return {};
    const std::string text(buffer, static_cast<std::size_t>(n));
    const auto first = text.find('\n');
    const auto second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
    return second == std::string::npos ? std::string() : text.substr(first + 1, second - first - 1);
}

} // namespace kelmorra
