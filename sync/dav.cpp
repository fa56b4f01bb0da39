// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/dav.h"

#include "engine/text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace kelmorra::sync {
namespace {

// Elements are matched by these namespace names, not by prefix, since each server picks its own
// prefixes.
constexpr const char* kDav = "DAV:";
constexpr const char* kCardDav = "urn:ietf:params:xml:ns:carddav";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";
// The most hrefs sent in one REPORT, which bounds the size of both the request and its answer.
constexpr std::size_t kMultigetBatch = 100;

// True for an element with this namespace and local name, so "D:href" and "d:href" match alike
// when both prefixes stand for "DAV:". Text nodes, elements without a namespace and a null node
// give false, which lets callers pass a missing root or walk mixed children without tests of their
// own.
bool Is(const xmlNode* node, const char* ns, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string Text(const xmlNode* node)
{
    // libxml2 returns a fresh copy with the text of all nested nodes joined, and the caller has to
    // free it. The std::string is built before that.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string Trimmed(const std::string& text) { return std::string(Trim(text, " \t\r\n")); }

// The first DAV:href inside `node`, read against `base`.
std::string HrefIn(const xmlNode* node, const std::string& base)
{
    for (const xmlNode* child = node->children; child; child = child->next)
        if (Is(child, kDav, "href")) {
            const std::string href = Trimmed(Text(child));
            // An empty href counts as none, because callers use empty() to tell whether the server
            // named an address.
            return href.empty() ? std::string() : ResolveUrl(base, href);
        }
    return {};
}

// "HTTP/1.1 200 OK" -> 200.
int StatusOf(const std::string& line)
{
    // A line without a space gives 0, which fails every 2xx test in this code. atoi stops at the
    // blank after the number, so "HTTP/1.1 404 Not Found" gives 404.
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return 0;
    return std::atoi(line.c_str() + space + 1);
}

// Adds the known properties of one prop element to the resource and ignores the rest. It may run
// several times for one resource, once per successful propstat, so it leaves alone what is not
// mentioned.
void TakeProperties(const xmlNode* prop, DavResource& resource, const std::string& base)
{
    for (const xmlNode* p = prop->children; p; p = p->next) {
        if (Is(p, kDav, "getetag")) {
            resource.etag = Trimmed(Text(p));
        } else if (Is(p, kDav, "displayname")) {
            resource.displayName = Trimmed(Text(p));
        } else if (Is(p, kDav, "resourcetype")) {
            for (const xmlNode* type = p->children; type; type = type->next) {
                // One resourcetype lists several types, such as collection and addressbook
                // together, so each flag is kept once it has been seen, whatever the order.
                resource.collection = resource.collection || Is(type, kDav, "collection");
                resource.addressBook = resource.addressBook || Is(type, kCardDav, "addressbook");
                resource.calendar = resource.calendar || Is(type, kCalDav, "calendar");
            }
        } else if (Is(p, kDav, "current-user-principal")) {
            resource.principal = HrefIn(p, base);
        } else if (Is(p, kCardDav, "addressbook-home-set")) {
            resource.addressBookHome = HrefIn(p, base);
        } else if (Is(p, kCalDav, "calendar-home-set")) {
            resource.calendarHome = HrefIn(p, base);
        } else if (Is(p, kCardDav, "address-data") || Is(p, kCalDav, "calendar-data")) {
            // Kept untrimmed, unlike the other values, since line breaks are part of a card's or
            // an event's text.
            resource.data = Text(p);
        }
    }
}

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The props text is pasted into the body as it is, so it must be well-formed and use the prefixes
// d, card and cal declared here. The status is left to the caller: some raise an error on anything
// but 207, others treat it as no answer.
HttpResponse Propfind(HttpClient& http, const std::string& url, int depth, const std::string& props)
{
    return http.send({"PROPFIND",
                      url,
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<d:propfind xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\" "
                      "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:prop>" +
                          props + "</d:prop></d:propfind>",
                      {"Depth: " + std::to_string(depth), "Content-Type: application/xml; charset=utf-8"}});
}

} // namespace

std::string EtagOf(HttpClient& http, const std::string& url)
{
    const HttpResponse response = Propfind(http, url, 0, "<d:getetag/>");
    // Any other status, a 404 included, gives the same empty result as a resource without a tag.
    // Transport errors and a 207 whose body is no multistatus still raise SyncError.
    if (response.status != 207)
        return {};
    // Depth 0 asks about the address alone, so the first response is taken and the loop never goes
    // round twice.
    for (const DavResource& resource : ParseMultistatus(response.body, response.url))
        return resource.etag;
    return {};
}

namespace {

// Asks for everything Discover may need in one request: whether the address is a collection
// itself, and if not, the home or principal that leads on.
const std::string kDiscoveryProps = "<d:resourcetype/><d:displayname/><d:current-user-principal/>"
                                    "<card:addressbook-home-set/><cal:calendar-home-set/>";

bool IsKind(const DavResource& resource, CollectionKind kind)
{
    return kind == CollectionKind::AddressBook ? resource.addressBook : resource.calendar;
}

const std::string& HomeOf(const DavResource& resource, CollectionKind kind)
{
    return kind == CollectionKind::AddressBook ? resource.addressBookHome : resource.calendarHome;
}

// The path of an address without a last "/", for comparing a collection's addresses.
std::string Bare(const std::string& url)
{
    std::string path = url;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// PROPFIND depth 0 on `url`: its own response, or nullopt for an answer that is no multistatus
// of 2xx (the caller goes on to the well-known address).
std::optional<DavResource> Describe(HttpClient& http, const std::string& url, std::string& answeredUrl)
{
    const HttpResponse response = Propfind(http, url, 0, kDiscoveryProps);
    // A refused login is raised at once. Returned as nullopt it would send Discover on to the
    // well-known address and could end as "no service found", hiding the real cause.
    if (response.status == 401)
        FailWithStatus(url, response.status);
    if (response.status != 207)
        return std::nullopt;
    // The address after redirects, against which the hrefs are read. It is set only on a 207, so
    // otherwise the caller's value stays as it was.
    answeredUrl = response.url;
    std::vector<DavResource> resources = ParseMultistatus(response.body, response.url);
    if (resources.empty())
        return std::nullopt;
    // Prefers the response about the address itself in case the server sends several, and falls
    // back to the first when none matches, for instance when the server writes its own address
    // another way.
    for (DavResource& resource : resources)
        if (Bare(resource.url) == Bare(response.url))
            return std::move(resource);
    return std::move(resources.front());
}

// Depth 1 returns the home itself along with its direct children; the test of the kind drops the
// home when it is a plain collection, and any children of the other kind. An empty result is no
// error here.
std::vector<Collection> CollectionsOf(HttpClient& http, const std::string& home, CollectionKind kind)
{
    const HttpResponse response = Propfind(http, home, 1, "<d:resourcetype/><d:displayname/>");
    if (response.status != 207)
        FailWithStatus(home, response.status);
    std::vector<Collection> found;
    for (const DavResource& resource : ParseMultistatus(response.body, response.url))
        if (IsKind(resource, kind) && resource.status / 100 == 2)
            found.push_back({resource.url, resource.displayName});
    return found;
}

} // namespace

// Never returns. A status without a known reason, such as 405, is reported by its number alone.
void FailWithStatus(const std::string& url, long status)
{
    std::string why;
    if (status == 401)
        why = " (wrong user or password)";
    else if (status == 403)
        why = " (not allowed)";
    else if (status == 404)
        why = " (not found)";
    else if (status >= 500)
        why = " (server error)";
    throw SyncError(url + ": the server answered " + std::to_string(status) + why);
}

// Escapes in a single pass, so "a&b" becomes "a&amp;b", and text that is already escaped would be
// escaped again. Pass raw text only.
std::string XmlEscape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Turns each response that has an href into one DavResource, in the order of the answer. Relative
// hrefs are read against base, so pass the address that answered, after redirects, and not the one
// first asked.
std::vector<DavResource> ParseMultistatus(std::string_view xml, const std::string& base)
{
    // No network, no entities expanded, no DTD loaded: the answer is data, never a program.
    std::unique_ptr<xmlDoc, DocDeleter> doc(
        xmlReadMemory(xml.data(), static_cast<int>(std::min<std::size_t>(xml.size(), INT32_MAX)), base.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    // A body that cannot be parsed leaves doc null and so root null, and the check below reports
    // that the same way as a wrong root element.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!Is(root, kDav, "multistatus"))
        throw SyncError(base + ": the answer is not a WebDAV multistatus");
    std::vector<DavResource> resources;
    for (const xmlNode* response = root->children; response; response = response->next) {
        if (!Is(response, kDav, "response"))
            continue;
        DavResource resource;
        for (const xmlNode* part = response->children; part; part = part->next) {
            // Only the first href is kept, as a response may carry several when they share one
            // status.
            if (Is(part, kDav, "href") && resource.href.empty()) {
                resource.href = Trimmed(Text(part));
            } else if (Is(part, kDav, "status")) {
                resource.status = StatusOf(Trimmed(Text(part)));
            } else if (Is(part, kDav, "propstat")) {
                // The status usually follows the prop in a propstat, so both are collected before
                // deciding whether the properties count.
                int status = 0;
                const xmlNode* prop = nullptr;
                for (const xmlNode* p = part->children; p; p = p->next) {
                    if (Is(p, kDav, "status"))
                        status = StatusOf(Trimmed(Text(p)));
                    else if (Is(p, kDav, "prop"))
                        prop = p;
                }
                // With a 200 propstat for getetag and a 404 one for displayname, the resource has
                // status 200, its tag and an empty name. If no propstat succeeds and the response
                // has no status of its own, the status stays 0 and callers that test for 2xx drop
                // it.
                if (resource.status == 0 && status / 100 == 2)
                    resource.status = status;
                if (prop && status / 100 == 2)
                    TakeProperties(prop, resource, base);
            }
        }
        if (resource.href.empty())
            continue;
        resource.url = ResolveUrl(base, resource.href);
        resources.push_back(std::move(resource));
    }
    return resources;
}

// Tries the cheapest route first: the address itself, then its home set, then the home set of its
// principal. The well-known address is asked only when the given one leads nowhere. Each step
// needs the answer of the one before, and the last lists the home's collections.
Discovery Discover(HttpClient& http, const std::string& url, CollectionKind kind)
{
    std::string answered = url;
    std::optional<DavResource> self = Describe(http, url, answered);
    if (self && IsKind(*self, kind))
        return {{{answered, self->displayName}}, {}};
    // An answer that names neither a home nor a principal is as much a dead end as no answer. The
    // well-known address then replaces self altogether.
    if (!self || (HomeOf(*self, kind).empty() && self->principal.empty())) {
        // The host's well-known address, which redirects to where the service is.
        const std::string wellKnown =
            ParseUrl(url).origin() +
            (kind == CollectionKind::AddressBook ? "/.well-known/carddav" : "/.well-known/caldav");
        self = Describe(http, wellKnown, answered);
        if (self && IsKind(*self, kind))
            return {{{answered, self->displayName}}, {}};
    }
    if (!self)
        throw SyncError(url + ": no " + (kind == CollectionKind::AddressBook ? "CardDAV" : "CalDAV") +
                        " service found there or at its well-known address");
    std::string home = HomeOf(*self, kind);
    // A second hop: many servers give the home set only on the principal's own resource. If that
    // cannot be described, home stays empty and the error below follows.
    if (home.empty() && !self->principal.empty()) {
        std::string principalUrl;
        if (const std::optional<DavResource> principal = Describe(http, self->principal, principalUrl))
            home = HomeOf(*principal, kind);
    }
    if (home.empty())
        throw SyncError(url + ": the server names no " +
                        (kind == CollectionKind::AddressBook ? "address book" : "calendar") + " home");
    return {CollectionsOf(http, home, kind), home};
}

// The depth 1 answer also covers the collection itself. It is dropped by its type, and by
// comparing addresses in case the server gives it no type.
std::vector<Listed> ListCollection(HttpClient& http, const std::string& url)
{
    const HttpResponse response = Propfind(http, url, 1, "<d:resourcetype/><d:getetag/>");
    if (response.status != 207)
        FailWithStatus(url, response.status);
    std::vector<Listed> listed;
    for (const DavResource& resource : ParseMultistatus(response.body, response.url))
        if (!resource.collection && resource.status / 100 == 2 && Bare(resource.url) != Bare(url))
            listed.push_back({resource.href, resource.url, resource.etag});
    return listed;
}

// Sends one REPORT per batch: 250 resources go as 100, 100 and 50, and an empty list sends
// nothing. A batch answered with anything but 207 raises an error, and the results of earlier
// batches are lost with it.
std::vector<DavResource> Multiget(HttpClient& http, const std::string& collection, CollectionKind kind,
                                  const std::vector<Listed>& resources)
{
    const bool cards = kind == CollectionKind::AddressBook;
    std::vector<DavResource> fetched;
    for (std::size_t start = 0; start < resources.size(); start += kMultigetBatch) {
        // The prefix x stands for the CardDAV or the CalDAV namespace, so both kinds share one
        // layout and differ only in element names.
        std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<x:") +
                           (cards ? "addressbook-multiget" : "calendar-multiget") + " xmlns:d=\"DAV:\" xmlns:x=\"" +
                           (cards ? kCardDav : kCalDav) +
                           "\"><d:prop><d:getetag/><x:" + (cards ? "address-data" : "calendar-data") + "/></d:prop>";
        // Sends the href as the server wrote it, not the resolved url. It is escaped because an
        // address may contain "&".
        for (std::size_t i = start; i < std::min(resources.size(), start + kMultigetBatch); ++i)
            body += "<d:href>" + XmlEscape(resources[i].href) + "</d:href>";
        body += std::string("</x:") + (cards ? "addressbook-multiget" : "calendar-multiget") + ">";
        const HttpResponse response =
            http.send({"REPORT", collection, body, {"Depth: 1", "Content-Type: application/xml; charset=utf-8"}});
        if (response.status != 207)
            FailWithStatus(collection, response.status);
        // A resource deleted since the listing comes back with a 404 status and is left out, so
        // the result can be shorter than the request. Match by url, not by position.
        for (DavResource& resource : ParseMultistatus(response.body, response.url))
            if (resource.status / 100 == 2)
                fetched.push_back(std::move(resource));
    }
    return fetched;
}

} // namespace kelmorra::sync
