// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HTTP for the address-book and calendar servers, through libcurl: the system's certificates are
// always checked, plain http reaches only loopback and private addresses, and a password goes over
// TLS or to loopback only. Redirects are followed here, by those rules.
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmorra::sync {

// What ends a sync with status 1: the message says why.
class SyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Credentials {
    std::string user;
    std::string password;
    // The scheme, host and port of the address they were given for ("https://dav.example.org"):
    // they go to that origin alone.
    std::string origin;
    bool empty() const { return user.empty(); }
};

struct HttpRequest {
    std::string method;
    std::string url;
    std::string body;
    std::vector<std::string> headers; // "Depth: 1"
};

struct HttpResponse {
    long status = 0;
    std::string body;
    std::string etag; // the ETag header, quotes and all
    std::string url;  // the address that answered, after redirects
};

// The parts of an http or https address. An address of another scheme, or one that carries a user
// name or a password, is refused with a SyncError.
struct Url {
    std::string scheme; // "http", "https"
    std::string host;
    std::string port; // "" for the scheme's own
    std::string origin() const;
};
Url ParseUrl(const std::string& url);

// `reference` (an href of a server's answer, a Location) read against `base`.
std::string ResolveUrl(const std::string& base, const std::string& reference);

// Whether a numeric address is loopback (127.0.0.0/8, ::1) or of a private network (10/8,
// 172.16/12, 192.168/16, 169.254/16, fc00::/7, fe80::/10, and those as IPv4-mapped IPv6).
bool IsLoopbackAddress(const std::string& ip);
bool IsPrivateAddress(const std::string& ip);

class HttpClient {
public:
    // `log` gets the warnings, and with `verbose` a line for each request and answer (never a
    // password or an Authorization header).
    HttpClient(Credentials credentials, bool verbose, std::ostream& log);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request and follows up to five redirects, never from https to http. The
    // credentials go only to their own origin, also after a redirect. A failed
    // connection, a timeout or a refused address raises a SyncError; any HTTP status is returned.
    HttpResponse send(const HttpRequest& request);

private:
    HttpResponse once(const HttpRequest& request, bool withCredentials);

    Credentials m_credentials;
    bool m_verbose;
    std::ostream& m_log;
    std::vector<std::string> m_warned; // hosts already warned about plain http
    void* m_curl = nullptr;
};

} // namespace kelmorra::sync
