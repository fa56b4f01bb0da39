// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the data tool's readers: its dump commands and its builds from text
// sources, in a folder of this process's own. A command either succeeds or raises the tool's own
// error, which names the file it read; any other error ends the run as a crash.
#include "DataToolCases.h"
#include "FuzzFolder.h"
#include "tools/commands.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

using namespace kelmorra::tool;

namespace {

const Command& FindCommand(const kelmorra::fuzz::DataToolCase& c)
{
    static const std::vector<Command> all = [] {
        std::vector<Command> commands;
        for (auto* group : {NameDayCommands, GreatDayCommands, SettingsCommands, PeopleCommands, TextCommands})
            for (Command& command : group())
                commands.push_back(std::move(command));
        return commands;
    }();
    for (const Command& command : all)
        if (std::string_view(command.group) == c.group && std::string_view(command.action) == c.action)
            return command;
    std::abort();
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "kelmorra-fuzz-data-tool: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kelmorra::fuzz::EnterOwnFolder("fuzz-data-tool");
    // The warnings of a build (a name cut to its width) are not what is tested.
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const kelmorra::fuzz::DataToolCase& c = kelmorra::fuzz::DataToolCaseOf(input);
    const std::string_view file = kelmorra::fuzz::DataToolFileOf(input);
    if (std::FILE* out = std::fopen("input", "wb")) {
        const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
        if (std::fclose(out) != 0 || !written)
            Fail("cannot write the input file");
    } else {
        Fail("cannot write the input file");
    }
    Args args;
    args.operands = {"input"};
    if (c.writes)
        args.options["-o"] = {"output"};
    std::ostringstream out;
    try {
        if (FindCommand(c).run(args, out) != 0)
            Fail(std::string(c.group) + " " + c.action + ": a status other than 0 without an error");
    } catch (const ToolError& e) {
        if (std::string_view(e.what()).substr(0, 6) != "input:")
            Fail(std::string(c.group) + " " + c.action + ": the message does not name the file: " + e.what());
    } catch (const std::exception& e) {
        Fail(std::string(c.group) + " " + c.action + ": not the tool's own message: " + e.what());
    }
    return 0;
}
