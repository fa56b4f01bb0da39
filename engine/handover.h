// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running program's local socket, and what other programs of the user say to it over it.
//
// Where: one socket a locked folder, named after the folder's device and inode, in a folder only
// the user can enter: `$XDG_RUNTIME_DIR/kelmorra/`, or `/tmp/kelmorra-UID/` without a runtime
// folder. That folder is made 0700 and refused (no socket at all) when it is a link, no folder, not
// the user's or open to others. Both ends check who is at the other end (SO_PEERCRED): the program
// ignores callers of another user, a caller ignores a socket or a program of another user.
//
// What: the caller connects, sends one request line and reads one reply line; then both close.
// A line is words separated by single spaces and ended by "\n". The first word is the protocol
// and its version, "kelmorra/1"; the second is the kind of the request or reply; every further
// word is a field KEY=VALUE. A key is lower-case letters and "-"; a value is any bytes, with every
// byte below 0x21, "%", "=" and 0x7F written as "%" and two upper-case hex digits. A field may come
// more than once (one a file, in order). A line of another version, or a kind the receiver does
// not know, is answered "kelmorra/1 unknown" and changes nothing.
//
// Requests and their replies, version 1:
//   raise                                     -> raised
//       The program brings its main window (or the question in front of it) to the front.
//   add-vcard people=FILE vcard=FILE... [namedays=FILE calendar=N] [busy-at=MS]
//                                             -> done status=S saved=yes|no|nothing summary=TEXT
//                                                [message=TEXT]
//                                             -> failed message=TEXT
//                                             -> refused message=TEXT
//                                             -> busy
//       `kelmorra-data people add-vcard` on the running program's people file (every path
//       absolute). The program adds the contacts by the data tool's rules and answers with the
//       tool's summary line and exit status; `saved` says whether the people file was saved at
//       once, or the records joined the unsaved changes ("nothing": none were added); `message` is
//       what the tool prints as an error beside (the database is full, the save failed).
//       "failed": nothing was added (a file that cannot be read, no vCard file). "refused": FILE
//       is not the program's people file. "busy": a question, a file dialog or a save stayed open
//       until `busy-at` (SteadyMilliseconds() of the caller; without it, 9 s after the request).
//   sync-pull people=FILE change=CHANGE... [busy-at=MS]
//                                             -> done saved=yes|no|nothing result=RESULT...
//                                                [message=TEXT]
//                                             -> failed message=TEXT
//                                             -> refused message=TEXT
//                                             -> busy
//       `kelmorra-sync pull` on the running program's people file: the records to add and the
//       records to update by their key (interchange/records.h, EncodeChange), applied in order;
//       one RESULT a change (EncodeResult) with the key of the record it became. `saved` as for
//       add-vcard ("nothing": no record was added or changed), but "no" too while the database
//       holds unsaved changes of its own. "failed": a change the program cannot read; nothing was
//       changed. "refused" and "busy" as for add-vcard.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelmorra {

inline constexpr std::string_view kHandOverProtocol = "kelmorra/1";

// The data tool waits this long for the reply to a change it hands over; a program that cannot
// take the change by then (a question is open) answers "busy" a second earlier, at the time the
// request's `busy-at` names.
inline constexpr int kChangeReplyWaitMs = 10000;
inline constexpr int kBusyReplyMarginMs = 1000;

// The steady clock in whole milliseconds: CLOCK_MONOTONIC, the same for every process of the
// machine, so that a caller can name a moment of its own to the program.
long long SteadyMilliseconds();

struct HandOverLine {
    std::string kind;
    std::vector<std::pair<std::string, std::string>> fields;

    HandOverLine& add(std::string key, std::string value)
    {
        fields.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    // The first value of `key`, or nullopt.
    std::optional<std::string> value(std::string_view key) const;
    std::vector<std::string> values(std::string_view key) const;
};

// The line for `line`, "\n" included.
std::string FormatHandOverLine(const HandOverLine& line);
// A received line, without or with its "\n"; nullopt for another protocol or version, or a line
// that breaks the rules above.
std::optional<HandOverLine> ParseHandOverLine(std::string_view text);

// The user's private folder for the sockets, made when missing; nullopt when it cannot be used.
std::optional<std::string> PrivateSocketFolder();
// The socket of the program that holds the lock of the canonical folder `folder`; empty when there
// is no private socket folder or no such folder.
std::string SocketPathOf(const std::string& folder);

using Deadline = std::chrono::steady_clock::time_point;

struct HandOverCall {
    enum class Result {
        NoProgram, // no socket, nobody listens, or a socket or program of another user
        Answered,  // `reply` holds the reply line
        Silent,    // a program took the call but gave no whole line by the deadline
    };
    Result result = Result::NoProgram;
    std::string reply;
};
// Sends `request` (a line with its "\n") to the program at `socketPath` and waits for its reply
// until `deadline`, however the other end trickles its bytes.
HandOverCall CallRunningProgram(const std::string& socketPath, std::string_view request, Deadline deadline);

// Whether a program of this user listens at `socketPath`: it takes a connection, which is closed
// at once without a request.
bool ProgramListensAt(const std::string& socketPath);

struct ListeningSocket {
    int fd = -1;
    std::string path;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
// Listens at `socketPath`, replacing a socket left there by a program that ended without removing
// it. The listening socket is non-blocking; its fd is -1 when none can be made.
ListeningSocket ListenAt(const std::string& socketPath);
// Closes a listening socket and removes its file, while the path still names that socket.
void StopListening(ListeningSocket& socket);
// A waiting caller of this user, connected and non-blocking; -1 when none is waiting. Callers of
// another user are closed unanswered.
int AcceptCaller(int listening);

} // namespace kelmorra
