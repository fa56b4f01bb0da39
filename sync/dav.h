// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// WebDAV for address books and calendars (RFC 4918, 6352, 4791, 6764): the answers read with
// libxml2, finding the collections, listing and fetching their resources.
#include "sync/http.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelmorra::sync {

// One <response> of a multistatus answer, with the properties of its 2xx <propstat>.
struct DavResource {
    std::string href; // as the server wrote it
    std::string url;  // the href read against the request's address
    int status = 0;   // of the response itself, else of its first propstat
    std::string etag;
    std::string displayName;
    bool collection = false;
    bool addressBook = false;
    bool calendar = false;
    std::string principal;       // current-user-principal, an address
    std::string addressBookHome; // addressbook-home-set, an address
    std::string calendarHome;    // calendar-home-set, an address
    std::string data;            // address-data or calendar-data
};

// The responses of a multistatus answer to a request sent to `base`. Anything else (no XML, or XML
// whose root is not DAV:multistatus) raises a SyncError naming `base`.
std::vector<DavResource> ParseMultistatus(std::string_view xml, const std::string& base);

// Text for an XML element's content.
std::string XmlEscape(std::string_view text);

// The entity tag the server gives `url` now (PROPFIND, depth 0), or "" when it gives none.
std::string EtagOf(HttpClient& http, const std::string& url);

enum class CollectionKind { AddressBook, Calendar };

struct Collection {
    std::string url;
    std::string displayName;
};

struct Discovery {
    std::vector<Collection> collections; // the collections of that kind found
    std::string home;                    // the home set they were found in; empty when the address was one
};

// The address books or calendars that `url` leads to: the address itself when it is one, else
// those of its home set, found through the address's own properties, its current-user-principal,
// or /.well-known/carddav or caldav of its host.
Discovery Discover(HttpClient& http, const std::string& url, CollectionKind kind);

struct Listed {
    std::string href;
    std::string url;
    std::string etag;
};

// The resources of a collection with their ETags (PROPFIND, depth 1); sub-collections left out.
std::vector<Listed> ListCollection(HttpClient& http, const std::string& url);

// Fetches the listed resources' data in batches (addressbook-multiget, calendar-multiget): by url,
// the data and ETag; a resource missing from the answers is missing here.
std::vector<DavResource> Multiget(HttpClient& http, const std::string& collection, CollectionKind kind,
                                  const std::vector<Listed>& resources);

// A SyncError for an answer of another status than expected: "URL: 401 (wrong user or password)".
[[noreturn]] void FailWithStatus(const std::string& url, long status);

} // namespace kelmorra::sync
