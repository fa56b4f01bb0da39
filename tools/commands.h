// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of kelmorra-data, one group a data kind: `kelmorra-data GROUP ACTION ...`.
#include "tools/common.h"

#include <ostream>
#include <vector>

namespace kelmorra::tool {

struct Command {
    const char* group;                // "ndata"
    const char* action;               // "build"; "" for a command that is a group alone ("today")
    const char* synopsis;             // the operands and options after "GROUP ACTION"
    const char* summary;              // one line for the overview
    std::string details;              // the rest of the command's --help
    std::vector<std::string> options; // the options it takes, each with a value
    int (*run)(const Args& args, std::ostream& out);
};

std::vector<Command> NameDayCommands();     // ndata.cpp
std::vector<Command> GreatDayCommands();    // greatdays.cpp
std::vector<Command> SettingsCommands();    // settings.cpp
std::vector<Command> PeopleCommands();      // people.cpp
std::vector<Command> TextCommands();        // text.cpp
std::vector<Command> InterchangeCommands(); // interchange.cpp
std::vector<Command> TodayCommands();       // today.cpp

} // namespace kelmorra::tool
