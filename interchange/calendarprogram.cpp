// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/calendarprogram.h"

#include "engine/descriptor.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Hands a calendar export to a separate process and collects the result. CalendarRequest packs the
// options and the serialized databases into one string of bytes, which PeopleCalendarFromProgram
// sends to the child while it gathers the child's output and error text. ReadCalendarRequest takes
// the same string apart on the child's side, so the two must agree on the four numbers of the head
// line and on the order of the images.
extern char** environ;

namespace kelmorra::interchange {
namespace {

// A connected pair of stream sockets: unlike a pipe, a write to one whose reader has gone fails
// with an error (MSG_NOSIGNAL) instead of a signal that would end the caller.
void StreamPair(FileDescriptor& ours, FileDescriptor& theirs)
{
    int fds[2];
    // Close-on-exec keeps the child from inheriting both ends of each pair. If it held a copy of
    // our end of its own input, it would never see that input end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw CalendarProgramError(std::string("cannot make a channel for the calendar: ") + std::strerror(errno));
    ours = FileDescriptor(fds[0]);
    theirs = FileDescriptor(fds[1]);
}

// Takes a whole decimal number with an optional minus. Empty text, a leading space or anything
// after the digits, as in "12x", is refused.
long long Number(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw CalendarProgramError("a malformed calendar request");
    return value;
}

} // namespace

std::string CalendarRequest(const PeopleDatabase& db, const CalendarExport& options)
{
    const std::string people = SerializePeople(db);
    const std::string nameDays = options.nameDays ? options.nameDays->Serialize() : std::string();
    std::ostringstream out;
    // Without name days, the year 2005 and a people image of 900 bytes give the head "2005 -1 900
    // 0".
    out << options.thisYear << ' ' << (options.nameDays ? options.nameDayCalendar : -1) << ' ' << people.size() << ' '
        << nameDays.size() << '\n'
        << people << nameDays;
    return out.str();
}

void ReadCalendarRequest(std::string_view bytes, ReadRequest& request)
{
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos)
        throw CalendarProgramError("a calendar request without its head");
    std::string_view head = bytes.substr(0, end);
    long long fields[4];
    // The last field has no space after it, so it takes the rest and leaves the head empty. A
    // missing field reaches Number as empty text and raises; a fifth one stays in the head and is
    // refused below.
    for (long long& field : fields) {
        const std::size_t space = head.find(' ');
        field = Number(head.substr(0, space));
        head = space == std::string_view::npos ? std::string_view() : head.substr(space + 1);
    }
    const std::string_view body = bytes.substr(end + 1);
    // The two sizes must fill the body exactly. Negative ones are ruled out first, and two
    // non-negative long longs cannot overflow the unsigned sum.
    if (!head.empty() || fields[2] < 0 || fields[3] < 0 ||
        static_cast<unsigned long long>(fields[2]) + static_cast<unsigned long long>(fields[3]) != body.size())
        throw CalendarProgramError("a malformed calendar request");
    const auto peopleSize = static_cast<std::size_t>(fields[2]);
    ParsePeople(body.substr(0, peopleSize), request.people);
    request.options = CalendarExport{};
    request.options.thisYear = static_cast<int>(fields[0]);
    if (fields[1] >= 0) {
        request.nameDays = NameDayDatabase::Parse(body.substr(peopleSize));
        // The options point into the request itself, so the request must stay in place for as long
        // as its options are used.
        request.options.nameDays = &request.nameDays;
        request.options.nameDayCalendar = static_cast<int>(fields[1]);
    }
}

std::string CalendarProgramBeside()
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink cuts a long path short without an error, so a result that fills the buffer counts
    // as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size())
        throw CalendarProgramError("cannot find the program's own folder");
    self.resize(static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + "kelmorra-ics";
}

std::string PeopleCalendarFromProgram(const std::string& program, const PeopleDatabase& db,
                                      const CalendarExport& options)
{
    const std::string request = CalendarRequest(db, options);
    FileDescriptor input, childInput, output, childOutput, errors, childErrors;
    StreamPair(input, childInput);
    StreamPair(output, childOutput);
    StreamPair(errors, childErrors);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not carry close-on-exec, so these three stay open in the
    // child.
    posix_spawn_file_actions_adddup2(&actions, childInput.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childErrors.get(), STDERR_FILENO);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    // By its path, never looked up on the PATH.
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends: while it held them, the reads below
    // would never reach the end of the output and the loop would not finish.
    childInput = FileDescriptor();
    childOutput = FileDescriptor();
    childErrors = FileDescriptor();
    // posix_spawn returns the error number itself, so the message uses that and not errno.
    if (failed)
        throw CalendarProgramError("cannot start " + program + ": " + std::strerror(failed));

    // The exporter reads its whole request before it writes anything, yet both ends are watched
    // together so that neither side can wait on the other.
    std::string calendar, message;
    std::size_t sent = 0;
    if (request.empty())
        input = FileDescriptor();
    // Runs until both outputs have ended. An entry with a negative descriptor is skipped by poll
    // and gets no events, so a closed channel can stay in the array.
    while (output.get() >= 0 || errors.get() >= 0) {
        pollfd watched[3] = {{input.get(), POLLOUT, 0}, {output.get(), POLLIN, 0}, {errors.get(), POLLIN, 0}};
        if (::poll(watched, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents) {
            // Sends only what fits now; waiting here could block both sides if the child were
            // itself waiting for its output to be read.
            const ssize_t n =
                ::send(input.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            // Closing after the last byte gives the child its end of input, which it reads up to
            // before it starts. A failed send closes the channel too, and the exit status then
            // decides the outcome.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == request.size())
                input = FileDescriptor();
        }
        for (auto [index, fd, text] : {std::tuple{1, &output, &calendar}, std::tuple{2, &errors, &message}}) {
            if (!watched[index].revents)
                continue;
            char buffer[16384];
            // A hangup can be reported while bytes are still unread, so only a read of zero or a
            // real error closes the channel.
            const ssize_t n = ::read(fd->get(), buffer, sizeof buffer);
            if (n > 0)
                text->append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                *fd = FileDescriptor();
        }
    }
    // If the child closed its outputs before taking the whole request, this ends its input, so
    // that it does not wait for more while we wait for its exit.
    input = FileDescriptor();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit status of 0 with no output is a failure as well. The child's error text, without its
    // trailing newlines, becomes the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || calendar.empty()) {
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw CalendarProgramError(program + (message.empty() ? std::string(" failed") : ": " + message));
    }
    return calendar;
}

} // namespace kelmorra::interchange
