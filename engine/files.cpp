#include "engine/files.h"

#include "engine/errors.h"
#include "engine/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmorra {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const noexcept { return m_fd; }
    // Closes now and reports the result, since a failed close can mean lost data.
    int close() noexcept
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

void CheckName(const std::string& path)
{
    if (path.empty())
        throw InOutError(InOutError::InvalidFilename);
    if (path.find('\0') != std::string::npos)
        throw InOutError(InOutError::InvalidFilename);
}

// The file a save replaces: a symbolic link is followed so that the link stays a link.
std::string SaveTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0)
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

} // namespace

std::string ReadWholeFile(const std::string& path)
{
    CheckName(path);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw InOutError::FromErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw InOutError::FromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw InOutError(InOutError::AccessDenied);
    std::string content;
    if (st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::FromErrno(errno);
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
    }
    return content;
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

void SaveFileSafely(const std::string& path, std::string_view content)
{
    CheckName(path);
    const std::string target = SaveTarget(path);
    const std::string folder = FolderOf(target);

    mode_t mode = 0666 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw InOutError(InOutError::AccessDenied);
        mode = st.st_mode & 07777;
    }

    // The new content goes first into a file without a name, where the system offers one: a save
    // that is killed half-way then leaves nothing behind. The file gets its temporary name only
    // once it is complete, right before it replaces the target.
    const std::string procFd = "/proc/self/fd/";
    int raw = ::access(procFd.c_str(), X_OK) == 0 ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    const bool anonymous = raw >= 0;
    std::string temp;
    auto named = [&](auto create) {
        static std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = target + ".tmp-" + std::to_string(random() % 1000000000ULL);
            if (create())
                return;
            if (errno != EEXIST)
                throw InOutError::FromErrno(errno);
        }
        throw InOutError(InOutError::AccessDenied);
    };
    if (!anonymous)
        named([&] { return (raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) >= 0; });
    FileDescriptor fd(raw);

    auto fail = [&](int err) {
        fd.close();
        if (!temp.empty())
            ::unlink(temp.c_str());
        return InOutError::FromErrno(err);
    };
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd.get(), mode) != 0)
        throw fail(errno);
    if (::fsync(fd.get()) != 0)
        throw fail(errno);
    if (anonymous) {
        // A failure here leaves nothing to remove: the file still has no name.
        const std::string self = procFd + std::to_string(fd.get());
        named([&] { return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0; });
    }
    if (fd.close() != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw InOutError::FromErrno(err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw InOutError::FromErrno(err);
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

std::string SystemPath(std::string_view cp1250Name) { return Utf8FromCp1250(cp1250Name); }

} // namespace kelmorra
