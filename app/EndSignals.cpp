// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EndSignals.h"

#include "app/SavePolicy.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};
// The pipe from the handler to the event loop: read end, write end.
int g_pipe[2] = {-1, -1};
int g_ending = 0;

extern "C" void OnEndSignal(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that ends the program.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void End(int signal)
{
    g_ending = signal;
    SavePeopleAtEndWithoutAsking();
    // A question box or a file dialog may be open: its own loop ends first, and the main loop, should
    // it start only then, ends at its first turn.
    const int status = 128 + signal;
    auto* again = new QTimer(QCoreApplication::instance());
    QObject::connect(again, &QTimer::timeout, again, [status] { QCoreApplication::exit(status); });
    again->start(0);
    QCoreApplication::exit(status);
}

} // namespace

void InstallEndSignalHandlers()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) {
        struct sigaction before {};
        if (::sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN)
            ::sigaction(signal, &before, nullptr);
    }
}

void WatchEndSignals(QObject* parent)
{
    if (g_pipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        int signal = 0;
        while (::read(g_pipe[0], &byte, 1) == 1)
            if (signal == 0)
                signal = byte;
        if (signal != 0 && g_ending == 0)
            End(signal);
    });
}
