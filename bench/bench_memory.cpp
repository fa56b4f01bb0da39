// SPDX-License-Identifier: GPL-3.0-or-later
// The program's memory as its main window is activated again and again with the full people file
// (255 records, each with all six events today): before each activation one record is removed or
// put back, so that the summary changes and each activation draws the report anew. Reports the
// resident memory after 1, 10 and 100 such activations (rss_1_MB, rss_10_MB, rss_100_MB) and what
// it grew from 10 to 100 (growth_MB), each report laid out whole as scrolling to its end would.
// Before each reading the allocator gives its free pages back to the system (malloc_trim), so that
// the figure is the memory still held, not the allocator's free space of the moment, which moves
// by half a megabyte from one activation to the next. heap_growth_MB is the growth of the heap in
// use, which counts no free space at all.
#include "Launch.h"
#include "WindowBench.h"

#include "app/Unit1.h"
#include "engine/people.h"
#include "engine/state.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

double ResidentMb()
{
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_RedrawingActivations(benchmark::State& state)
{
    using namespace kelmorra;
    auto* report = Form1->findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    const PersonRecord last = PeopleDb.Persons[PeopleDb.PersonCount - 1];
    std::map<int, double> rss, heap;
    for (auto _ : state) {
        for (int activation = 1; activation <= 100; ++activation) {
            if (PeopleDb.PersonCount == kMaxPersons) {
                RemovePerson(PeopleDb, PeopleDb.PersonCount);
            } else {
                PeopleDb.Persons[AppendPerson(PeopleDb) - 1] = last;
            }
            Form1->FormActivate();
            benchmark::DoNotOptimize(report->document()->documentLayout()->documentSize());
            benchmark::DoNotOptimize(Form1->grab());
            QCoreApplication::processEvents();
            if (activation == 1 || activation == 10 || activation == 100) {
                rss[activation] = ResidentMb();
                heap[activation] = static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0);
            }
        }
    }
    state.counters["rss_1_MB"] = rss[1];
    state.counters["rss_10_MB"] = rss[10];
    state.counters["rss_100_MB"] = rss[100];
    state.counters["growth_MB"] = rss[100] - rss[10];
    state.counters["heap_growth_MB"] = heap[100] - heap[10];
    state.counters["documents"] = static_cast<double>(report->findChildren<QTextDocument*>().size());
}
BENCHMARK(BM_RedrawingActivations)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const bench::Folder folder(bench::People::Full);
    return RunWindowBenchmarks(argc, argv, QString::fromStdString(folder.path().string()));
}
