#include "sync/peoplefile.h"

#include "sync/http.h"
#include "tools/common.h"
#include "tools/exchange.h"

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

} // namespace

PeopleFileWriter::PeopleFileWriter(const SystemPath& file)
    : m_file(file), m_lockFile(FolderOf(file) + "/.kelmorra.lock")
{
    const bool existed = ::access(m_lockFile.c_str(), F_OK) == 0;
    m_fd = ::open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A folder where no lock file can be made (read-only) has no program writing in it; the save
    // reports its own error.
    if (m_fd < 0)
        return;
    int locked;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(m_fd);
        m_fd = -1;
        throw SyncError(FolderOf(file) + ": Kelmorra is running with this folder; the people file was not written "
                                         "(end the program, or sync again later)");
    }
    m_made = !existed;
}

PeopleFileWriter::~PeopleFileWriter()
{
    if (m_fd < 0)
        return;
    // A lock file made here is removed while still locked, as the program does.
    if (m_made)
        ::unlink(m_lockFile.c_str());
    ::close(m_fd);
}

std::unique_ptr<PeopleDatabase> PeopleFileWriter::read(bool& exists) const
{
    exists = std::filesystem::exists(m_file.str());
    try {
        return exists ? tool::ReadPeople(m_file.str()) : tool::NewPeopleDatabase();
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
}

void PeopleFileWriter::save(const PeopleDatabase& db) const
{
    try {
        tool::WritePeopleOutput(m_file, db);
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
}

} // namespace kelmorra::sync
