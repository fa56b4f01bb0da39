// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access of the engine: checked reads that raise InOutError, and saves that replace a file
// whole or not at all. Both touch regular files only: a folder, a pipe, a device or a socket is
// refused with "File access denied" before a byte is read or written.
#include "engine/descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

namespace kelmorra {

// A path as the system takes it (UTF-8 here): from the command line, a file dialog or the
// program's own file names turned into paths. The program stores file names in Windows-1250
// (settings, data files); such a name becomes a path only through FromCp1250, so that the two
// cannot be mixed up unnoticed.
class SystemPath {
public:
    SystemPath() = default;
    // Bytes that are already a system path.
    explicit SystemPath(std::string systemBytes) : m_path(std::move(systemBytes)) {}
    // A file name as the program stores it (Windows-1250).
    static SystemPath FromCp1250(std::string_view cp1250Name);

    const std::string& str() const noexcept { return m_path; }
    const char* c_str() const noexcept { return m_path.c_str(); }
    bool empty() const noexcept { return m_path.empty(); }

    friend bool operator==(const SystemPath&, const SystemPath&) = default;

private:
    std::string m_path;
};

// The code of the error for a file larger than any valid file of its kind ("I/O error 27", the
// system's number for a file that is too large).
inline constexpr int kFileTooLarge = 27;

// A save of NAME writes NAME.tmp-N first (N a number below 10^9) and keeps the old file as NAME.bak.
inline constexpr std::string_view kTempMark = ".tmp-";
inline constexpr std::string_view kBackupSuffix = ".bak";
inline constexpr std::size_t kTempDigits = 9;

// Whether `digits` is the N of such a temporary name: 1 to kTempDigits decimal digits.
inline bool IsTempNumber(std::string_view digits) noexcept
{
    return !digits.empty() && digits.size() <= kTempDigits &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether two stat results are of one file (the same device and inode).
bool SameFile(const struct stat& a, const struct stat& b) noexcept;

// The whole content of a regular file of at most `maxSize` bytes. Raises InOutError when it cannot
// be opened or read, and the error kFileTooLarge for a larger file, of which no more than
// `maxSize` + 1 bytes are ever read.
std::string ReadWholeFile(const SystemPath& path, std::size_t maxSize);

// The first `maxSize` bytes of a regular file (all of a shorter one), for the formats whose
// readers ignore what follows their last field; the rest is never read.
std::string ReadFileHead(const SystemPath& path, std::size_t maxSize);

// Reads a byte image front to back; every read must deliver all it asks for.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    // Copies `size` bytes to `out`. When fewer are left, copies what is left and raises
    // "Read beyond end of file".
    void read(void* out, std::size_t size);
    std::size_t remaining() const noexcept { return m_bytes.size() - m_pos; }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Reads a regular file front to back as ByteReader reads a byte image, straight into the caller's
// memory: no copy of the whole file is made. The file is opened and checked as ReadWholeFile opens
// it, and may hold at most `maxSize` bytes; a larger one raises kFileTooLarge.
class FileReader {
public:
    FileReader(const SystemPath& path, std::size_t maxSize);

    // Fills `size` bytes of `out`. When the file ends first, fills what is left and raises
    // "Read beyond end of file".
    void read(void* out, std::size_t size);
    // Looks past the last field only as far as `maxSize` + 1 bytes, for a file that has grown
    // beyond it since it was opened.
    void finish();

private:
    std::size_t readUpTo(void* out, std::size_t size);

    FileDescriptor m_fd;
    std::size_t m_maxSize;
    std::size_t m_consumed = 0;
};

enum class Backup { None, Keep };

// Who may read what a save makes. A Shared file is made with 0666 less the file mask, as files
// usually are; a Private one (the user's settings and people) with 0600 less the file mask, and
// its backup keeps no more than the owner's bits of the file it copies.
enum class Access { Shared, Private };

// Replaces the file at `path` with `content`: the bytes go to a temporary file in the same folder,
// which is flushed to disk and renamed over the target (a symbolic link is followed to its target
// and stays a link; an existing file's permission bits are kept). A target that is not a regular
// file, or whose owner may not write it (mode 0444), is refused with "File access denied", also
// for the superuser. With Backup::Keep the file it replaces is kept first as NAME.bak beside it
// (one generation, with the old file's permission bits, narrowed as `access` says). A failure
// raises InOutError and leaves the old file as it was, with no temporary file behind.
void SaveFileSafely(const SystemPath& path, std::string_view content, Backup backup = Backup::None,
                    Access access = Access::Shared);

// Cuts `mark` off the end of the regular file at `path` (the user's own, not reached through a link)
// when the file ends with it. Returns whether it did; raises nothing.
bool TakeTrailingMark(const SystemPath& path, std::string_view mark) noexcept;

// What a file was when the program last read or wrote it: which file it is (device and inode),
// its size and times, and a hash of its bytes. A later look compares the system's record first
// and reads the bytes only when that differs. The hash is 64-bit FNV-1a: it tells changed bytes,
// not bytes made on purpose to look the same.
struct FileStamp {
    bool exists = false;
    // False when the bytes could not be read; such a stamp matches only an unchanged record.
    bool hashed = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    std::int64_t changed = 0;  // the inode's change time, nanoseconds since 1970
    std::uint64_t hash = 0;
    // When the stamp was taken, nanoseconds since 1970. The system's clock for file times moves in
    // steps (milliseconds, or seconds on some file systems): a write in the same step as the stamp
    // leaves the same record, so a file whose times are that close to the stamp is hashed anyway.
    std::int64_t taken = 0;

    // Whether the system's record of the file (identity, size, times) is the same.
    bool SameRecord(const FileStamp& other) const noexcept;
};

// ReadFileHead that also stamps the file as it was read.
std::string ReadFileHead(const SystemPath& path, std::size_t maxSize, FileStamp& stamp);

// The stamp of the file at `path` (after links), read as ReadFileHead would read it. A missing file
// gives a stamp that does not exist; a file that cannot be read, one without a hash. Raises nothing.
FileStamp StampFile(const SystemPath& path, std::size_t maxSize) noexcept;
// The stamp of a file just written with `content`, without reading it back.
FileStamp StampWrittenFile(const SystemPath& path, std::string_view content) noexcept;

// What the file at `path` is now, against `stamp`. Only the system's record is looked at while it
// is the same; when it differs the bytes are hashed, and a file with the same bytes is still as
// stamped (its new record then goes into `stamp`, so that the next look is cheap again).
enum class FileNow { AsStamped, Changed, Gone };
FileNow CompareWithStamp(const SystemPath& path, FileStamp& stamp, std::size_t maxSize) noexcept;

// The file a save under `path` replaces: a symbolic link is followed to where it leads (also when
// nothing is there). Raises "Invalid filename" for a name that cannot be a file's, and for a circle
// of links.
SystemPath SaveTargetOf(const SystemPath& path);

// The file a save of `path` replaces: its symbolic links followed, a link to a link too (the link
// stays a link). Raises "Invalid filename" for a circle of links.
std::string SaveTarget(const std::string& path);
// The folder part of a path: "." for a bare name, "/" for a file at the top.
std::string FolderOf(const std::string& path);

// Removes what killed saves of the file at `path` (and of its backup) left beside it: files named
// NAME.tmp-N or NAME.bak.tmp-N, N the digits a save puts there, that are older than a minute. Any
// other file stays; nothing is raised.
void RemoveSaveLeftovers(const SystemPath& path) noexcept;

// Makes a write beyond the process's file-size limit fail with "Disk full" instead of ending the
// program (the system's default for that signal). The program calls it once at start-up.
void IgnoreFileSizeSignal() noexcept;

} // namespace kelmorra
