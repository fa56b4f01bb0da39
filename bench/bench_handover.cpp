// SPDX-License-Identifier: GPL-3.0-or-later
// A second start in a folder where the program runs: from starting the process until it has
// handed over to the running program and ended (handover_ms), against `kelmorra --version` of the
// same build, which starts and ends without a window (version_ms), started alternately under X (a
// virtual X server of this benchmark's own, see Launch.h), with the full people file.
#include "Launch.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <tuple>

namespace {

using namespace bench;

// The running program: started once, ended with the benchmark.
class Running {
public:
    explicit Running(const Command& command)
    {
        std::vector<std::string> env = Environment(command);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = command.argv[0];
        char* argv[] = {program.data(), nullptr};
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("cannot start " + program);
    }
    ~Running()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    pid_t m_pid = 0;
};

void BM_HandOver(benchmark::State& state)
{
    std::vector<double> handoverMs, versionMs;
    try {
        const Folder folder(People::Full);
        const Command second = WindowCommand(KELMORRA, folder, kX);
        Command version = second;
        version.argv.emplace_back("--version");
        state.SetLabel(XDisplay::instance().placement());
        const Running first(second);
        // Until the first program answers: a second start then ends with status 0 at once.
        for (int tries = 0;; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (Run(second).status == 0)
                break;
            if (tries == 50)
                throw std::runtime_error("the first program did not answer");
        }
        Run(version);
        std::tie(handoverMs, versionMs) = RunInTurns(state, second, version);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    CountTurns(state, "handover", handoverMs, "version", versionMs);
}

} // namespace

BENCHMARK(BM_HandOver)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
