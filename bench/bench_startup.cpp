// Start-up of the program against a bare Qt Widgets window with one label: the time from starting
// the process to the first paint of its main window, and the process's peak memory by then. Both
// are started alternately in one run, in a folder holding the bundled data; each is a separate
// executable linked with first_paint_probe.cpp, which reports the paint and ends it.
//
// Four cases: offscreen and under X (the display in DISPLAY when its server is up, else a virtual
// X server this program starts and ends), each with the platform's default style and with Fusion
// (QT_STYLE_OVERRIDE, which both programs obey alike).
//
// A third program, the bare window with the main window's text and nothing else (text_window.cpp),
// shows the floor the text sets: what the program would cost with no work but its text.
//
// Reported as counters (medians over the iterations): kelmorra_ms, bare_ms, time_ratio,
// kelmorra_MB, bare_MB, memory_ratio, and text_ms, text_ratio (the text window against the bare
// one). The benchmark's own time is the program's start-up.
// Pin it to a few cores (taskset -c 2,3) and compare the ratios, not the times, across machines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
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

// The X display the windows go to: DISPLAY when its server answers on its local socket, else a
// virtual X server started for this run and ended with it.
class XDisplay {
public:
    static const std::string& name()
    {
        static XDisplay display;
        return display.m_name;
    }

    ~XDisplay()
    {
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

private:
    XDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"); display && Answers(display)) {
            m_name = display;
            return;
        }
        // Xvfb writes the number of the display it took to -displayfd once it accepts clients.
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        const std::string fd = std::to_string(out[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {
            const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>(fd.c_str()),
            const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("1280x1024x24"),
            const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
        const int failed = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (failed) {
            close(out[0]);
            throw std::runtime_error(std::string("cannot start Xvfb: ") + std::strerror(failed));
        }
        std::string number;
        pollfd ready{out[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(out[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        m_name = ":" + number;
    }

    static bool Answers(const std::string& display)
    {
        if (display.size() < 2 || display[0] != ':')
            return false;
        const std::string number = display.substr(1, display.find('.') - 1);
        return access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
    }

    std::string m_name;
    pid_t m_server = 0;
};

enum Platform { kOffscreen = 0, kX = 1 };
enum Style { kDefaultStyle = 0, kFusion = 1 };

Launch Run(const char* program, const Folder& folder, Platform platform, Style style)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
            std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_STYLE_OVERRIDE=", 18) != 0)
            env.emplace_back(*e);
    }
    if (platform == kOffscreen) {
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    } else {
        env.emplace_back("QT_QPA_PLATFORM=xcb");
        env.emplace_back("DISPLAY=" + XDisplay::name());
    }
    if (style == kFusion)
        env.emplace_back("QT_STYLE_OVERRIDE=Fusion");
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
    const auto platform = static_cast<Platform>(state.range(0));
    const auto style = static_cast<Style>(state.range(1));
    std::vector<double> kelmorraMs, bareMs, textMs, kelmorraMb, bareMb;
    try {
        const Folder folder;
        const char* const programs[] = {KELMORRA_FIRST_PAINT, BARE_WINDOW, TEXT_WINDOW};
        // One start of each first, so that none pays alone for cold caches.
        for (const char* program : programs)
            Run(program, folder, platform, style);

        // Each iteration starts the three in turn, each time beginning with the next one.
        std::size_t first = 0;
        for (auto _ : state) {
            Launch launches[3];
            for (std::size_t i = 0; i < 3; ++i) {
                const std::size_t which = (first + i) % 3;
                launches[which] = Run(programs[which], folder, platform, style);
            }
            first = (first + 1) % 3;
            state.SetIterationTime(launches[0].ms / 1000.0);
            kelmorraMs.push_back(launches[0].ms);
            bareMs.push_back(launches[1].ms);
            textMs.push_back(launches[2].ms);
            kelmorraMb.push_back(launches[0].peakMb);
            bareMb.push_back(launches[1].peakMb);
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
    state.counters["text_ms"] = Median(textMs);
    state.counters["text_ratio"] = Median(textMs) / Median(bareMs);
}

} // namespace

BENCHMARK(BM_StartupToFirstPaint)
    ->ArgNames({"x", "fusion"})
    ->Args({kOffscreen, kDefaultStyle})
    ->Args({kX, kDefaultStyle})
    ->Args({kOffscreen, kFusion})
    ->Args({kX, kFusion})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
