// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/handover.h"

#include "engine/descriptor.h"
#include "engine/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelmorra {
namespace {

// No request or reply comes near this; a longer line is no line of the protocol.
constexpr std::size_t kMaxLine = std::size_t{1} << 20;

// Formatting and parsing share this one test, so both sides agree on the set. Space and newline
// lie below 0x21, so an encoded value can neither split a word nor end the line early. Bytes from
// 0x80 up are outside the set.
bool Escaped(unsigned char c) { return c < 0x21 || c == '%' || c == '=' || c == 0x7F; }

bool IsKey(std::string_view word)
{
    // The empty word needs its own test, since all_of is true for an empty range.
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too: one byte must remain for the terminating zero,
    // which the memset has put there.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Waits until `fd` is ready for `events` (or broken); false when the deadline comes first.
bool WaitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        // Rounded up, so that 0.4 ms left becomes a wait of 1 ms; rounded down it would be 0 and
        // end the wait before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, events, 0};
        // The cap keeps the count within poll's int. When a slice runs out or a signal interrupts
        // it, the loop works out the remaining time afresh, so neither extends the deadline.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool SameUser(int connected)
{
    // The kernel supplies these credentials for the connected socket, so the other end cannot
    // state a user id of its own choosing.
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connected, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

} // namespace

long long SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<std::string> HandOverLine::value(std::string_view key) const
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    return std::nullopt;
}

std::vector<std::string> HandOverLine::values(std::string_view key) const
{
    std::vector<std::string> all;
    for (const auto& [k, v] : fields)
        if (k == key)
            all.push_back(v);
    return all;
}

std::string FormatHandOverLine(const HandOverLine& line)
{
    std::string text(kHandOverProtocol);
    text += ' ';
    text += line.kind;
    for (const auto& [key, value] : line.fields) {
        text += ' ';
        text += key;
        text += '=';
        // Only values are encoded: "a b%" becomes "a%20b%25". The kind and the keys go out as they
        // are, so a caller must pass words that IsKey accepts, or the receiver rejects the line.
        text += PercentEncode(value, [](unsigned char c) { return !Escaped(c); });
    }
    text += '\n';
    return text;
}

std::optional<HandOverLine> ParseHandOverLine(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::vector<std::string_view> words;
    // Two spaces in a row, or one at the end, give an empty word. It has no "=" and so fails the
    // whole line further down. Empty text gives one empty word and fails the count of two.
    for (std::size_t start = 0;;) {
        const std::size_t space = text.find(' ', start);
        words.push_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    if (words.size() < 2 || words[0] != kHandOverProtocol || !IsKey(words[1]))
        return std::nullopt;
    HandOverLine line;
    line.kind = std::string(words[1]);
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        // The key must not be empty, but the value may be: "message=" is a field with an empty
        // value.
        if (equals == std::string_view::npos || !IsKey(words[i].substr(0, equals)))
            return std::nullopt;
        std::optional<std::string> value = PercentDecode(words[i].substr(equals + 1), Escaped);
        if (!value)
            return std::nullopt;
        line.add(std::string(words[i].substr(0, equals)), std::move(*value));
    }
    return line;
}

std::optional<std::string> PrivateSocketFolder()
{
    struct stat st {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)
                                   ? std::string(runtime) + "/kelmorra"
                                   : "/tmp/kelmorra-" + std::to_string(::geteuid());
    // An existing folder is no failure here; whether it may be used is decided by the checks
    // below, which a newly made one goes through as well.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // Another user who made it first, a link to somewhere else, or a folder that others may enter
    // is no place for the socket: without one the program runs as in a read-only folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return std::nullopt;
    return folder;
}

std::string SocketPathOf(const std::string& folder)
{
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0)
        return {};
    const std::optional<std::string> sockets = PrivateSocketFolder();
    if (!sockets)
        return {};
    char name[64];
    // Device 0x803 and inode 0x1a2b give "/803-1a2b". Since the name comes from the folder's
    // identity, every path that leads to the folder finds the same socket. Two 64-bit numbers in
    // hex need at most 35 bytes with the terminator, so the buffer suffices.
    std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const std::string path = *sockets + name;
    sockaddr_un address;
    // The address is filled only to learn whether the path fits into one; a path too long for a
    // socket is reported as none.
    return FillAddress(path, address) ? path : std::string();
}

namespace {

enum class Connection { None, Made, QueueFull };

// Connects to the program at `socketPath` when the socket and the program are the user's.
Connection ConnectToProgram(const FileDescriptor& fd, const std::string& socketPath, Deadline deadline)
{
    sockaddr_un address;
    struct stat st {};
    // lstat does not follow a link, so a symbolic link at this path is refused even when it leads
    // to a socket of the user's.
    if (fd.get() < 0 || !FillAddress(socketPath, address) || ::lstat(socketPath.c_str(), &st) != 0 ||
        !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return Connection::None;
    while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        // On a non-blocking Unix socket EAGAIN means that the listener's queue is full, so a
        // program is there. Other errors, such as a refused connection on a leftover socket file,
        // mean that nobody listens.
        if (errno != EAGAIN)
            return Connection::None;
        if (std::chrono::steady_clock::now() >= deadline)
            return Connection::QueueFull;
        // A connect that failed this way is not pending, so there is nothing to poll for; it is
        // tried again after a short sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The file's owner was checked before connecting, but the process that listens is a separate
    // matter and is checked here.
    return SameUser(fd.get()) ? Connection::Made : Connection::None;
}

FileDescriptor NewSocket() { return FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)); }

} // namespace

bool ProgramListensAt(const std::string& socketPath)
{
    const FileDescriptor fd = NewSocket();
    // A full queue counts as listening too, since only a live listener has one.
    return ConnectToProgram(fd, socketPath, std::chrono::steady_clock::now() + std::chrono::milliseconds(500)) !=
           Connection::None;
}

HandOverCall CallRunningProgram(const std::string& socketPath, std::string_view request, Deadline deadline)
{
    HandOverCall call;
    const FileDescriptor fd = NewSocket();
    const Connection connection = ConnectToProgram(fd, socketPath, deadline);
    if (connection == Connection::None)
        return call;
    // Set before anything is sent, so that every early return below reports a program that was
    // reached but did not answer. After Silent the caller cannot know whether the request was
    // carried out.
    call.result = HandOverCall::Result::Silent;
    if (connection == Connection::QueueFull)
        return call;
    for (std::size_t sent = 0; sent < request.size();) {
        if (!WaitFor(fd.get(), POLLOUT, deadline))
            return call;
        // The socket may take only part of the request, hence the running offset. MSG_NOSIGNAL
        // makes a closed other end an error return; otherwise SIGPIPE would by default end this
        // process.
        const ssize_t n = ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return call;
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    for (;;) {
        const std::size_t end = reply.find('\n');
        if (end != std::string::npos) {
            // Whatever came after the first newline is dropped: the protocol has one reply line a
            // call.
            call.reply = reply.substr(0, end + 1);
            call.result = HandOverCall::Result::Answered;
            return call;
        }
        if (reply.size() > kMaxLine || !WaitFor(fd.get(), POLLIN, deadline))
            return call;
        char buffer[4096];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        // Zero bytes means that the other end closed before finishing its line; a partial reply is
        // not handed to the caller.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return call;
        if (n > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
}

ListeningSocket ListenAt(const std::string& socketPath)
{
    ListeningSocket listening;
    listening.path = socketPath;
    sockaddr_un address;
    if (!FillAddress(socketPath, address))
        return listening;
    // A socket left by a program that ended without removing it. The folder is the user's alone,
    // so the socket is made with the usual mask: nobody else can reach it.
    ::unlink(socketPath.c_str());
    FileDescriptor fd = NewSocket();
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return listening;
    struct stat st {};
    // The socket's identity is taken right after the bind, for StopListening to compare with
    // later. Failing here removes the file just made, so no dead socket stays behind.
    if (::lstat(socketPath.c_str(), &st) != 0 || ::listen(fd.get(), 50) != 0) {
        ::unlink(socketPath.c_str());
        return listening;
    }
    listening.device = st.st_dev;
    listening.inode = st.st_ino;
    // Ownership of the descriptor passes to the plain struct, so from here StopListening must
    // close it. On the earlier returns the FileDescriptor closes it by itself.
    listening.fd = fd.release();
    return listening;
}

void StopListening(ListeningSocket& socket)
{
    if (socket.fd < 0)
        return;
    ::close(socket.fd);
    // Marks the socket as stopped, so a second call does nothing and cannot close a descriptor
    // number that has since been reused.
    socket.fd = -1;
    struct stat st {};
    // Another program may have replaced the file at this path with its own socket; the comparison
    // leaves that one in place.
    if (::lstat(socket.path.c_str(), &st) == 0 && st.st_dev == socket.device && st.st_ino == socket.inode)
        ::unlink(socket.path.c_str());
}

int AcceptCaller(int listening)
{
    for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // A caller that gave up while queued must not hide those behind it, so the next is
            // tried. An empty queue gives EAGAIN and ends the loop with -1, which relies on the
            // listening socket being non-blocking.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        if (SameUser(fd))
            return fd;
        ::close(fd);
    }
}

} // namespace kelmorra
