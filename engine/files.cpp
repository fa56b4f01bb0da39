// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files.h"

#include "engine/descriptor.h"
#include "engine/errors.h"
#include "engine/text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelmorra {
namespace {

// The file-creation mask the process started with. It is read once, before main() runs and while
// the process has one thread: umask() reads the mask only by setting it, and a file that another
// thread created while it was 0 would be open to everyone.
const mode_t kCreationMask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

void CheckName(const std::string& path)
{
    if (path.empty())
        throw InOutError(InOutError::InvalidFilename);
    if (path.find('\0') != std::string::npos)
        throw InOutError(InOutError::InvalidFilename);
}

} // namespace

// The file a save replaces: a symbolic link is followed so that the link stays a link.
std::string SaveTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0 && errno != EINVAL && errno != ENOENT)
            throw InOutError::FromErrno(errno);
        // Not a link, or nothing there yet.
        if (n <= 0)
            return target;
        std::string link(buf, static_cast<std::size_t>(n));
        if (link.front() != '/') {
            const auto slash = target.rfind('/');
            if (slash != std::string::npos)
                link = target.substr(0, slash + 1) + link;
        }
        target = link;
    }
    throw InOutError(InOutError::InvalidFilename);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a regular file for reading. The file is looked at before it is opened, and opened without
// waiting, so that a pipe or a device never blocks the program or feeds it without end.
FileDescriptor OpenRegularFile(const std::string& path, struct stat& st)
{
    CheckName(path);
    if (::stat(path.c_str(), &st) != 0)
        throw InOutError::FromErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw InOutError(InOutError::AccessDenied);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw InOutError::FromErrno(errno);
    // The name may have been given to another file in between.
    if (::fstat(fd.get(), &st) != 0)
        throw InOutError::FromErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw InOutError(InOutError::AccessDenied);
    return fd;
}

// Up to `size` bytes from the file's current position into `to`: fewer only at the file's end.
std::size_t ReadFully(int fd, char* to, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::FromErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// At most `limit` bytes from the file's current position.
std::string ReadUpTo(int fd, std::size_t limit, off_t sizeHint)
{
    std::string content;
    content.reserve(std::min(limit, static_cast<std::size_t>(std::max<off_t>(sizeHint, 0))));
    char buf[65536];
    while (content.size() < limit) {
        const std::size_t wanted = std::min(sizeof buf, limit - content.size());
        const std::size_t n = ReadFully(fd, buf, wanted);
        content.append(buf, n);
        if (n < wanted)
            break;
    }
    return content;
}

// A regular file opened for reading, refused with kFileTooLarge when the system reports it larger
// than `maxSize`.
FileDescriptor OpenWithin(const SystemPath& path, std::size_t maxSize, struct stat& st)
{
    FileDescriptor fd = OpenRegularFile(path.str(), st);
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxSize)
        throw InOutError(kFileTooLarge);
    return fd;
}

// Finds a free name `base` + ".tmp-N" for `create`, which makes the file under `name` and returns
// false with errno set when it cannot.
template <class Create>
std::string FreeTempName(const std::string& base, Create create)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + std::string(kTempMark) + std::to_string(random() % 1000000000ULL);
        if (create(name))
            return name;
        if (errno != EEXIST)
            throw InOutError::FromErrno(errno);
    }
    throw InOutError(InOutError::AccessDenied);
}

// The new content of a file on its way to the file's name. The bytes go first into a file without
// a name, where the system offers one: a save that is killed half-way then leaves nothing behind.
// The file gets its temporary name only once it is complete, right before it replaces the target.
// A temporary file that did not replace its target is removed.
class TempFile {
public:
    explicit TempFile(const std::string& target) : m_target(target)
    {
        if (::access(kProcFd, X_OK) == 0)
            m_fd = FileDescriptor(::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        m_anonymous = m_fd.get() >= 0;
        if (!m_anonymous)
            m_name = FreeTempName(target, [this](const std::string& name) {
                m_fd = FileDescriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
                return m_fd.get() >= 0;
            });
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }

    void write(std::string_view bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw InOutError::FromErrno(errno);
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // Copies what is left to read from `source`.
    void copyFrom(int source)
    {
        char buf[65536];
        for (std::size_t n; (n = ReadFully(source, buf, sizeof buf)) > 0;)
            write(std::string_view(buf, n));
    }

    // Gives the file its permission bits and puts it on the disk.
    void sync(mode_t mode)
    {
        if (::fchmod(m_fd.get(), mode) != 0)
            throw InOutError::FromErrno(errno);
        if (::fsync(m_fd.get()) != 0)
            throw InOutError::FromErrno(errno);
    }

    // Gives the complete file its temporary name and closes it, right before it replaces the
    // target.
    void close()
    {
        if (m_anonymous) {
            // A failure here leaves nothing to remove: the file still has no name.
            const std::string self = kProcFd + std::to_string(m_fd.get());
            m_name = FreeTempName(m_target, [&self](const std::string& name) {
                return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            });
        }
        if (m_fd.close() != 0)
            throw InOutError::FromErrno(errno);
    }

    void replaceTarget()
    {
        if (::rename(m_name.c_str(), m_target.c_str()) != 0)
            throw InOutError::FromErrno(errno);
        m_name.clear();
    }

    // Swaps the complete file with the target in one step: the target then holds the new bytes and
    // the temporary name the old file. False where the file system cannot swap names.
    bool swapWithTarget()
    {
        if (::renameat2(AT_FDCWD, m_name.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) == 0)
            return true;
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
            return false;
        throw InOutError::FromErrno(errno);
    }

    // Gives the file under the temporary name the permission bits `mode`; a failure leaves the
    // bits it had.
    void setMode(mode_t mode) noexcept
    {
        [[maybe_unused]] const int kept = ::fchmodat(AT_FDCWD, m_name.c_str(), mode, 0);
    }

    // Gives the file under the temporary name the name `name`; on failure it is removed with the
    // object.
    void moveTo(const std::string& name)
    {
        if (::rename(m_name.c_str(), name.c_str()) == 0)
            m_name.clear();
    }

private:
    static constexpr const char* kProcFd = "/proc/self/fd/";
    std::string m_target;
    FileDescriptor m_fd;
    bool m_anonymous = false;
    std::string m_name;
};

// Where the backup of `target` may go: nothing or a regular file (or a link) is there.
std::string BackupName(const std::string& target)
{
    std::string backup = target + std::string(kBackupSuffix);
    struct stat st {};
    if (::lstat(backup.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw InOutError(InOutError::AccessDenied);
    return backup;
}

// The file at `target` (regular) becomes `target`.bak, for a file system that cannot swap two
// names. A second name for the same file costs nothing and keeps its bits, and is the answer true;
// where the file system has no such names the bytes are copied into a file of permission bits
// `mode`.
bool KeepBackup(const std::string& target, mode_t mode)
{
    const std::string backup = BackupName(target);
    std::string linked;
    try {
        linked = FreeTempName(backup,
                              [&target](const std::string& name) { return ::link(target.c_str(), name.c_str()) == 0; });
    } catch (const InOutError&) {
        // No second names here (or not for this file): copy it.
        struct stat source {};
        FileDescriptor old = OpenRegularFile(target, source);
        TempFile copy(backup);
        copy.copyFrom(old.get());
        copy.sync(mode);
        copy.close();
        copy.replaceTarget();
        return false;
    }
    if (::rename(linked.c_str(), backup.c_str()) != 0) {
        const int err = errno;
        ::unlink(linked.c_str());
        throw InOutError::FromErrno(err);
    }
    return true;
}

bool IsLeftoverName(std::string_view entry, std::string_view base)
{
    if (entry.substr(0, base.size()) != base)
        return false;
    entry.remove_prefix(base.size());
    if (entry.substr(0, kTempMark.size()) != kTempMark)
        return false;
    entry.remove_prefix(kTempMark.size());
    return IsTempNumber(entry);
}

FileStamp RecordOf(const struct stat& st)
{
    constexpr std::int64_t kNano = 1000000000;
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNano + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNano + st.st_ctim.tv_nsec;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    stamp.taken = static_cast<std::int64_t>(now.tv_sec) * kNano + now.tv_nsec;
    return stamp;
}

std::uint64_t HashBytes(std::string_view bytes) noexcept
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Whether a write could have come after the stamp and left the same record: the file's times are
// within two seconds (the coarsest step of the usual file systems) of the moment it was stamped.
bool MayHideAWrite(const FileStamp& stamp)
{
    constexpr std::int64_t kStep = 2000000000;
    return std::max(stamp.modified, stamp.changed) + kStep > stamp.taken;
}

} // namespace

bool SameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ReadWholeFile(const SystemPath& path, std::size_t maxSize)
{
    struct stat st {};
    const FileDescriptor fd = OpenWithin(path, maxSize, st);
    // The size the system reports may be wrong (a file that grows, or one made up as it is read).
    std::string content = ReadUpTo(fd.get(), maxSize + 1, st.st_size);
    if (content.size() > maxSize)
        throw InOutError(kFileTooLarge);
    return content;
}

std::string ReadFileHead(const SystemPath& path, std::size_t maxSize)
{
    struct stat st {};
    const FileDescriptor fd = OpenRegularFile(path.str(), st);
    return ReadUpTo(fd.get(), maxSize, st.st_size);
}

std::string ReadFileHead(const SystemPath& path, std::size_t maxSize, FileStamp& stamp)
{
    struct stat st {};
    const FileDescriptor fd = OpenRegularFile(path.str(), st);
    std::string content = ReadUpTo(fd.get(), maxSize, st.st_size);
    stamp = RecordOf(st);
    stamp.hashed = true;
    stamp.hash = HashBytes(content);
    return content;
}

bool FileStamp::SameRecord(const FileStamp& other) const noexcept
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
}

FileStamp StampFile(const SystemPath& path, std::size_t maxSize) noexcept
{
    try {
        FileStamp stamp;
        ReadFileHead(path, maxSize, stamp);
        return stamp;
    } catch (...) {
        struct stat st {};
        if (path.empty() || ::stat(path.c_str(), &st) != 0)
            return {};
        return RecordOf(st);
    }
}

FileStamp StampWrittenFile(const SystemPath& path, std::string_view content) noexcept
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    FileStamp stamp = RecordOf(st);
    stamp.hashed = true;
    stamp.hash = HashBytes(content);
    return stamp;
}

bool TakeTrailingMark(const SystemPath& path, std::string_view mark) noexcept
{
    if (path.empty() || mark.empty())
        return false;
    const FileDescriptor fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size < static_cast<off_t>(mark.size()))
        return false;
    const off_t at = st.st_size - static_cast<off_t>(mark.size());
    std::string tail(mark.size(), '\0');
    if (::pread(fd.get(), tail.data(), tail.size(), at) != static_cast<ssize_t>(tail.size()) || tail != mark)
        return false;
    return ::ftruncate(fd.get(), at) == 0;
}

FileNow CompareWithStamp(const SystemPath& path, FileStamp& stamp, std::size_t maxSize) noexcept
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return stamp.exists ? FileNow::Gone : FileNow::AsStamped;
    if (!stamp.exists)
        return FileNow::Changed;
    if (RecordOf(st).SameRecord(stamp) && (!stamp.hashed || !MayHideAWrite(stamp)))
        return FileNow::AsStamped;
    if (!stamp.hashed || static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)) != stamp.size)
        return FileNow::Changed;
    const FileStamp now = StampFile(path, maxSize);
    if (!now.hashed || now.size != stamp.size || now.hash != stamp.hash)
        return FileNow::Changed;
    stamp = now;
    return FileNow::AsStamped;
}

void ByteReader::read(void* out, std::size_t size)
{
    const std::size_t n = std::min(size, remaining());
    if (n > 0)
        std::memcpy(out, m_bytes.data() + m_pos, n);
    m_pos += n;
    if (n < size)
        throw InOutError(InOutError::ReadBeyondEnd);
}

FileReader::FileReader(const SystemPath& path, std::size_t maxSize) : m_maxSize(maxSize)
{
    struct stat st {};
    m_fd = OpenWithin(path, maxSize, st);
}

std::size_t FileReader::readUpTo(void* out, std::size_t size)
{
    const std::size_t done = ReadFully(m_fd.get(), static_cast<char*>(out), size);
    m_consumed += done;
    if (m_consumed > m_maxSize)
        throw InOutError(kFileTooLarge);
    return done;
}

void FileReader::read(void* out, std::size_t size)
{
    if (readUpTo(out, size) < size)
        throw InOutError(InOutError::ReadBeyondEnd);
}

void FileReader::finish()
{
    char rest[4096];
    // Ends at the end of the file, or raises kFileTooLarge once one byte more than allowed is read.
    while (readUpTo(rest, std::min(sizeof rest, m_maxSize + 1 - m_consumed)) > 0) {
    }
}

SystemPath SaveTargetOf(const SystemPath& path)
{
    CheckName(path.str());
    return SystemPath(SaveTarget(path.str()));
}

void SaveFileSafely(const SystemPath& path, std::string_view content, Backup backup, Access access)
{
    const std::string target = SaveTargetOf(path).str();

    mode_t mode = (access == Access::Private ? 0600 : 0666) & ~kCreationMask;
    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    // A file that is there but cannot be looked at is not taken for a new one.
    if (!replacing && errno != ENOENT)
        throw InOutError::FromErrno(errno);
    if (replacing) {
        // Only a regular file is replaced, and only one its owner may write: the superuser's
        // right to write anything does not extend to a file its user has made read-only.
        if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)
            throw InOutError(InOutError::AccessDenied);
        mode = st.st_mode & 07777;
    }
    const mode_t backupMode = access == Access::Private ? mode & 0600 : mode;

    TempFile temp(target);
    temp.write(content);
    temp.sync(mode);
    if (replacing && backup == Backup::Keep) {
        // The old file leaves the target's name and takes the backup's, where the system can swap
        // two names: a save killed at any moment then leaves a whole backup, and the slow part
        // (removing the backup before) happens in the last step, which always completes.
        const std::string backupName = BackupName(target);
        temp.close();
        if (temp.swapWithTarget()) {
            // The save is done; a backup that cannot be named leaves the one before.
            if (backupMode != mode)
                temp.setMode(backupMode);
            temp.moveTo(backupName);
        } else {
            const bool sameFile = KeepBackup(target, backupMode);
            temp.replaceTarget();
            // The backup is the old file itself, whose bits change only now that it has left the
            // target's name.
            if (sameFile && backupMode != mode)
                ::chmod(backupName.c_str(), backupMode);
        }
    } else {
        temp.close();
        temp.replaceTarget();
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    const FileDescriptor dir(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void RemoveSaveLeftovers(const SystemPath& path) noexcept
{
    try {
        const std::string target = SaveTargetOf(path).str();
        const std::string name = NameOf(target);
        const std::string backup = name + std::string(kBackupSuffix);
        DIR* dir = ::opendir(FolderOf(target).c_str());
        if (!dir)
            return;
        const std::time_t now = std::time(nullptr);
        while (const dirent* entry = ::readdir(dir)) {
            if (!IsLeftoverName(entry->d_name, name) && !IsLeftoverName(entry->d_name, backup))
                continue;
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                now - st.st_mtime > 60)
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    } catch (...) {
        // Housekeeping only: a leftover that stays harms nothing.
    }
}

void IgnoreFileSizeSignal() noexcept { std::signal(SIGXFSZ, SIG_IGN); }

SystemPath SystemPath::FromCp1250(std::string_view cp1250Name) { return SystemPath(Utf8FromCp1250(cp1250Name)); }

} // namespace kelmorra
