// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/push.h"

#include "engine/namedaydb.h"
#include "engine/text.h"
#include "interchange/icalendar.h"
#include "sync/dav.h"
#include "sync/state.h"
#include "tools/exchange.h"

#include <cctype>
#include <map>
#include <memory>
#include <set>

namespace kelmorra::sync {
namespace {

// A UID as the last segment of an address: what is not unreserved is percent-encoded.
std::string PathSegment(std::string_view uid)
{
    // A "/" in a UID becomes %2F, so the UID cannot add a level to the path. "@" is kept because a
    // path segment may hold it as it is: "a b@home" becomes "a%20b@home".
    return PercentEncode(uid, [](unsigned char byte) {
        return std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '@';
    });
}

// An empty address stays empty, since "/" alone would be a different address.
std::string WithSlash(std::string url) { return url.empty() || url.back() == '/' ? url : url + "/"; }

// Makes a calendar "Kelmorra" on the home: kelmorra/, or kelmorra-2/... when the name is taken.
std::string MakeCalendar(HttpClient& http, const std::string& home)
{
    // The display name set here is the one FindCalendar compares with kCalendarName when it
    // searches again, so both must stay the same text or a second calendar would be made.
    const std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                                         "<d:set><d:prop><d:displayname>") +
                             kCalendarName +
                             "</d:displayname><c:supported-calendar-component-set><c:comp name=\"VEVENT\"/>"
                             "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    // Nine names at most are tried: the first has no number, then kelmorra-2/ to kelmorra-9/.
    for (int n = 1; n <= 9; ++n) {
        const std::string url =
            WithSlash(home) + (n == 1 ? std::string("kelmorra") : "kelmorra-" + std::to_string(n)) + "/";
        const HttpResponse response =
            http.send({"MKCALENDAR", url, body, {"Content-Type: application/xml; charset=utf-8"}});
        if (response.status / 100 == 2)
            return url;
        // 405 is how MKCALENDAR answers for an address that is already in use; it and 409 lead on
        // to the next name. Other failures would meet the next name too, so they are reported at
        // once.
        if (response.status != 405 && response.status != 409)
            FailWithStatus(url, response.status);
    }
    throw SyncError(home + ": no free name for a new calendar");
}

// The choice falls in this order: the calendar remembered for this address, the address itself
// when it is a calendar, the first one with the display name, a newly made one. The result goes
// into `state` in memory; Push writes it to the file.
std::string FindCalendar(HttpClient& http, const std::string& url, SyncState& state)
{
    // A remembered calendar counts only for the address it was found from. Push empties `calendar`
    // to get past this shortcut.
    if (state.calendarSource == url && !state.calendar.empty())
        return state.calendar;
    const Discovery found = Discover(http, url, CollectionKind::Calendar);
    std::string calendar;
    if (found.home.empty() && !found.collections.empty())
        calendar = found.collections.front().url; // the address is a calendar
    // The emptiness test lets the first match win and keeps a calendar given by its own address,
    // whatever its display name.
    for (const Collection& collection : found.collections)
        if (calendar.empty() && collection.displayName == kCalendarName)
            calendar = collection.url;
    if (calendar.empty())
        calendar = MakeCalendar(http, found.home);
    state.calendarSource = url;
    state.calendar = calendar;
    return calendar;
}

} // namespace

std::string PushOutcome::summary() const
{
    // The conflicts of both loops in Push, puts and deletes, are in the one "skipped" number.
    // `error` is not part of the text.
    return std::to_string(added) + " added, " + std::to_string(changed) + " changed, " + std::to_string(deleted) +
           " deleted, " + std::to_string(unchanged) + " unchanged, " + std::to_string(conflicts) +
           " skipped (changed on the server)";
}

PushOutcome Push(const PushSettings& settings, HttpClient& http)
{
    const SystemPath statePath = StatePath(settings.peopleFile);
    SyncState state = LoadState(statePath);
    std::unique_ptr<PeopleDatabase> db;
    // The people file is read and its events are built before the first request, so an unreadable
    // file ends the push with the server untouched.
    try {
        db = tool::ReadPeople(settings.peopleFile.str());
    } catch (const tool::ToolError& e) {
        throw SyncError(e.what());
    }
    const std::vector<interchange::CalendarEvent> events =
        interchange::PeopleEvents(*db, settings.nameDays.exportOptions(settings.thisYear));

    std::string calendar = FindCalendar(http, settings.url, state);
    std::vector<Listed> listing;
    try {
        listing = ListCollection(http, calendar);
    } catch (const SyncError&) {
        // A calendar found before and gone since: found (or made) again, once.
        state.calendar.clear();
        // This second try stands outside the try block: its error leaves Push before anything is
        // put or saved.
        calendar = FindCalendar(http, settings.url, state);
        listing = ListCollection(http, calendar);
    }
    std::map<std::string, std::string> onServer; // ETags by address
    for (const Listed& resource : listing)
        onServer[resource.url] = resource.etag;

    PushOutcome outcome;
    std::set<std::string> exported;
    try {
        for (const interchange::CalendarEvent& event : events) {
            // Noted before any `continue`, so that unchanged and conflicting events count as
            // exported too. Otherwise the loop below would delete them from the server.
            exported.insert(event.uid);
            const auto known = state.events.find(event.uid);
            if (known != state.events.end() && known->second.hash == event.hash) {
                ++outcome.unchanged;
                continue;
            }
            const bool isNew = known == state.events.end();
            // A known event keeps its recorded address; a new one is put under its UID in the
            // calendar.
            const std::string url = isNew ? WithSlash(calendar) + PathSegment(event.uid) + ".ics" : known->second.url;
            if (!isNew) {
                const auto there = onServer.find(url);
                // An event missing from the listing is no conflict yet: the put is sent and the
                // server decides by its If-Match.
                if (there != onServer.end() && there->second != known->second.etag) {
                    ++outcome.conflicts; // changed on the server since this state put it
                    continue;
                }
            }
            HttpRequest put{"PUT", url, event.text, {"Content-Type: text/calendar; charset=utf-8"}};
            // The listing may be out of date by now, so the server checks again: a new event must
            // not replace a resource already there, and a known one must still have the recorded
            // ETag.
            put.headers.push_back(isNew ? "If-None-Match: *" : "If-Match: " + known->second.etag);
            const HttpResponse response = http.send(put);
            // The state entry keeps its old hash and ETag, so the next push tries this event
            // again.
            if (response.status == 412) {
                ++outcome.conflicts;
                continue;
            }
            if (response.status / 100 != 2)
                FailWithStatus(url, response.status);
            // Recorded only after a 2xx answer. A server may leave the ETag out of its answer to a
            // PUT; then it is asked for, since the next If-Match needs it.
            state.events[event.uid] = {event.uid, url, response.etag.empty() ? EtagOf(http, url) : response.etag,
                                       event.hash};
            ++(isNew ? outcome.added : outcome.changed);
        }
        // What the state holds but the people file no longer gives is deleted. Resources that
        // others put into the calendar are not in the state and so are not touched.
        for (auto it = state.events.begin(); it != state.events.end();) {
            if (exported.count(it->first) != 0) {
                ++it;
                continue;
            }
            const HttpResponse response = http.send({"DELETE", it->second.url, {}, {"If-Match: " + it->second.etag}});
            if (response.status == 412)
                ++outcome.conflicts; // changed on the server: it stays there, and is no longer ours
            else if (response.status / 100 == 2 || response.status == 404)
                ++outcome.deleted;
            else
                FailWithStatus(it->second.url, response.status);
            it = state.events.erase(it);
        }
    } catch (const SyncError& e) {
        // Kept instead of raised, so that SaveState still runs: if the third put fails, the first
        // two are recorded and not sent as new next time.
        outcome.error = e.what();
    }
    SaveState(statePath, state);
    return outcome;
}

} // namespace kelmorra::sync
