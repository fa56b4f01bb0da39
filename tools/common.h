// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command of kelmorra-data shares: its errors, the command line, reading and writing
// files, lines of text and the checks on text that must fit Windows-1250.
#include "engine/files.h"
#include "engine/folderlock.h"
#include "engine/handover.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelmorra {
struct PeopleDatabase;
struct SettingsRecord;
} // namespace kelmorra

namespace kelmorra::tool {

// Bad input or a file that cannot be read or written: the message names the file and, for text,
// the line ("sk.tsv:12: ..."). Exit status 1.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line the tool does not understand. Exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "file:line" for messages.
std::string Where(const std::string& file, std::size_t line);

// The parsed command line of one command: its operands and the values of its options.
struct Args {
    std::vector<std::string> operands;
    std::map<std::string, std::vector<std::string>> options;
    bool help = false;

    bool has(const std::string& option) const { return options.count(option) != 0; }
    const std::vector<std::string>& all(const std::string& option) const;
    // The one value of an option given at most once; `fallback` when it was not given.
    std::string single(const std::string& option, const std::string& fallback = {}) const;
    // The one value of an option that must be given once.
    std::string required(const std::string& option) const;
    // Exactly `count` operands, else a usage error naming what they are.
    void expectOperands(std::size_t count, const char* what) const;
};

// Every option takes a value ("-o FILE", "--group NAME"); `known` lists them. "--help" and "-h"
// set `help`. Anything else beginning with "-" is a usage error.
Args ParseArgs(const std::vector<std::string>& argv, const std::vector<std::string>& known);

// A whole number in [min, max] (an optional sign, decimal digits, nothing else); nullopt otherwise.
std::optional<long long> WholeNumber(std::string_view text, long long min, long long max);
// The same for an option's value; a usage error names the option.
long long ParseNumber(const std::string& option, const std::string& text, long long min, long long max);

// The largest input file: the largest data file (a name-day database of 255 calendars) is 2 MB,
// their sources less.
inline constexpr std::size_t kMaxInputSize = std::size_t{16} << 20;

// The whole file; a file that cannot be read, or one larger than `maxSize`, is a ToolError naming
// it.
std::string ReadInput(const SystemPath& path, std::size_t maxSize = kMaxInputSize);
// Replaces the file whole (temporary file and rename); on failure no file is left behind.
void WriteOutput(const SystemPath& path, std::string_view bytes);
// The user's own files, saved as the program saves them: first what killed saves of the file
// left (NAME.tmp-N older than a minute) is removed, and a new file is its owner's alone. A people
// file keeps the file it replaces as NAME.bak.
void WriteSettingsOutput(const SystemPath& path, const SettingsRecord& record);
void WritePeopleOutput(const SystemPath& path, const PeopleDatabase& db);

// The lock of the folder where a people or settings file is written (engine/folderlock.h), held
// while the object lives: for the read, change and save of one command. Raises a ToolError that
// names the folder, with nothing written, when the lock file there is unusable (a link, another
// user's, not a regular file) or when a running Kelmorra holds the folder and the command may not
// hand its work to it; waits up to 5 s while another command of this tool holds it. A missing or
// read-only folder needs no lock: the write reports its own error.
class FolderWriteLock {
public:
    enum class HandOver { Refuse, Allow };
    FolderWriteLock(const SystemPath& file, HandOver handOver);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

    // With HandOver::Allow: the socket of the Kelmorra that holds the folder, else empty.
    const std::string& runningProgram() const noexcept { return m_socket; }
    // The canonical folder.
    const std::string& folder() const noexcept { return m_folder; }

private:
    std::unique_ptr<FolderLock> m_lock;
    std::string m_folder;
    std::string m_socket;
};

// The refusal of a write into a folder where Kelmorra runs.
ToolError RunningThere(const std::string& folder);

// Sends a change request to the Kelmorra that holds the lock's folder (runningProgram()), with the
// moment by which it is to answer "busy" (`busy-at`), and gives its reply. No whole answer in time,
// "busy", "failed" and "refused" raise a ToolError naming the folder (or the program's message)
// that ends with `nothingDone` ("nothing was added").
HandOverLine HandChangeOver(const FolderWriteLock& lock, HandOverLine request, const std::string& nothingDone);

// The lines of a text: split at "\n", one "\r" before it dropped; a last line without "\n" counts,
// an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);
// The tab-separated fields of a line.
std::vector<std::string_view> SplitTabs(std::string_view line);

// UTF-8 text as Windows-1250 bytes (one byte a character). Broken UTF-8 or a character that
// Windows-1250 cannot hold is a ToolError at `where`, naming the character.
std::string Cp1250Text(std::string_view utf8, const std::string& where);

// Windows-1250 text as UTF-8 for printing; control characters show as "?" so that a damaged
// field cannot break the printed lines.
std::string PrintableUtf8(std::string_view cp1250);

// A Windows-1250 text in double quotes, as UTF-8, for the dumps.
std::string Quoted(std::string_view cp1250);

// `text` starts with `prefix`.
inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string TwoDigits(unsigned value);

} // namespace kelmorra::tool
