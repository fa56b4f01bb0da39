// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks that start programs share: a data folder (the bundled data, or the bundled
// data with a full people file), a virtual X server of their own on cores of its own, starting a
// program and reading what it printed, its wall time and its peak memory, and medians.
#include "engine/people.h"
#include "engine/today.h"
#include "first_paint_probe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What the people file of a folder holds.
enum class People {
    Bundled,   // the bundled file: no people
    Full,      // 255 records, each with all six events today
    Birthdays, // 255 records, each with its birthday today and no other event
};

// 255 records whose first `events` events are today, enabled, with a reminder, in the bundled
// file's groups.
inline std::string PeopleFileWithEventsToday(int events)
{
    using namespace kelmorra;
    const CivilDate today = CurrentDate();
    auto db = std::make_unique<PeopleDatabase>();
    const char* const groups[] = {"* nezaradene", "Rodina", "Priatelia",
                                  ("Pr\xE1"
                                   "ca")};
    for (const char* group : groups)
        db->Groups.names[db->GroupCount++].assign(group);
    const char* const firstNames[] = {"J\xE1n",     "M\xE1ria", "Peter",    "Zuzana",
                                      "\x8Eigmund", "Eva",      "Ladislav", "Ol'ga"};
    // Windows-1250; a literal is split where a letter would be read as a further hex digit.
    const char* const labels[] = {"Narodeniny",
                                  "Meniny",
                                  "V\xFDro\xE8ie svadby",
                                  ("Prv\xE1 sch\xF4"
                                   "dzka"),
                                  ("Prom\xF3"
                                   "cia"),
                                  ("N\xE1stup do pr\xE1"
                                   "ce")};
    db->PersonCount = static_cast<std::uint8_t>(kMaxPersons);
    for (std::size_t n = 0; n < kMaxPersons; ++n) {
        PersonRecord& person = db->Persons[n];
        person.FirstName.assign(firstNames[n % std::size(firstNames)]);
        person.Surname.assign("Dlhopriezviskov\xE1 " + std::to_string(n + 1));
        person.GroupNo = static_cast<std::uint8_t>(n % 5);
        for (int k = 0; k < events; ++k) {
            PersonEvent& event = person.Events[k];
            event.Day = static_cast<std::uint8_t>(today.day);
            event.Month = static_cast<std::uint8_t>(today.month - 1);
            event.Year = static_cast<std::uint16_t>(1950 + n % 60);
            event.Label.assign(labels[k]);
            event.Enabled = 1;
            event.WarnIndex = static_cast<std::uint8_t>(1 + (n + static_cast<std::size_t>(k)) % 8);
        }
    }
    return SerializePeople(*db);
}

// A data folder in the temporary folder, with a private runtime folder for the program's socket.
class Folder {
public:
    explicit Folder(People people = People::Bundled)
    {
        std::string pattern = (fs::temp_directory_path() / "kelmorra-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        fs::create_directory(m_path / "runtime");
        fs::permissions(m_path / "runtime", fs::perms::owner_all);
        for (const char* name : {"ndata.dat", "wdata.dat", "sdata.dat", "readme.txt", "nastav.dat", "osobne.dat"})
            fs::copy_file(fs::path(KELMORRA_DATA_DIR) / name, m_path / name);
        if (people != People::Bundled)
            Write("osobne.dat", PeopleFileWithEventsToday(people == People::Full ? 6 : 1));
    }
    ~Folder() { fs::remove_all(m_path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path runtime() const { return m_path / "runtime"; }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            throw std::runtime_error("cannot write " + (m_path / name).string());
    }

private:
    fs::path m_path;
};

inline std::string CoreList(const cpu_set_t& set)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            if (!text.empty())
                text += ',';
            text += std::to_string(cpu);
        }
    return text;
}

// A virtual X server started for this run on cores that the programs do not run on, and ended
// with it. With four or more cores the server gets up to two cores outside this process's own
// (those not given to it by taskset; when it has all of them, the last quarter, which this process
// then leaves); with fewer it shares them, and says so.
class XDisplay {
public:
    static const XDisplay& instance()
    {
        static XDisplay display;
        return display;
    }
    const std::string& name() const { return m_name; }
    // Where the server runs, for the benchmarks' labels.
    const std::string& placement() const { return m_placement; }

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
        cpu_set_t own;
        CPU_ZERO(&own);
        if (sched_getaffinity(0, sizeof own, &own) != 0)
            throw std::runtime_error("sched_getaffinity failed");
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        cpu_set_t server;
        CPU_ZERO(&server);
        if (online >= 4) {
            // Two cores are plenty for the server: the last ones that this process does not have.
            for (int cpu = static_cast<int>(online) - 1; cpu >= 0 && CPU_COUNT(&server) < 2; --cpu)
                if (!CPU_ISSET(cpu, &own))
                    CPU_SET(cpu, &server);
            if (CPU_COUNT(&server) == 0) {
                for (long cpu = online - std::max(1L, online / 4); cpu < online; ++cpu) {
                    CPU_SET(static_cast<int>(cpu), &server);
                    CPU_CLR(static_cast<int>(cpu), &own);
                }
                sched_setaffinity(0, sizeof own, &own);
            }
            m_placement = "Xvfb on cores " + CoreList(server) + ", programs on " + CoreList(own);
        } else {
            server = own;
            m_placement = "fewer than 4 cores: Xvfb shares the programs' cores " + CoreList(own);
        }
        std::fprintf(stderr, "%s\n", m_placement.c_str());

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
        // The server inherits the cores this process has while it starts it.
        sched_setaffinity(0, sizeof server, &server);
        const int failed = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv, environ);
        sched_setaffinity(0, sizeof own, &own);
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

    std::string m_name;
    std::string m_placement;
    pid_t m_server = 0;
};

enum Platform { kOffscreen = 0, kX = 1 };

// How one program is started: its arguments, the variables set on top of the environment (those
// of the platform and the runtime folder are set by WindowCommand) and its folder.
struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    fs::path folder;
};

struct Finished {
    int status = -1;    // exit status, -1 when it did not exit
    std::string output; // what it wrote on stdout
    double ms = 0;      // start to exit
    double peakMb = 0;  // peak resident memory
    long long startNs = 0;
};

// Starts a window program for `platform` with its runtime folder in `folder`.
inline Command WindowCommand(const char* program, const Folder& folder, Platform platform)
{
    Command command{{program}, {}, folder.path()};
    if (platform == kOffscreen) {
        command.env.emplace_back("QT_QPA_PLATFORM=offscreen");
    } else {
        command.env.emplace_back("QT_QPA_PLATFORM=xcb");
        command.env.emplace_back("DISPLAY=" + XDisplay::instance().name());
    }
    command.env.emplace_back("XDG_RUNTIME_DIR=" + folder.runtime().string());
    return command;
}

// The environment `command` runs in: this process's, without its platform, display and style and
// without what the command sets itself, then the command's own variables.
inline std::vector<std::string> Environment(const Command& command)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(command.env.begin(), command.env.end(),
                                          [&](const std::string& own) { return own.rfind(name, 0) == 0; });
        if (!replaced && name != "QT_QPA_PLATFORM=" && name != "DISPLAY=" && name != "QT_STYLE_OVERRIDE=")
            env.push_back(entry);
    }
    env.insert(env.end(), command.env.begin(), command.env.end());
    return env;
}

// Starts the program with nothing on its input, reads its output until it ends and waits for it.
inline Finished Run(const Command& command)
{
    std::vector<std::string> env = Environment(command);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = command.argv;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    for (int fd : {out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    if (!command.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());

    Finished finished;
    finished.startNs = ProbeNowNs();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        throw std::runtime_error("cannot start " + command.argv[0] + ": " + std::strerror(failed));
    }
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        finished.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    finished.ms = static_cast<double>(ProbeNowNs() - finished.startNs) / 1e6;
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return finished;
}

// Runs `measured` and `against` once an iteration, the one that goes first changing each time,
// both to end with status 0; the iteration's time is `measured`'s. Returns the times of each in
// milliseconds.
inline std::pair<std::vector<double>, std::vector<double>> RunInTurns(benchmark::State& state, const Command& measured,
                                                                      const Command& against)
{
    std::vector<double> measuredMs, againstMs;
    bool measuredFirst = true;
    for (auto _ : state) {
        Finished a, b;
        if (measuredFirst) {
            a = Run(measured);
            b = Run(against);
        } else {
            b = Run(against);
            a = Run(measured);
        }
        measuredFirst = !measuredFirst;
        if (a.status != 0 || b.status != 0)
            throw std::runtime_error((a.status != 0 ? measured : against).argv[0] + " failed");
        state.SetIterationTime(a.ms / 1000.0);
        measuredMs.push_back(a.ms);
        againstMs.push_back(b.ms);
    }
    return {measuredMs, againstMs};
}

// The medians of RunInTurns's times as counters MEASURED_ms and AGAINST_ms, and their ratio.
inline void CountTurns(benchmark::State& state, const std::string& measured, const std::vector<double>& measuredMs,
                       const std::string& against, const std::vector<double>& againstMs)
{
    state.counters[measured + "_ms"] = Median(measuredMs);
    state.counters[against + "_ms"] = Median(againstMs);
    state.counters["ratio"] = Median(measuredMs) / Median(againstMs);
}

} // namespace bench
