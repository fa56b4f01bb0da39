#include "sync/peoplefile.h"

#include "engine/errors.h"
#include "sync/http.h"
#include "tools/common.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kelmorra::sync {
namespace {

std::string FolderOf(const SystemPath& file)
{
    const std::filesystem::path folder = std::filesystem::path(file.str()).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The folder's lock, taken as the program takes it (flock on .kelmorra.lock), for as long as the
// object lives. A lock file made here is removed again, while still locked, as the program does.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : m_path(folder + "/.kelmorra.lock")
    {
        const bool existed = ::access(m_path.c_str(), F_OK) == 0;
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0) {
            // A folder where no lock file can be made (read-only) has no program writing in it.
            return;
        }
        int locked;
        do
            locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(m_fd);
            m_fd = -1;
            m_held = true;
            return;
        }
        m_made = !existed;
    }
    ~FolderLock()
    {
        if (m_fd < 0)
            return;
        if (m_made)
            ::unlink(m_path.c_str());
        ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool heldByOther() const { return m_held; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_held = false;
    bool m_made = false;
};

} // namespace

bool FolderLocked(const SystemPath& file)
{
    const std::string path = FolderOf(file) + "/.kelmorra.lock";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void SavePeopleFile(const SystemPath& file, const PeopleDatabase& db)
{
    const std::string folder = FolderOf(file);
    const FolderLock lock(folder);
    if (lock.heldByOther())
        throw SyncError(folder + ": Kelmorra is running with this folder; the people file was not written (end the "
                                 "program, or sync again later)");
    try {
        tool::WritePeopleOutput(file, db);
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
}

} // namespace kelmorra::sync
