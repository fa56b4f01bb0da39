// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/secret.h"

#include "sync/http.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kelmorra::sync {
namespace {

// Tested before a block is added, so the output can pass it by less than one read buffer. Reading
// goes on beyond it and drops the rest, since a full pipe would block the command until the
// deadline.
constexpr std::size_t kMaxOutput = 64 * 1024;

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

} // namespace

// The steps are: start the command, read until it closes its output, wait for its end, then judge.
// Reading and waiting share one deadline. The password is cut out before the checks, so that the
// output buffer is cleared also when one of them throws.
std::string PasswordFromCommand(const std::string& command, int seconds)
{
    int pipeEnds[2];
    // Both ends close by themselves when the shell starts. The copy that dup2 makes as descriptor
    // 1 does not carry the flag and stays open as the command's output.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw SyncError("cannot run the password command");
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw SyncError("cannot run the password command");
    }
    // Parent and child both call setpgid, because either may run first and the group must exist
    // before it can be killed. The child leaves with _exit, so the parent's exit handlers and
    // buffered output are not run a second time; a shell that cannot start shows as status 127.
    if (child == 0) {
        // A process group of its own, so that a command that takes too long ends with all it started.
        ::setpgid(0, 0);
        // A command that asks for input gets end of file at once instead of waiting. Its error
        // output is left where this program's goes.
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(pipeEnds[1], 1);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(child, child);
    ::close(pipeEnds[1]);
    std::string output;
    // A fixed point on a clock that is never set back: a command that prints a byte now and then
    // gains no extra time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a millisecond is cut to 0 and counts as over. The test also keeps a negative
        // number from poll, which would take it as no limit.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // 0 means that the time ran out; a negative value is a failure of poll, which ends the
        // reading but is not reported as a timeout.
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is end of file, which comes when the last process holding the write end has closed it.
        if (n <= 0)
            break;
        if (output.size() < kMaxOutput)
            output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    // A command may close its output and go on: it has until the same deadline to end.
    int status = 0;
    // Until the deadline the child is asked after every 10 ms; past it, the group is killed and
    // the wait blocks. Either way the child is reaped and leaves no zombie.
    for (;;) {
        // The minus sign addresses the whole process group, so what the shell started ends too.
        if (timedOut)
            ::kill(-child, SIGKILL);
        const pid_t ended = ::waitpid(child, &status, timedOut ? 0 : WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            break;
        if (ended == 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                timedOut = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Without a line break find gives npos and the whole output is taken. "abc\r\nnote" gives
    // "abc\r" here and "abc" after the next step.
    std::string password = output.substr(0, output.find('\n'));
    std::fill(output.begin(), output.end(), '\0');
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    // Tested before the status, since a command killed at the deadline would otherwise be reported
    // as merely "killed".
    if (timedOut)
        throw SyncError("the password command gave no answer within " + std::to_string(seconds) + " s");
    // The exit code has a meaning only after a normal exit, so WIFEXITED comes first. A password
    // printed by a command that then fails is not used.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw SyncError("the password command failed (" +
                        (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status)) : std::string("killed")) +
                        ")");
    if (password.empty())
        throw SyncError("the password command printed no password");
    return password;
}

std::string PasswordFromKeyring(const std::string& url, const std::string& user)
{
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
    // Owned from here on, so the error is freed also when the throw below leaves; its message is
    // copied into the exception first.
    std::unique_ptr<GError, ErrorDeleter> error(raw);
    if (!service)
        throw SyncError(std::string("no password: no --password-command, and no Secret Service to look it up in (") +
                        (error ? error->message : "none running") + ")");
    std::unique_ptr<SecretService, decltype(&g_object_unref)> keepService(service, g_object_unref);

    // The table is made without free functions and only borrows its strings. `url` and `user`
    // outlive it, as it is released right after the search.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>("kelmorra"));
    g_hash_table_insert(attributes, const_cast<char*>("url"), const_cast<char*>(url.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("user"), const_cast<char*>(user.c_str()));
    // Without SECRET_SEARCH_UNLOCK: a locked item is found, and stays locked.
    raw = nullptr;
    // SECRET_SEARCH_ALL asks for all matches instead of one, so a locked item does not hide an
    // unlocked one. SECRET_SEARCH_LOAD_SECRETS brings the secrets along, which the loop reads.
    GList* items = secret_service_search_sync(
        service, nullptr, attributes, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &raw);
    g_hash_table_unref(attributes);
    error.reset(raw);
    if (error)
        throw SyncError(std::string("the Secret Service could not be searched: ") + error->message);

    std::string password;
    bool found = false;
    bool locked = false;
    for (GList* at = items; at; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        if (found)
            break;
        // Only noted: a later item that is open still gives the password.
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        if (SecretValue* value = secret_item_get_secret(item)) {
            // A secret that is not text gives null here, and the search goes on. The text belongs
            // to `value`, so it is copied before the unref.
            if (const gchar* text = secret_value_get_text(value)) {
                password = text;
                found = true;
            }
            secret_value_unref(value);
        }
    }
    // Before the throws below, so that the items are released on each way out.
    g_list_free_full(items, g_object_unref);
    if (found && !password.empty())
        return password;
    // Comes before the general message: a password may well exist, and unlocking helps where
    // storing another would not.
    if (locked)
        throw SyncError("keyring locked: the password for " + user + " at " + url +
                        " is in a locked keyring; unlock it, or give --password-command");
    throw SyncError("no password for " + user + " at " + url +
                    " in the keyring; store one with: secret-tool store --label=Kelmorra service kelmorra url '" + url +
                    "' user '" + user + "'");
}

} // namespace kelmorra::sync
