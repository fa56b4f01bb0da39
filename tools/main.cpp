// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-data: builds the data files installed beside the program and prints any of them back
// as text. Exit status 0 on success, 1 for bad input or a file that cannot be read or written,
// 2 for a command line it does not understand.
#include "tools/commands.h"

#include "engine/files.h"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace kelmorra::tool;

namespace {

std::vector<Command> AllCommands()
{
    std::vector<Command> all;
    for (auto* group : {NameDayCommands, GreatDayCommands, SettingsCommands, PeopleCommands, InterchangeCommands,
                        TextCommands, TodayCommands})
        for (Command& command : group())
            all.push_back(std::move(command));
    return all;
}

// "people dump", or "today" for a command that is a group alone.
std::string Name(const Command& command)
{
    return *command.action ? std::string(command.group) + ' ' + command.action : std::string(command.group);
}

void PrintOverview(const std::vector<Command>& commands, const std::string& group, std::ostream& out)
{
    out << "Usage: kelmorra-data GROUP ACTION [ARGUMENTS]\n"
           "Builds the data files of Kelmorra and prints them back as text.\n\nCommands:\n";
    for (const Command& command : commands)
        if (group.empty() || group == command.group)
            out << "  " << Name(command) << ' ' << command.synopsis << "\n      " << command.summary << '\n';
    out << "\n\"kelmorra-data GROUP ACTION --help\" describes one command; \"kelmorra-data --version\" prints\n"
           "the version.\n"
           "Exit status: 0 done, 1 bad input or a file that cannot be read or written, 2 bad command line.\n";
}

void PrintHelp(const Command& command, std::ostream& out)
{
    out << "Usage: kelmorra-data " << Name(command) << ' ' << command.synopsis << "\n"
        << command.summary << "\n\n"
        << command.details;
}

} // namespace

int main(int argc, char** argv)
{
    // A write beyond a file-size limit fails with its message instead of ending the tool.
    kelmorra::IgnoreFileSizeSignal();
    const std::vector<std::string> words(argv + 1, argv + argc);
    const std::vector<Command> commands = AllCommands();

    auto isHelp = [](const std::string& word) { return word == "--help" || word == "-h"; };
    if (words.empty() || isHelp(words[0])) {
        PrintOverview(commands, {}, words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    if (words[0] == "--version") {
        if (words.size() > 1) {
            std::cerr << "kelmorra-data: unexpected '" << words[1] << "' after --version\n";
            return 2;
        }
        std::cout << "kelmorra-data " KELMORRA_VERSION "\n";
        return 0;
    }

    bool groupKnown = false;
    const Command* found = nullptr;
    for (const Command& command : commands) {
        groupKnown = groupKnown || words[0] == command.group;
        if (words[0] != command.group)
            continue;
        if (!*command.action || (words.size() > 1 && words[1] == command.action))
            found = &command;
    }
    if (!found) {
        if (groupKnown && (words.size() == 1 || isHelp(words[1]))) {
            PrintOverview(commands, words[0], words.size() == 1 ? std::cerr : std::cout);
            return words.size() == 1 ? 2 : 0;
        }
        std::cerr << "kelmorra-data: unknown command '" << words[0] << (words.size() > 1 ? " " + words[1] : "")
                  << "'; \"kelmorra-data --help\" lists the commands\n";
        return 2;
    }

    try {
        const std::size_t skip = *found->action ? 2 : 1;
        const Args args = ParseArgs({words.begin() + static_cast<std::ptrdiff_t>(skip), words.end()}, found->options);
        if (args.help) {
            PrintHelp(*found, std::cout);
            return 0;
        }
        // A command that fails prints nothing but its message: the output is held until it is done.
        std::ostringstream out;
        const int status = found->run(args, out);
        std::cout << out.str();
        return status;
    } catch (const UsageError& e) {
        std::cout.flush();
        std::cerr << "kelmorra-data " << Name(*found) << ": " << e.what() << "\nUsage: kelmorra-data " << Name(*found)
                  << ' ' << found->synopsis << '\n';
        return 2;
    } catch (const ToolError& e) {
        std::cerr << "kelmorra-data: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // An engine error that no command turned into a message with a file name.
        std::cerr << "kelmorra-data: " << e.what() << '\n';
        return 1;
    }
}
