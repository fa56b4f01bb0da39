// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/config.h"

#include "engine/errors.h"
#include "engine/files.h"
#include "engine/text.h"
#include "sync/http.h"
#include "tools/common.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kelmorra::sync {
namespace {

// A line or a field without the blanks around it; a line may end in CR (a file written on Windows).
std::string Trimmed(std::string_view text) { return std::string(Trim(text, " \t\r")); }

// Raises SyncError unless the file and its whole chain of folders pass. ReadConfig calls this
// before it reads a byte, because a file that others could change could name a command of their
// choosing. A mode of 0644 passes and 0664 does not, since only the write bits for group and
// others are tested.
void CheckOwnership(const std::string& path)
{
    std::error_code error;
    // Links are resolved first, so the folders checked below are those that really hold the file,
    // not those that hold a link to it.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error)
        throw SyncError(path + ": " + error.message());
    const uid_t me = ::getuid();
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw SyncError(path + ": not a file");
    if (info.st_uid != me || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw SyncError(path + ": refused: the file must belong to you and be writable by you alone (chmod 600)");
    // Walks up from the file's folder to the root, because whoever can write a folder higher up
    // can swap everything beneath it. For /home/u/.config/kelmorra/sync.conf it checks kelmorra,
    // .config, u, home and then "/".
    for (std::filesystem::path folder = real.parent_path();; folder = folder.parent_path()) {
        if (::stat(folder.c_str(), &info) != 0)
            throw SyncError(folder.string() + ": cannot be read");
        // In a folder with the sticky bit, other users cannot rename or delete entries they do not
        // own, so write permission there is tolerated.
        const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
        if ((info.st_uid != me && info.st_uid != 0) || othersWrite)
            throw SyncError(path + ": refused: the folder " + folder.string() +
                            " above it belongs to someone else or others may write it");
        // The root is its own parent, which is what ends the loop; the test comes after the checks
        // so that the root is checked too.
        if (folder == folder.parent_path())
            break;
    }
}

} // namespace

std::string ConfigPath()
{
    // A variable that is set but empty counts as unset, so the lookup falls through to HOME and
    // then to the error.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        throw SyncError("neither XDG_CONFIG_HOME nor HOME is set: no sync.conf to read");
    return base + "/kelmorra/sync.conf";
}

SyncConfig ReadConfig(const std::string& path)
{
    // Tested ahead of CheckOwnership so that a user without a file gets the hint about the README
    // and not a bare system error.
    if (!std::filesystem::exists(path))
        throw SyncError(path + ": no such file; the README shows one to start from");
    CheckOwnership(path);
    std::string text;
    try {
        text = ReadWholeFile(SystemPath(path), 1 << 20);
    } catch (const InOutError& e) {
        // Read errors are turned into SyncError here, so callers need to catch one type for a file
        // that cannot be read.
        throw SyncError(path + ": " + e.what());
    }
    SyncConfig config;
    // Points into one of the two optionals of config, and stays null until the first header.
    // Creating the other section does not move this one.
    ServerSection* section = nullptr;
    LineReader reader(text);
    for (std::size_t number = 1; !reader.atEnd(); ++number) {
        const std::string line = Trimmed(reader.next());
        const std::string where = path + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            // A header that appears twice starts its section afresh: emplace drops the keys read
            // under the earlier one.
            if (line == "[carddav]")
                section = &config.carddav.emplace();
            else if (line == "[caldav]")
                section = &config.caldav.emplace();
            else
                throw SyncError(where + ": unknown section " + line + " (there are [carddav] and [caldav])");
            continue;
        }
        // Only the first "=" separates, so "password-command = show --id=5" keeps "show --id=5" as
        // its value.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            throw SyncError(where + ": not \"key = value\"");
        // Must come before the keys are handled, as they write through the pointer.
        if (!section)
            throw SyncError(where + ": a key before the first section");
        const std::string key = Trimmed(std::string_view(line).substr(0, equals));
        const std::string value = Trimmed(std::string_view(line).substr(equals + 1));
        if (key == "url") {
            section->url = value;
        } else if (key == "user") {
            section->user = value;
        } else if (key == "password-command") {
            section->passwordCommand = value;
        } else if (key == "namedays") {
            section->namedays = value;
        } else if (key == "calendar") {
            const std::optional<long long> n = tool::WholeNumber(value, 0, 254);
            if (!n)
                throw SyncError(where + ": calendar takes a whole number from 0 to 254");
            section->calendar = static_cast<int>(*n);
        } else if (key == "addressbook" && section == &*config.carddav) {
            section->addressBook = value;
        } else if (key == "password") {
            // Refused by name and not as an unknown key, so that the message can say where a
            // password goes instead.
            throw SyncError(where + ": a password is not kept in sync.conf; give password-command, or store it "
                                    "with secret-tool");
        } else {
            throw SyncError(where + ": unknown key '" + key + "'");
        }
    }
    // Runs after the whole file is read, because the url may stand anywhere in its section. A
    // section that is absent is passed over; one that is present needs a url.
    for (const auto* server : {&config.carddav, &config.caldav})
        if (*server && (*server)->url.empty())
            throw SyncError(path + ": [" + (server == &config.carddav ? "carddav" : "caldav") + "] has no url");
    if (!config.carddav && !config.caldav)
        throw SyncError(path + ": neither a [carddav] nor a [caldav] section");
    return config;
}

} // namespace kelmorra::sync
