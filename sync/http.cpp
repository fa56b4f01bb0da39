// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/http.h"

#include "engine/text.h"
#include "sync/Version.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace kelmorra::sync {
namespace {

// The largest answer read: a multiget of a hundred cards with their photos.
constexpr std::size_t kMaxAnswer = std::size_t{256} << 20;
// Counts redirects followed, so one call to send makes at most six requests.
constexpr int kMaxRedirects = 5;

// Owns a libcurl URL handle for one scope. get returns an empty string for a part that is absent
// as well as for one that fails, so callers cannot tell the two apart.
struct UrlHandle {
    CURLU* handle = curl_url();
    ~UrlHandle() { curl_url_cleanup(handle); }
    std::string get(CURLUPart part, unsigned flags = 0) const
    {
        char* value = nullptr;
        if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr)
            return {};
        std::string text = value;
        curl_free(value);
        return text;
    }
};

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 may have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the check before each request needs to know, and what it found.
struct Transport {
    bool plainHttp = false;
    bool withCredentials = false;
    std::string host;
    std::string connected; // the address connected to
    std::string refusal;   // set when the request was stopped before it was sent
};

// libcurl calls this once the connection stands but before the request goes out, so it judges the
// address really reached, whatever the name resolved to. It leaves its reason in refusal for once
// to raise. https passes without a look at the address.
int BeforeRequest(void* data, char* primaryIp, char*, int, int)
{
    auto& transport = *static_cast<Transport*>(data);
    transport.connected = primaryIp ? primaryIp : "";
    if (!transport.plainHttp)
        return CURL_PREREQFUNC_OK;
    if (!IsLoopbackAddress(transport.connected) && !IsPrivateAddress(transport.connected)) {
        transport.refusal = "plain http to " + transport.host + " (" + transport.connected +
                            ") is refused: it is not a loopback or private address; use https";
        return CURL_PREREQFUNC_ABORT;
    }
    if (transport.withCredentials && !IsLoopbackAddress(transport.connected)) {
        transport.refusal =
            "the password is not sent unencrypted to " + transport.host + " (" + transport.connected + "); use https";
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Appends one chunk of the answer; libcurl may call it many times. Returning fewer bytes than it
// was given makes libcurl stop with a write error, which once raises.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* target)
{
    auto& body = *static_cast<std::string*>(target);
    const std::size_t bytes = size * count;
    if (body.size() + bytes > kMaxAnswer)
        return 0; // ends the transfer with an error
    body.append(data, bytes);
    return bytes;
}

std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* target)
{
    auto& response = *static_cast<HttpResponse*>(target);
    const std::string_view line(data, size * count);
    // A status line opens a new header block, as after an interim 100 answer, so a tag from an
    // earlier block is forgotten.
    if (line.substr(0, 5) == "HTTP/")
        response.etag.clear();
    const std::size_t colon = line.find(':');
    // Header names are case-insensitive, hence Lower. The tag keeps its quotes and any W/ prefix;
    // only blanks and the line end are cut.
    if (colon != std::string_view::npos && Lower(std::string(line.substr(0, colon))) == "etag")
        response.etag = std::string(Trim(line.substr(colon + 1), " \t\r\n"));
    return size * count;
}

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

std::string Url::origin() const { return scheme + "://" + host + (port.empty() ? "" : ":" + port); }

Url ParseUrl(const std::string& text)
{
    UrlHandle url;
    // Without flags libcurl guesses no scheme, so a bare "example.org" is refused.
    if (curl_url_set(url.handle, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        throw SyncError("not an address: " + text);
    Url parts;
    parts.scheme = Lower(url.get(CURLUPART_SCHEME));
    if (parts.scheme != "http" && parts.scheme != "https")
        throw SyncError("not an http or https address: " + text);
    if (!url.get(CURLUPART_USER).empty() || !url.get(CURLUPART_PASSWORD).empty())
        throw SyncError("an address may not carry a user name or a password; give --user, and the password "
                        "through --password-command or the keyring");
    // Scheme and host are lowercased so that origins can be compared as plain text.
    parts.host = Lower(url.get(CURLUPART_HOST));
    parts.port = url.get(CURLUPART_PORT);
    return parts;
}

std::string ResolveUrl(const std::string& base, const std::string& reference)
{
    UrlHandle url;
    if (curl_url_set(url.handle, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.handle, CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
        throw SyncError("not an address: " + reference);
    return url.get(CURLUPART_URL);
}

bool IsLoopbackAddress(const std::string& ip)
{
    unsigned char bytes[16];
    if (inet_pton(AF_INET, ip.c_str(), bytes) == 1)
        return bytes[0] == 127;
    if (inet_pton(AF_INET6, ip.c_str(), bytes) != 1)
        return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(bytes, loopback, 16) == 0 || (std::memcmp(bytes, mapped, 12) == 0 && bytes[12] == 127);
}

// Loopback is not included, so callers test for it separately. Text that is no numeric address
// gives false, which BeforeRequest takes as a reason to refuse.
bool IsPrivateAddress(const std::string& ip)
{
    unsigned char bytes[16];
    const unsigned char* v4 = nullptr;
    if (inet_pton(AF_INET, ip.c_str(), bytes) == 1) {
        v4 = bytes;
    } else if (inet_pton(AF_INET6, ip.c_str(), bytes) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        // An IPv4 address mapped into IPv6 is judged by its last four bytes under the IPv4 rules.
        // Other IPv6 addresses pass as unique local (fc00::/7) or link-local (fe80::/10).
        if (std::memcmp(bytes, mapped, 12) == 0)
            v4 = bytes + 12;
        else
            return (bytes[0] & 0xFE) == 0xFC || (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80);
    } else {
        return false;
    }
    // The mask keeps the upper four bits, so 172.16 to 172.31 match and 172.32 does not. 169.254
    // is the IPv4 link-local range.
    return v4[0] == 10 || (v4[0] == 172 && (v4[1] & 0xF0) == 16) || (v4[0] == 192 && v4[1] == 168) ||
           (v4[0] == 169 && v4[1] == 254);
}

// One curl handle serves every request of this object, which lets connections be reused. The log
// stream is held by reference and must outlive the client.
HttpClient::HttpClient(Credentials credentials, bool verbose, std::ostream& log)
    : m_credentials(std::move(credentials)), m_verbose(verbose), m_log(log)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_curl = curl_easy_init();
    if (!m_curl)
        throw SyncError("cannot start the HTTP library");
}

HttpClient::~HttpClient()
{
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
    // The password's copy in this object is cleared; libcurl's own went with the handle.
    std::fill(m_credentials.password.begin(), m_credentials.password.end(), '\0');
}

// Follows redirects itself instead of leaving them to libcurl, so that each hop passes the checks
// here and in BeforeRequest. Only the address changes: method, body and headers are sent again as
// they were, so a PROPFIND stays a PROPFIND even after a 301 or 303.
HttpResponse HttpClient::send(const HttpRequest& request)
{
    HttpRequest current = request;
    for (int redirect = 0;; ++redirect) {
        // Decided anew for each hop, so a redirect to another host, scheme or port goes out
        // without the password.
        const bool withCredentials = !m_credentials.empty() && ParseUrl(current.url).origin() == m_credentials.origin;
        HttpResponse response = once(current, withCredentials);
        // A redirect without a usable location has an empty url and is returned as it stands, for
        // the caller to judge by its status.
        if (!IsRedirect(response.status) || response.url.empty())
            return response;
        if (redirect == kMaxRedirects)
            throw SyncError(request.url + ": more than " + std::to_string(kMaxRedirects) + " redirects");
        const Url from = ParseUrl(current.url);
        const Url to = ParseUrl(response.url);
        // Checked before the next request goes out. The step up from http to https is allowed.
        if (from.scheme == "https" && to.scheme == "http")
            throw SyncError(current.url + ": the server redirects from https to plain http (" + response.url +
                            "); refused");
        current.url = response.url;
    }
}

HttpResponse HttpClient::once(const HttpRequest& request, bool withCredentials)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    const Url url = ParseUrl(request.url);
    // Clears every option of the previous request, including login data and pointers to that
    // call's locals, but keeps open connections.
    curl_easy_reset(curl);

    Transport transport;
    transport.plainHttp = url.scheme == "http";
    transport.withCredentials = withCredentials;
    transport.host = url.host;
    HttpResponse response;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Gives up after 60 seconds below one byte per second. There is no limit on the total time, so
    // a large answer may take as long as it keeps moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "kelmorra-sync/" KELMORRA_VERSION);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, BeforeRequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transport);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
    // A proxy would be the address connected to: plain http goes straight to the server, so that
    // the address checked is the server's.
    if (transport.plainHttp)
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (withCredentials) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_credentials.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_credentials.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // These methods get a body even when it is empty, so that a length of 0 is sent. The custom
    // method set above replaces the POST that a body would otherwise imply. libcurl does not copy
    // the data, so request must live until the transfer ends.
    if (!request.body.empty() || request.method == "PUT" || request.method == "REPORT" ||
        request.method == "PROPFIND" || request.method == "MKCALENDAR") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // An empty Expect header stops libcurl from adding its own and waiting for a 100 answer before
    // it sends a larger body.
    struct curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl only borrows the list, so it is held until this method returns or throws.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> keep(headers, curl_slist_free_all);

    if (m_verbose)
        m_log << "> " << request.method << ' ' << request.url << '\n';
    const CURLcode result = curl_easy_perform(curl);
    // Looked at before the result code, because a refusal also ends the transfer with an error,
    // whose text would not say why.
    if (!transport.refusal.empty())
        throw SyncError(transport.refusal);
    if (result != CURLE_OK)
        throw SyncError(request.url + ": " + (error[0] ? error : curl_easy_strerror(result)));
    // Warns once per host for the life of the client, and only after a transfer has succeeded.
    if (transport.plainHttp && std::find(m_warned.begin(), m_warned.end(), transport.host) == m_warned.end()) {
        m_warned.push_back(transport.host);
        m_log << "kelmorra-sync: warning: " << url.origin() << " is reached by plain http, unencrypted ("
              << transport.connected << ")\n";
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (IsRedirect(response.status)) {
        char* location = nullptr;
        // libcurl gives the target as an absolute address, with a relative Location already
        // resolved. The string belongs to the handle, so it is copied before the next request.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        response.url = location ? location : "";
    } else {
        response.url = request.url;
    }
    if (m_verbose)
        m_log << "< " << response.status << '\n';
    return response;
}

} // namespace kelmorra::sync
