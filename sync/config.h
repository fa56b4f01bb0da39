// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sync.conf: what `kelmorra-sync run` syncs, as an INI file with a [carddav] and a [caldav] section.
#include <map>
#include <optional>
#include <string>

namespace kelmorra::sync {

struct ServerSection {
    std::string url;
    std::string user;
    std::string passwordCommand;
    std::string addressBook;             // [carddav] only
    std::optional<std::string> namedays; // a name-day database; unset: the folder's ndata.dat
    std::optional<int> calendar;         // the Nth offered calendar; unset: the settings' main calendar
};

struct SyncConfig {
    std::optional<ServerSection> carddav;
    std::optional<ServerSection> caldav;
};

// ${XDG_CONFIG_HOME:-~/.config}/kelmorra/sync.conf
std::string ConfigPath();

// Reads the file after checking that it, and every folder above it, belong to the user (or, for a
// folder, the superuser) and that nobody else may write them (a folder with the sticky bit, as
// /tmp, excepted): it names a command to run. Raises SyncError naming the file and the line.
SyncConfig ReadConfig(const std::string& path);

} // namespace kelmorra::sync
