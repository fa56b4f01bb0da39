// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the program against a bare Qt Widgets window with one label: the time from starting
// the process to the first paint of its main window, and the process's peak memory by then. Both
// are started alternately in one run, in a folder holding the bundled data, or the bundled data
// with a full people file (255 records, each with all six events today); each is a separate
// executable linked with first_paint_probe.cpp, which reports the paint and ends it.
//
// Offscreen and under X (a virtual X server this program starts on cores of its own, see
// Launch.h), with the platform's default style and with Fusion (QT_STYLE_OVERRIDE, which both
// programs obey alike).
//
// A third program, the bare window with the main window's text and nothing else (text_window.cpp),
// shows the floor the text sets: what the program would cost with no work but its text. A fourth
// start of the program opens every other window once after its first paint (window_probe.cpp):
// the peak memory of a program whose windows have all been opened.
//
// Reported as counters (medians over the iterations): kelmorra_ms, bare_ms, time_ratio,
// kelmorra_MB, bare_MB, memory_ratio, windows_MB and windows_ratio (against bare_MB), and text_ms,
// text_ratio (the text window against the bare one). The benchmark's own time is the program's
// start-up.
//
// BM_RecordsListFirstOpening: the time from a click on "Ľudia", once the program has been idle
// after its first paint, to the end of the records list's first paint (click_ms).
//
// Pin it to a few cores (taskset -c 2,3) and compare the ratios, not the times, across machines.
#include "Launch.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

enum Style { kDefaultStyle = 0, kFusion = 1 };

Command Program(const char* program, const Folder& folder, Platform platform, Style style, const char* probe = "")
{
    Command command = WindowCommand(program, folder, platform);
    if (style == kFusion)
        command.env.emplace_back("QT_STYLE_OVERRIDE=Fusion");
    command.env.emplace_back(std::string("KELMORRA_PROBE=") + probe);
    return command;
}

struct Launch {
    double ms = 0;     // process start to first paint
    double peakMb = 0; // peak resident memory
    long long extra = 0;
};

Launch Start(const Command& command)
{
    const Finished finished = Run(command);
    if (finished.status != 0 || finished.output.empty())
        throw std::runtime_error(command.argv[0] + " did not report its first paint");
    const std::size_t end = finished.output.find('\n');
    Launch launch{static_cast<double>(std::stoll(finished.output.substr(0, end)) - finished.startNs) / 1e6,
                  finished.peakMb};
    if (end != std::string::npos && end + 1 < finished.output.size())
        launch.extra = std::stoll(finished.output.substr(end + 1));
    return launch;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const auto platform = static_cast<Platform>(state.range(0));
    const People people = state.range(1) ? People::Full : People::Bundled;
    const auto style = static_cast<Style>(state.range(2));
    std::vector<double> kelmorraMs, bareMs, textMs, kelmorraMb, bareMb, windowsMb;
    try {
        const Folder folder(people);
        const Command programs[] = {Program(KELMORRA_FIRST_PAINT, folder, platform, style),
                                    Program(BARE_WINDOW, folder, platform, style),
                                    Program(TEXT_WINDOW, folder, platform, style),
                                    Program(KELMORRA_FIRST_PAINT, folder, platform, style, "windows")};
        if (platform == kX)
            state.SetLabel(XDisplay::instance().placement());
        // One start of each first, so that none pays alone for cold caches.
        for (const Command& program : programs)
            Start(program);

        // Each iteration starts the four in turn, each time beginning with the next one.
        std::size_t first = 0;
        for (auto _ : state) {
            Launch launches[4];
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t which = (first + i) % 4;
                launches[which] = Start(programs[which]);
            }
            first = (first + 1) % 4;
            state.SetIterationTime(launches[0].ms / 1000.0);
            kelmorraMs.push_back(launches[0].ms);
            bareMs.push_back(launches[1].ms);
            textMs.push_back(launches[2].ms);
            kelmorraMb.push_back(launches[0].peakMb);
            bareMb.push_back(launches[1].peakMb);
            windowsMb.push_back(launches[3].peakMb);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["kelmorra_ms"] = Median(kelmorraMs);
    state.counters["bare_ms"] = Median(bareMs);
    state.counters["time_ratio"] = Median(kelmorraMs) / Median(bareMs);
    state.counters["kelmorra_MB"] = Median(kelmorraMb);
    state.counters["bare_MB"] = Median(bareMb);
    state.counters["memory_ratio"] = Median(kelmorraMb) / Median(bareMb);
    state.counters["windows_MB"] = Median(windowsMb);
    state.counters["windows_ratio"] = Median(windowsMb) / Median(bareMb);
    state.counters["text_ms"] = Median(textMs);
    state.counters["text_ratio"] = Median(textMs) / Median(bareMs);
}

void BM_RecordsListFirstOpening(benchmark::State& state)
{
    const auto platform = static_cast<Platform>(state.range(0));
    const People people = state.range(1) ? People::Full : People::Bundled;
    std::vector<double> clickMs;
    try {
        const Folder folder(people);
        const Command program = Program(KELMORRA_FIRST_PAINT, folder, platform, kDefaultStyle, "records");
        if (platform == kX)
            state.SetLabel(XDisplay::instance().placement());
        Start(program);
        for (auto _ : state) {
            clickMs.push_back(static_cast<double>(Start(program).extra) / 1e6);
            state.SetIterationTime(clickMs.back() / 1000.0);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["click_ms"] = Median(clickMs);
}

} // namespace

BENCHMARK(BM_StartupToFirstPaint)
    ->ArgNames({"x", "full", "fusion"})
    ->Args({kOffscreen, 0, kDefaultStyle})
    ->Args({kX, 0, kDefaultStyle})
    ->Args({kOffscreen, 1, kDefaultStyle})
    ->Args({kX, 1, kDefaultStyle})
    ->Args({kOffscreen, 0, kFusion})
    ->Args({kX, 0, kFusion})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsListFirstOpening)
    ->ArgNames({"x", "full"})
    ->Args({kX, 0})
    ->Args({kX, 1})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
