// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/state.h"

#include "engine/errors.h"
#include "engine/text.h"
#include "sync/http.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmorra::sync {
namespace {

// LoadState compares the first line with this text exactly, so a file with any other first line is
// refused instead of being misread.
constexpr std::string_view kHeader = "kelmorra-sync state 1";

// A field as the file holds it: every byte outside printable ASCII, and "%", as %XX.
std::string Escape(std::string_view text)
{
    // The space is escaped too, as it divides the fields, and so are line breaks, which divide the
    // entries. "a b%" is held as "a%20b%25".
    return PercentEncode(text, [](unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '%'; });
}

// `where` is the file and line number, and goes into the error message.
std::string Unescape(std::string_view text, const std::string& where)
{
    std::optional<std::string> out = PercentDecode(text, [](unsigned char) { return false; });
    if (!out)
        throw SyncError(where + ": not a sync state (a broken %-escape)");
    return std::move(*out);
}

// Two spaces in a row hold an empty field between them, which is kept: SaveState writes empty
// values this way, for example a missing nickname, and LoadState tells the entries apart by their
// number of fields. At least one field comes back, so f[0] can be read.
std::vector<std::string> Fields(std::string_view line, const std::string& where)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        // Divided first and decoded after, so that an escaped space inside a value does not split
        // it.
        fields.push_back(Unescape(line.substr(start, space == std::string_view::npos ? space : space - start), where));
        if (space == std::string_view::npos)
            return fields;
        start = space + 1;
    }
}

// LoadState reads these same words; a new status needs its word in both places, or a saved file
// would not load again.
const char* StatusName(CardState::Status status)
{
    switch (status) {
    case CardState::Record: return "record";
    case CardState::WithoutDate: return "no-date";
    case CardState::Unreadable: return "unreadable";
    case CardState::Full: return "full";
    }
    return "record";
}

} // namespace

SystemPath StatePath(const SystemPath& peopleFile) { return SystemPath(peopleFile.str() + ".sync"); }

SyncState LoadState(const SystemPath& path)
{
    SyncState state;
    std::string text;
    try {
        text = ReadWholeFile(path, std::size_t{16} << 20);
    } catch (const InOutError& e) {
        // Only a file that is not there counts as a first run. One that exists but cannot be read
        // is an error: an empty state in its place would make cards and events already synced look
        // new.
        if (::access(path.c_str(), F_OK) != 0)
            return state;
        throw SyncError(path.str() + ": " + e.what());
    }
    LineReader reader(text);
    if (reader.next() != kHeader)
        throw SyncError(path.str() + ": not a sync state of this program");
    for (std::size_t number = 2; !reader.atEnd(); ++number) {
        const std::string_view line = reader.next();
        if (line.empty())
            continue;
        const std::string where = path.str() + ":" + std::to_string(number);
        const std::vector<std::string> f = Fields(line, where);
        // The source and the filter must be there, the filter perhaps empty; any number of address
        // books may follow, also none.
        if (f[0] == "addressbooks" && f.size() >= 3) {
            state.cardSource = f[1];
            state.cardFilter = f[2];
            state.addressBooks.assign(f.begin() + 3, f.end());
        } else if (f[0] == "calendar" && f.size() == 3) {
            state.calendarSource = f[1];
            state.calendar = f[2];
        } else if (f[0] == "card" && f.size() == 9) {
            // Fields 5 to 8 are the record key in the order in which SaveState writes it: first
            // name, surname, nickname, birthday. The status starts as Record and is changed below
            // when the word says so.
            CardState card{f[1], f[2], f[3], CardState::Record, {f[5], f[6], f[7], f[8]}};
            if (f[4] == "no-date")
                card.status = CardState::WithoutDate;
            else if (f[4] == "unreadable")
                card.status = CardState::Unreadable;
            else if (f[4] == "full")
                card.status = CardState::Full;
            else if (f[4] != "record")
                throw SyncError(where + ": not a sync state (a card of status '" + f[4] + "')");
            // Keyed by address: if two lines hold the same one, the later counts.
            state.cards[card.url] = card;
        } else if (f[0] == "event" && f.size() == 5) {
            state.events[f[1]] = {f[1], f[2], f[3], f[4]};
        } else {
            // An unknown first word and a wrong number of fields both end here. One bad line
            // refuses the whole file, so no sync starts from half a state.
            throw SyncError(where + ": not a sync state (a line of " + std::to_string(f.size()) + " fields)");
        }
    }
    return state;
}

// The whole text is built in memory before the file is touched. The chmod's result is not looked
// at, since on a first save there is no file to change.
void SaveState(const SystemPath& path, const SyncState& state)
{
    std::string text = std::string(kHeader) + "\n";
    // An entry without a source is left out, and LoadState then leaves those fields empty, so the
    // state comes back the same.
    if (!state.cardSource.empty()) {
        text += "addressbooks " + Escape(state.cardSource) + " " + Escape(state.cardFilter);
        for (const std::string& book : state.addressBooks)
            text += " " + Escape(book);
        text += "\n";
    }
    if (!state.calendarSource.empty())
        text += "calendar " + Escape(state.calendarSource) + " " + Escape(state.calendar) + "\n";
    // The maps are sorted, so equal states give equal files, line for line.
    for (const auto& [url, card] : state.cards)
        text += "card " + Escape(url) + " " + Escape(card.etag) + " " + Escape(card.uid) + " " +
                StatusName(card.status) + " " + Escape(card.key.firstName) + " " + Escape(card.key.surname) + " " +
                Escape(card.key.nickname) + " " + Escape(card.key.birthday) + "\n";
    for (const auto& [uid, event] : state.events)
        text += "event " + Escape(uid) + " " + Escape(event.url) + " " + Escape(event.etag) + " " + Escape(event.hash) +
                "\n";
    // The safe save keeps the permission bits of a file it replaces: an old state file is made
    // private again first.
    ::chmod(path.c_str(), 0600);
    try {
        SaveFileSafely(path, text, Backup::None, Access::Private);
    } catch (const InOutError& e) {
        // Passed on as SyncError with the path, the same type that LoadState raises.
        throw SyncError(path.str() + ": " + e.what());
    }
}

} // namespace kelmorra::sync
