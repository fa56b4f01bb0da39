// SPDX-License-Identifier: GPL-3.0-or-later
// The main summary on the largest data the files can hold and on a typical set, how it grows with
// the calendars and with the people, and drawing the largest report into the main window.
#include "WindowBench.h"
#include "app/Unit1.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/summary.h"
#include "engine/today.h"
#include "widgets/ErrorBox.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kToday = 180;

// `calendars` offered calendars with their own titles, a 20-character name on every day,
// `ticked` languages shown, and `people` persons whose six events all fall today.
void Load(int calendars, int ticked, int people)
{
    using namespace kelmorra;
    ResetEngineState();
    NameDayDb.head.calendarCount = static_cast<std::uint8_t>(calendars);
    NameDayDb.nameTables.assign(static_cast<std::size_t>(calendars) + 1, NameTable{});
    for (int c = 0; c < calendars; ++c) {
        NameDayDb.head.titleSlots[c].assign("Kalendar " + std::to_string(c));
        NameDayDb.descriptors[static_cast<std::size_t>(c)].setKind(kOfferedKind);
        for (auto& entry : NameDayDb.nameTables[static_cast<std::size_t>(c)])
            entry.assign("Bartolomej, Vladimir");
    }
    for (int o = 0; o < ticked; ++o)
        Settings.ShowLanguage[o] = 1;
    PeopleDb.PersonCount = static_cast<std::uint8_t>(people);
    for (int n = 0; n < people; ++n) {
        PersonRecord& person = PeopleDb.Persons[n];
        person.FirstName.assign("Maximilian");
        person.Surname.assign("Dlhopriezviskovy");
        for (PersonEvent& event : person.Events) {
            event.Day = 29;
            event.Month = 5;
            event.Label.assign("Vyrocie svadby a prvej schodzky");
            event.Enabled = 1;
            event.WarnIndex = 8;
        }
    }
    TodayInfo.dayOfYear = kToday;
}

void BM_MainSummaryLargest(benchmark::State& state)
{
    Load(255, 128, 255);
    for (auto _ : state)
        benchmark::DoNotOptimize(kelmorra::BuildMainSummary());
    state.counters["lines"] = static_cast<double>(kelmorra::BuildMainSummary().report.size());
}
BENCHMARK(BM_MainSummaryLargest)->Unit(benchmark::kMicrosecond);

void BM_MainSummaryTypical(benchmark::State& state)
{
    Load(6, 3, 40);
    // A typical people file announces a few events, not every one of them.
    for (int n = 0; n < 40; ++n)
        for (int k = 0; k < 6; ++k)
            kelmorra::PeopleDb.Persons[n].Events[k].Day = static_cast<std::uint8_t>(1 + (n * 6 + k) % 28);
    for (auto _ : state)
        benchmark::DoNotOptimize(kelmorra::BuildMainSummary());
}
BENCHMARK(BM_MainSummaryTypical)->Unit(benchmark::kMicrosecond);

// Growth with the calendars: every offered calendar ticked (the first 128 of them), 40 people
// whose events fall elsewhere in the year. Linear when each ticked language finds its tables
// through one index of the titles; ticked x calendars when each scans every title.
void BM_MainSummaryCalendars(benchmark::State& state)
{
    const int calendars = static_cast<int>(state.range(0));
    Load(calendars, std::min(calendars, 128), 40);
    for (int n = 0; n < 40; ++n)
        for (int k = 0; k < 6; ++k)
            kelmorra::PeopleDb.Persons[n].Events[k].Day = static_cast<std::uint8_t>(1 + (n * 6 + k) % 28);
    for (auto _ : state)
        benchmark::DoNotOptimize(kelmorra::BuildMainSummary());
    state.SetComplexityN(calendars);
}
BENCHMARK(BM_MainSummaryCalendars)->Arg(6)->Arg(64)->Arg(255)->Complexity()->Unit(benchmark::kMicrosecond);

// Growth with the people: 6 calendars, 3 of them ticked, every person's six events today.
void BM_MainSummaryPeople(benchmark::State& state)
{
    const int people = static_cast<int>(state.range(0));
    Load(6, 3, people);
    for (auto _ : state)
        benchmark::DoNotOptimize(kelmorra::BuildMainSummary());
    state.SetComplexityN(people);
}
BENCHMARK(BM_MainSummaryPeople)->Arg(10)->Arg(50)->Arg(255)->Complexity()->Unit(benchmark::kMicrosecond);

// What the user waits for: the report set into the box and the box painted. The box lays out the
// lines it does not show in idle steps afterwards.
void BM_DrawLargestReport(benchmark::State& state)
{
    Load(255, 128, 255);
    const kelmorra::SummaryView view = kelmorra::BuildMainSummary();
    auto* report = Form1->findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    for (auto _ : state) {
        // The same summary again is drawn only over a report the user changed.
        report->document()->setModified(true);
        Form1->ShowSummary(view);
        benchmark::DoNotOptimize(report->grab());
    }
}
BENCHMARK(BM_DrawLargestReport)->Unit(benchmark::kMillisecond);

// The same with every line laid out at once, as scrolling to the end would need.
void BM_DrawLargestReportFullLayout(benchmark::State& state)
{
    Load(255, 128, 255);
    const kelmorra::SummaryView view = kelmorra::BuildMainSummary();
    auto* report = Form1->findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    for (auto _ : state) {
        report->document()->setModified(true);
        Form1->ShowSummary(view);
        benchmark::DoNotOptimize(report->document()->documentLayout()->documentSize());
        benchmark::DoNotOptimize(report->grab());
    }
}
BENCHMARK(BM_DrawLargestReportFullLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
