// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemCallSeam.h"

#include <algorithm>
#include <cstdarg>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// The calls themselves, under the names the linker gives them with --wrap.
extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_read(int fd, void* buf, size_t size);
ssize_t __real_write(int fd, const void* buf, size_t size);
int __real_stat(const char* path, struct stat* st);
int __real_fstat(int fd, struct stat* st);
int __real_lstat(const char* path, struct stat* st);
ssize_t __real_readlink(const char* path, char* buf, size_t size);
int __real_access(const char* path, int mode);
int __real_fchmod(int fd, mode_t mode);
int __real_fchmodat(int dir, const char* path, mode_t mode, int flags);
int __real_chmod(const char* path, mode_t mode);
int __real_fsync(int fd);
int __real_link(const char* from, const char* to);
int __real_linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int __real_rename(const char* from, const char* to);
int __real_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
int __real_unlink(const char* path);
mode_t __real_umask(mode_t mask);
}

namespace kelmorra::test::seam {
namespace {

// `calls` numbers the calls that may fail, starting at 1, and `transfers` counts only the reads
// and writes that reach Interrupted. They are separate so that slow transfers keep their own
// rhythm.
struct State {
    Plan plan;
    int calls = 0;
    int transfers = 0;
    std::vector<std::string> log;
};
// Empty means not armed: calls then go straight through and are neither counted nor logged. It has
// no lock, so arming, the calls under test and disarming belong on one thread.
std::optional<State> armed;

// Counts the call `name`; true when it is the one that fails (errno is set then).
bool Fails(const char* name)
{
    if (!armed)
        return false;
    // Logged before the count is checked, so that the failing call is in the log too and the '!'
    // below lands on its own entry.
    armed->log.emplace_back(name);
    // The count goes up first, so failCall 3 fails the third call and 0 fails none. The count
    // passes each number once, so one arming fails at most one call.
    if (++armed->calls != armed->plan.failCall)
        return false;
    armed->log.back() += '!';
    errno = armed->plan.error;
    return true;
}

// A call that the file system at hand does not offer (the plan's `lacking` is set): errno `error`,
// without counting it as the planned failure.
bool Lacks(bool Plan::*lacking, int error)
{
    // Has to follow Fails in the same wrapper, because it marks the entry that Fails has just
    // added. A refused linkat is logged as "linkat-".
    if (!armed || !(armed->plan.*lacking))
        return false;
    armed->log.back() += '-';
    errno = error;
    return true;
}

// A call that cannot fail: only noted.
void Notes(const char* name)
{
    // Leaves `calls` alone, so such a call does not shift the number of the planned failure.
    if (armed)
        armed->log.emplace_back(name);
}

// For a slow transfer: true when this read or write is interrupted, else the size it may move.
bool Interrupted(std::size_t& size)
{
    if (!armed || armed->plan.slowTransfers == 0)
        return false;
    // Every other transfer is interrupted, starting with the first. With slowTransfers at 4,
    // writing 10 bytes takes EINTR, 4, EINTR, 4, EINTR, 2 if the caller retries and goes on from
    // where it stopped. Reads and writes share the counter.
    if (armed->transfers++ % 2 == 0) {
        errno = EINTR;
        return true;
    }
    // `size` is a reference, so the wrapper hands the reduced size to the real call.
    size = std::min(size, armed->plan.slowTransfers);
    return false;
}

} // namespace

// Starts over: the counters return to 0 and any log not yet collected is dropped.
void Arm(const Plan& plan) { armed = State{plan, 0, 0, {}}; }

std::vector<std::string> Disarm()
{
    // The log is moved out before the reset destroys it. Without a plan the result is an empty
    // list.
    std::vector<std::string> log = armed ? std::move(armed->log) : std::vector<std::string>{};
    armed.reset();
    return log;
}

} // namespace kelmorra::test::seam

using kelmorra::test::seam::Fails;
using kelmorra::test::seam::Interrupted;
using kelmorra::test::seam::Lacks;
using kelmorra::test::seam::Notes;
using kelmorra::test::seam::Plan;

extern "C" {

int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    // The mode argument is passed only with these flags, and reading it when it is absent is
    // undefined. O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so all
    // of them must match: a plain directory open would pass a test for "not zero".
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (Fails("open"))
        return -1;
    // Asked after Fails, so the refused open still counts as a call and a planned failure on it
    // takes precedence.
    if ((flags & O_TMPFILE) == O_TMPFILE && Lacks(&Plan::noAnonymousFiles, EOPNOTSUPP))
        return -1;
    return __real_open(path, flags, mode);
}

int __wrap_close(int fd)
{
    if (Fails("close")) {
        // As the system does: the descriptor is gone even when close reports an error.
        __real_close(fd);
        return -1;
    }
    return __real_close(fd);
}

ssize_t __wrap_read(int fd, void* buf, size_t size)
{
    // A planned failure skips Interrupted, so it does not use up a turn of the slow transfers. An
    // interrupted read has already been counted and logged.
    if (Fails("read") || Interrupted(size))
        return -1;
    return __real_read(fd, buf, size);
}

ssize_t __wrap_write(int fd, const void* buf, size_t size)
{
    if (Fails("write") || Interrupted(size))
        return -1;
    return __real_write(fd, buf, size);
}

// On a planned failure the real call is not made, so `st` keeps what it held before.
int __wrap_stat(const char* path, struct stat* st) { return Fails("stat") ? -1 : __real_stat(path, st); }
int __wrap_fstat(int fd, struct stat* st) { return Fails("fstat") ? -1 : __real_fstat(fd, st); }
int __wrap_lstat(const char* path, struct stat* st) { return Fails("lstat") ? -1 : __real_lstat(path, st); }

ssize_t __wrap_readlink(const char* path, char* buf, size_t size)
{
    return Fails("readlink") ? -1 : __real_readlink(path, buf, size);
}

int __wrap_access(const char* path, int mode) { return Fails("access") ? -1 : __real_access(path, mode); }
int __wrap_fchmod(int fd, mode_t mode) { return Fails("fchmod") ? -1 : __real_fchmod(fd, mode); }
int __wrap_fchmodat(int dir, const char* path, mode_t mode, int flags)
{
    return Fails("fchmodat") ? -1 : __real_fchmodat(dir, path, mode, flags);
}
int __wrap_chmod(const char* path, mode_t mode) { return Fails("chmod") ? -1 : __real_chmod(path, mode); }
int __wrap_fsync(int fd) { return Fails("fsync") ? -1 : __real_fsync(fd); }

int __wrap_link(const char* from, const char* to)
{
    // One flag covers both link and linkat, so a caller cannot get round the missing hard links by
    // trying the other call.
    if (Fails("link") || Lacks(&Plan::noHardLinks, EPERM))
        return -1;
    return __real_link(from, to);
}

int __wrap_linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (Fails("linkat") || Lacks(&Plan::noHardLinks, EPERM))
        return -1;
    return __real_linkat(fromDir, from, toDir, to, flags);
}

int __wrap_rename(const char* from, const char* to) { return Fails("rename") ? -1 : __real_rename(from, to); }

int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (Fails("renameat2"))
        return -1;
    // Only an exchange is refused. A rename with other flags, such as RENAME_NOREPLACE, still goes
    // to the system.
    if ((flags & RENAME_EXCHANGE) != 0 && Lacks(&Plan::noSwap, EINVAL))
        return -1;
    return __real_renameat2(fromDir, from, toDir, to, flags);
}

int __wrap_unlink(const char* path) { return Fails("unlink") ? -1 : __real_unlink(path); }

mode_t __wrap_umask(mode_t mask)
{
    // umask has no error return, so it is noted for the order of calls but cannot be chosen to
    // fail.
    Notes("umask");
    return __real_umask(mask);
}

} // extern "C"
