// SPDX-License-Identifier: GPL-3.0-or-later
// `kelmorra-data today` on a folder whose people file holds 255 records, each with its birthday
// today (today_ms), against `remind -q` on a reminder file with the same 255 birthdays
// (remind_ms), started alternately; from starting the process until it ends. Without remind on
// the PATH (Debian's remind) the benchmark is skipped and says so.
#include "Launch.h"

#include "engine/text.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <tuple>

namespace {

using namespace bench;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One REM line per enabled event of the people file, with the program's own text of it.
std::string ReminderFile(const std::string& peopleFile)
{
    auto db = std::make_unique<kelmorra::PeopleDatabase>();
    kelmorra::ParsePeople(peopleFile, *db);
    std::ostringstream out;
    for (std::size_t n = 0; n < db->PersonCount; ++n)
        for (const kelmorra::PersonEvent& event : db->Persons[n].Events)
            if (event.Enabled)
                out << "REM " << unsigned{event.Day} << ' ' << kMonths[event.Month] << " MSG "
                    << kelmorra::Utf8FromCp1250(event.Label.view()) << ": "
                    << kelmorra::Utf8FromCp1250(kelmorra::PersonDisplayName(db->Persons[n])) << '\n';
    return out.str();
}

bool Installed(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

void BM_Today(benchmark::State& state)
{
    if (!Installed("remind")) {
        state.SkipWithError("remind is not installed (Debian package remind)");
        return;
    }
    std::vector<double> todayMs, remindMs;
    try {
        const Folder folder(People::Birthdays);
        std::ifstream people(folder.path() / "osobne.dat", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(people)), std::istreambuf_iterator<char>());
        folder.Write("birthdays.rem", ReminderFile(bytes));
        const Command today{{KELMORRA_DATA, "today", "--folder", folder.path().string()}, {}, {}};
        const Command remind{{"remind", "-q", (folder.path() / "birthdays.rem").string()}, {}, {}};
        // Both must print every birthday.
        for (const Command* command : {&today, &remind}) {
            const Finished finished = Run(*command);
            if (finished.status != 0 || finished.output.find("Dlhopriezviskov\xC3\xA1 255") == std::string::npos)
                throw std::runtime_error(command->argv[0] + " did not print the birthdays");
        }
        std::tie(todayMs, remindMs) = RunInTurns(state, today, remind);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    CountTurns(state, "today", todayMs, "remind", remindMs);
}

} // namespace

BENCHMARK(BM_Today)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
