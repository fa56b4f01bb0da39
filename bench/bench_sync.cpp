// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-sync over loopback against Radicale: a pull of 1,000 cards and a push of 1,000 events,
// each as a first run (an empty people file, an empty calendar) and as a second run with nothing
// changed. Each iteration runs the real kelmorra-sync as a process; reported as counters (means over
// the iterations):
//   requests       the client's requests (its --verbose lines)
//   client_cpu_ms  the client's own CPU time, user and system (wait4)
//   server_cpu_ms  Radicale's CPU time over the run (/proc/PID/stat)
//   wall_ms        the run from start to end
// The server is Python and does most of the work of a first run; the client's share is what the
// program costs.
#include "Servers.h"

#include "engine/people.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <stdexcept>

extern char** environ;

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

constexpr int kCards = 1000;
constexpr int kPeople = 250; // four events each: 1,000 events

double CpuMs(const rusage& usage)
{
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// utime + stime of a process, in milliseconds.
double ProcessCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Run {
    double clientMs = 0;
    double wallMs = 0;
    std::size_t requests = 0;
    int status = -1;
};

Run RunSync(const std::vector<std::string>& arguments, const fs::path& folder)
{
    std::vector<std::string> argv = {KELMORRA_SYNC, "--verbose"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const std::string log = (folder / "client.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.clientMs = CpuMs(usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        run.requests += line.rfind("> ", 0) == 0 ? 1 : 0;
    return run;
}

// One Radicale for the whole run, with 1,000 cards written straight into its storage.
struct Bench {
    Bench()
    {
        std::string pattern = (fs::temp_directory_path() / "kelmorra-bench-sync-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        const fs::path book = folder / "radicale" / "storage" / "collection-root" / "alice" / "kontakty";
        fs::create_directories(book);
        WriteFile((book / ".Radicale.props").string(), "{\"D:displayname\": \"Kontakty\", \"tag\": \"VADDRESSBOOK\"}");
        for (int i = 0; i < kCards; ++i)
            WriteFile((book / (std::to_string(i) + ".vcf")).string(),
                      Card(std::to_string(i), "Meno" + std::to_string(i % 50), "Priezvisko" + std::to_string(i),
                           "19" + std::to_string(50 + i % 50) + "-0" + std::to_string(1 + i % 9) + "-1" +
                               std::to_string(i % 9),
                           "NICKNAME:Prezyvka\r\nTEL:+421900000000\r\nEMAIL:meno@example.org\r\n"));
        server.emplace(folder / "radicale");

        auto db = std::make_unique<PeopleDatabase>();
        db->PersonCount = kPeople;
        for (int n = 0; n < kPeople; ++n) {
            PersonRecord& record = db->Persons[n];
            record.FirstName.assign("Meno" + std::to_string(n));
            record.Surname.assign("Priezvisko");
            for (int k = 0; k < 4; ++k) {
                PersonEvent& event = record.Events[k];
                event.Label.assign(k == 0 ? "Narodeniny" : k == 1 ? "Meniny" : "Udalost");
                event.Day = static_cast<std::uint8_t>(1 + (n + k) % 28);
                event.Month = static_cast<std::uint8_t>((n + 3 * k) % 12);
                event.Year = static_cast<std::uint16_t>(k == 1 ? 0 : 1960 + n % 40);
                event.Enabled = 1;
                event.WarnIndex = 6;
            }
        }
        WriteFile((folder / "events.dat").string(), SerializePeople(*db));
    }
    ~Bench()
    {
        server.reset();
        fs::remove_all(folder);
    }

    fs::path folder;
    std::optional<Radicale> server;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

void Report(benchmark::State& state, const std::vector<Run>& runs, const std::vector<double>& serverMs)
{
    double client = 0, wall = 0, server = 0, requests = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        client += runs[i].clientMs;
        wall += runs[i].wallMs;
        requests += static_cast<double>(runs[i].requests);
        server += serverMs[i];
    }
    const double n = static_cast<double>(runs.size());
    state.counters["requests"] = requests / n;
    state.counters["client_cpu_ms"] = client / n;
    state.counters["server_cpu_ms"] = server / n;
    state.counters["wall_ms"] = wall / n;
}

// Runs kelmorra-sync with `args` each iteration: after `fresh()` in a first run, and after one
// run beforehand in a second run. `status` is the exit status the run must end with.
void Measure(benchmark::State& state, const std::vector<std::string>& args, const std::function<void()>& fresh,
             int status)
{
    Bench& bench = TheBench();
    if (!bench.server->up) {
        state.SkipWithError("Radicale does not start here");
        return;
    }
    const bool second = state.range(0) == 1;
    std::vector<Run> runs;
    std::vector<double> serverMs;
    if (second) {
        fresh();
        RunSync(args, bench.folder);
    }
    for (auto _ : state) {
        if (!second) {
            state.PauseTiming();
            fresh();
            state.ResumeTiming();
        }
        const double before = ProcessCpuMs(bench.server->process.pid());
        runs.push_back(RunSync(args, bench.folder));
        serverMs.push_back(ProcessCpuMs(bench.server->process.pid()) - before);
        state.SetIterationTime(runs.back().wallMs / 1e3);
        if (runs.back().status != status)
            state.SkipWithError("kelmorra-sync ended with another status");
    }
    Report(state, runs, serverMs);
}

void BM_Pull(benchmark::State& state)
{
    Bench& bench = TheBench();
    const fs::path people = bench.folder / "pull.dat";
    // 1,000 cards fill the people file: the pull ends with status 1.
    Measure(
        state, {"pull", people.string(), bench.server->root(), "--user", "alice", "--password-command", "echo secret"},
        [&] {
            fs::remove(people);
            fs::remove(people.string() + ".sync");
        },
        1);
}

void BM_Push(benchmark::State& state)
{
    Bench& bench = TheBench();
    const fs::path people = bench.folder / "events.dat";
    Dav dav(bench.server->root());
    Measure(
        state, {"push", people.string(), bench.server->root(), "--user", "alice", "--password-command", "echo secret"},
        [&] {
            dav.send("DELETE", "alice/kelmorra/");
            fs::remove(people.string() + ".sync");
        },
        0);
}

BENCHMARK(BM_Pull)->ArgName("second")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Push)->ArgName("second")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelmorra::test

BENCHMARK_MAIN();
