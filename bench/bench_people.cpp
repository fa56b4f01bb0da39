// SPDX-License-Identifier: GPL-3.0-or-later
// The people windows on the largest tables: the name-day lookup over 255 calendars with the picker
// filled, and the records list rebuilt from 255 records.
#include "WindowBench.h"
#include "app/Unit1.h"
#include "engine/namedaydb.h"
#include "engine/namesearch.h"
#include "engine/people.h"
#include "engine/state.h"
#include "engine/today.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit6.h"
#include "widgets/ErrorBox.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kCalendars = 255;
constexpr int kHits = 10;

// 255 offered calendars whose every entry has the searched name's length (so that each comparison
// reads the text), the name itself on `kHits` days spread over the calendars.
void LoadNameDays()
{
    using namespace kelmorra;
    NameDayDb = NameDayDatabase{};
    NameDayDb.head.calendarCount = kCalendars;
    for (int j = 1, month = 1, day = 1; j <= int{kDaysInTable}; ++j) {
        NameDayDb.head.dayDates[j - 1].day = static_cast<std::uint8_t>(day);
        NameDayDb.head.dayDates[j - 1].month = static_cast<std::uint8_t>(month);
        if (++day > MonthLengths[month]) {
            day = 1;
            ++month;
        }
    }
    NameDayDb.nameTables.assign(kCalendars + 1, NameTable{});
    for (int c = 0; c < kCalendars; ++c) {
        NameDayDb.head.titleSlots[c].assign("Kalendar " + std::to_string(c));
        NameDayDb.descriptors[static_cast<std::size_t>(c)].setKind(kOfferedKind);
        for (auto& entry : NameDayDb.nameTables[static_cast<std::size_t>(c)])
            entry.assign("Marta");
    }
    for (int h = 0; h < kHits; ++h)
        NameDayDb.nameTables[static_cast<std::size_t>(h * 25)][static_cast<std::size_t>(h * 36)].assign("Maria");
}

void BM_NameDaySearch(benchmark::State& state)
{
    LoadNameDays();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelmorra::FindNameDayHits(kelmorra::NameDayDb, "Maria"));
    state.counters["hits"] = static_cast<double>(kelmorra::FindNameDayHits(kelmorra::NameDayDb, "Maria").size());
}
BENCHMARK(BM_NameDaySearch)->Unit(benchmark::kMicrosecond);

// The whole lookup as "Meniny" runs it: the search, the picker shown and its list filled.
void BM_FindNameDays(benchmark::State& state)
{
    LoadNameDays();
    for (auto _ : state)
        Form6->FindNameDays(QStringLiteral("Maria"));
    state.counters["lines"] = Form6->ListBox1->count();
}
BENCHMARK(BM_FindNameDays)->Unit(benchmark::kMicrosecond);

void LoadPeople()
{
    using namespace kelmorra;
    PeopleDb.PersonCount = static_cast<std::uint8_t>(kMaxPersons);
    for (std::size_t n = 0; n < kMaxPersons; ++n) {
        PersonRecord& person = PeopleDb.Persons[n];
        person.FirstName.assign("Maximili\xE1n");
        person.Surname.assign("Dlhopriezviskov\xFD " + std::to_string(n));
        person.ShowNickname = n % 10 == 0 ? 1 : 0;
        person.Nickname.assign("Maxo");
    }
}

void BM_RefreshRecordList(benchmark::State& state)
{
    LoadPeople();
    for (auto _ : state)
        Form4->RefreshRecordList();
    state.counters["lines"] = Form4->ListBox1->count();
}
BENCHMARK(BM_RefreshRecordList)->Unit(benchmark::kMicrosecond);

// The same with the window open and drawn again afterwards, as the user sees it.
void BM_RefreshRecordListDrawn(benchmark::State& state)
{
    LoadPeople();
    Form4->show();
    for (auto _ : state) {
        Form4->RefreshRecordList();
        benchmark::DoNotOptimize(Form4->ListBox1->grab());
    }
    Form4->hide();
}
BENCHMARK(BM_RefreshRecordListDrawn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
