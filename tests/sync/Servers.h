// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real servers for the sync tests, each a child process on 127.0.0.1 at a free port with its data
// in the test's folder, stopped when the object goes.
#include "TestSupport.h"
#include "ToolRun.h"

#include "sync/dav.h"
#include "sync/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace kelmorra::test {

inline int FreePort(const char* host = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, host, &address.sin_addr);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

inline bool Accepts(const char* host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host, &address.sin_addr);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts `argv` with its output in `logFile` and waits until `host`:`port` takes connections.
    bool start(const std::vector<std::string>& argv, const std::string& logFile, int port,
               const char* host = "127.0.0.1")
    {
        m_log = std::filesystem::absolute(logFile).string();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            std::FILE* log = std::fopen(m_log.c_str(), "w");
            ::dup2(::fileno(log), 1);
            ::dup2(::fileno(log), 2);
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        for (int i = 0; i < 300; ++i) {
            if (Accepts(host, port))
                return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        stop();
        return false;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(-m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    bool running() const { return m_pid > 0 && ::kill(m_pid, 0) == 0; }
    pid_t pid() const { return m_pid; }
    std::string log() const { return ReadFile(m_log); }

    // How many lines of the log hold `part`.
    std::size_t count(const std::string& part) const
    {
        std::istringstream lines(log());
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line);)
            n += Has(line, part) ? 1 : 0;
        return n;
    }

private:
    pid_t m_pid = -1;
    std::string m_log;
};

// Radicale with user "alice", password "secret", its storage in `folder`.
class Radicale {
public:
    explicit Radicale(const std::filesystem::path& folder) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        WriteFile((folder / "users").string(), "alice:secret\n");
        start();
    }

    bool start()
    {
        port = port ? port : FreePort();
        WriteFile((m_folder / "config").string(),
                  "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                      "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + (m_folder / "users").string() +
                      "\nhtpasswd_encryption = plain\ndelay = 0\n[storage]\nfilesystem_folder = " +
                      (m_folder / "storage").string() +
                      "\n[rights]\ntype = owner_only\n[web]\ntype = none\n"
                      "[logging]\nlevel = info\n");
        up = std::filesystem::exists("/usr/bin/radicale") &&
             process.start({"/usr/bin/radicale", "--config", (m_folder / "config").string()},
                           (m_folder / ("log-" + std::to_string(++m_starts))).string(), port);
        return up;
    }

    std::string root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    int port = 0;
    bool up = false;
    ServerProcess process;

private:
    std::filesystem::path m_folder;
    int m_starts = 0;
};

// xandikos without a login, with its default address book and calendar.
class Xandikos {
public:
    explicit Xandikos(const std::filesystem::path& folder) : port(FreePort())
    {
        up = std::filesystem::exists("/usr/bin/xandikos") &&
             process.start({"/usr/bin/xandikos", "--defaults", "-d", (folder / "data").string(), "-l", "127.0.0.1",
                            "-p", std::to_string(port)},
                           (folder.string() + "-log"), port);
    }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    int port;
    bool up = false;
    ServerProcess process;
};

// The misbehaving server of tests/scripts/fake_dav.py.
class FakeDav {
public:
    FakeDav(const std::string& mode, const std::string& arg = {}, const char* host = "127.0.0.1")
        : port(FreePort(host)), m_host(host), m_tls(mode == "tls")
    {
        up = process.start({"/usr/bin/python3", KELMORRA_SOURCE_DIR "/tests/scripts/fake_dav.py", host,
                            std::to_string(port), mode, arg},
                           "fake-" + mode + "-" + std::to_string(port) + ".log", port, host);
    }
    std::string root() const { return (m_tls ? "https://" : "http://") + m_host + ":" + std::to_string(port) + "/"; }

    int port;
    bool up = false;
    ServerProcess process;

private:
    std::string m_host;
    bool m_tls;
};

// Requests of the tests' own, through the sync's HTTP client, to set up and change the server.
class Dav {
public:
    Dav(std::string root, std::string user = "alice", std::string password = "secret")
        : m_root(std::move(root)), m_log(),
          m_http({std::move(user), std::move(password), sync::ParseUrl(m_root).origin()}, false, m_log)
    {
    }
    long send(const std::string& method, const std::string& path, const std::string& body = {},
              std::vector<std::string> headers = {})
    {
        return m_http.send({method, m_root + path, body, std::move(headers)}).status;
    }
    std::string get(const std::string& path) { return m_http.send({"GET", m_root + path, {}, {}}).body; }
    // The resources of a collection, by address.
    std::vector<std::string> items(const std::string& path)
    {
        std::vector<std::string> urls;
        for (const sync::Listed& item : sync::ListCollection(m_http, m_root + path))
            urls.push_back(item.url);
        return urls;
    }
    std::string getUrl(const std::string& url) { return m_http.send({"GET", url, {}, {}}).body; }
    long addressBook(const std::string& path, const std::string& name)
    {
        return send("MKCOL", path,
                    "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                    "<d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                    "<d:displayname>" +
                        name + "</d:displayname></d:prop></d:set></d:mkcol>",
                    {"Content-Type: application/xml"});
    }
    long putCard(const std::string& path, const std::string& card)
    {
        return send("PUT", path, card, {"Content-Type: text/vcard"});
    }

private:
    std::string m_root;
    std::ostringstream m_log;
    sync::HttpClient m_http;
};

// A vCard 3.0 of one person; an empty `bday` leaves BDAY out.
inline std::string Card(const std::string& uid, const std::string& first, const std::string& surname,
                        const std::string& bday, const std::string& more = {})
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + surname + ";" + first + ";;;\r\nFN:" + first + " " +
           surname + "\r\n" + (bday.empty() ? std::string() : "BDAY:" + bday + "\r\n") + more + "END:VCARD\r\n";
}

} // namespace kelmorra::test
