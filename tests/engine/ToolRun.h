// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a command as a user runs it, in the current folder, and keeps what it printed.
#include "TestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmorra::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// `command` goes through the shell as written, with no standard input.
inline ToolRun RunCommand(const std::string& command)
{
    const int raw = std::system((command + " >run.out 2>run.err </dev/null").c_str());
    ToolRun run;
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile("run.out");
    run.err = ReadFile("run.err");
    std::filesystem::remove("run.out");
    std::filesystem::remove("run.err");
    return run;
}

#ifdef KELMORRA_DATA_TOOL
// kelmorra-data with `arguments`, passed through the shell as written.
inline ToolRun RunTool(const std::string& arguments)
{
    return RunCommand(std::string("'") + KELMORRA_DATA_TOOL + "' " + arguments);
}
#endif

// The year of today, in the local time zone, as the tools take it for events without a year.
inline int ThisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

inline bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace kelmorra::test
