// Start-up of the program against a bare Qt Widgets window with one label: the time from starting
// the process to the first paint of its main window, and the process's peak memory by then. Both
// are started alternately in one run, offscreen, in a folder holding the bundled data; each is a
// separate executable linked with first_paint_probe.cpp, which reports the paint and ends it.
//
// Reported as counters (medians over the iterations): kelmorra_ms, bare_ms, time_ratio,
// kelmorra_MB, bare_MB, memory_ratio. The benchmark's own time is the program's start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Launch {
    double ms = 0;     // process start to first paint
    double peakMb = 0; // peak resident memory
};

long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "kelmorra-startup-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        fs::create_directory(m_path / "runtime");
        fs::permissions(m_path / "runtime", fs::perms::owner_all);
        for (const char* name : {"ndata.dat", "wdata.dat", "sdata.dat", "readme.txt", "nastav.dat", "osobne.dat"})
            fs::copy_file(fs::path(KELMORRA_DATA_DIR) / name, m_path / name);
    }
    ~Folder() { fs::remove_all(m_path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

Launch Run(const char* program, const Folder& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("XDG_RUNTIME_DIR=" + (folder.path() / "runtime").string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    char* argv[] = {const_cast<char*>(program), nullptr};

    const long long start = NowNs();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + program + ": " + std::strerror(failed));
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        throw std::runtime_error(std::string(program) + " did not report its first paint");
    return {static_cast<double>(std::stoll(text) - start) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const Folder folder;
    // One start of each first, so that neither pays alone for cold caches.
    Run(KELMORRA_FIRST_PAINT, folder);
    Run(BARE_WINDOW, folder);

    std::vector<double> kelmorraMs, bareMs, kelmorraMb, bareMb;
    bool kelmorraFirst = true;
    for (auto _ : state) {
        Launch kelmorra, bare;
        if (kelmorraFirst) {
            kelmorra = Run(KELMORRA_FIRST_PAINT, folder);
            bare = Run(BARE_WINDOW, folder);
        } else {
            bare = Run(BARE_WINDOW, folder);
            kelmorra = Run(KELMORRA_FIRST_PAINT, folder);
        }
        kelmorraFirst = !kelmorraFirst;
        state.SetIterationTime(kelmorra.ms / 1000.0);
        kelmorraMs.push_back(kelmorra.ms);
        bareMs.push_back(bare.ms);
        kelmorraMb.push_back(kelmorra.peakMb);
        bareMb.push_back(bare.peakMb);
    }
    state.counters["kelmorra_ms"] = Median(kelmorraMs);
    state.counters["bare_ms"] = Median(bareMs);
    state.counters["time_ratio"] = Median(kelmorraMs) / Median(bareMs);
    state.counters["kelmorra_MB"] = Median(kelmorraMb);
    state.counters["bare_MB"] = Median(bareMb);
    state.counters["memory_ratio"] = Median(kelmorraMb) / Median(bareMb);
}

} // namespace

BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
