// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/pull.h"

#include "interchange/records.h"
#include "interchange/vcard.h"
#include "sync/dav.h"
#include "sync/peoplefile.h"
#include "sync/state.h"

#include <map>
#include <memory>
#include <set>

namespace kelmorra::sync {
namespace {

struct Book {
    std::string url;
    std::vector<Listed> cards;
};

// The address books to read: those the state found from the same address before, else found now.
std::vector<std::string> AddressBooks(HttpClient& http, const PullSettings& settings, const SyncState& state,
                                      bool rediscover)
{
    if (!rediscover && state.cardSource == settings.url && state.cardFilter == settings.addressBook &&
        !state.addressBooks.empty())
        return state.addressBooks;
    const Discovery found = Discover(http, settings.url, CollectionKind::AddressBook);
    std::vector<std::string> books;
    for (const Collection& collection : found.collections)
        if (settings.addressBook.empty() || collection.displayName == settings.addressBook)
            books.push_back(collection.url);
    if (books.empty())
        throw SyncError(settings.url + ": " +
                        (settings.addressBook.empty() ? std::string("no address book found")
                                                      : "no address book named \"" + settings.addressBook + "\""));
    return books;
}

bool Inside(const std::string& url, const std::vector<std::string>& books)
{
    for (const std::string& book : books)
        if (url.compare(0, book.size(), book) == 0)
            return true;
    return false;
}

} // namespace

std::string PullOutcome::summary() const
{
    const std::size_t skipped = withoutDate + unreadable + ambiguous + full;
    return std::to_string(added) + " added, " + std::to_string(updated) + " updated, " + std::to_string(linked) +
           " linked, " + std::to_string(unchanged) + " unchanged, " + std::to_string(skipped) + " skipped (" +
           std::to_string(withoutDate) + " without a date, " + std::to_string(unreadable) + " unreadable, " +
           std::to_string(ambiguous) + " ambiguous, " + std::to_string(full) + " full), " + std::to_string(removed) +
           " removed on the server";
}

PullOutcome Pull(const PullSettings& settings, HttpClient& http)
{
    const SystemPath statePath = StatePath(settings.peopleFile);
    SyncState state = LoadState(statePath);
    // A first look, before the network: whether there is room, and that nobody holds the folder.
    bool exists = false;
    std::unique_ptr<PeopleDatabase> db = PeopleFileWriter(settings.peopleFile).read(exists);

    // The network: the listings, then the cards that are new or changed.
    std::vector<std::string> books = AddressBooks(http, settings, state, false);
    std::vector<Book> listed;
    for (std::size_t attempt = 0;; ++attempt) {
        try {
            listed.clear();
            for (const std::string& url : books)
                listed.push_back({url, ListCollection(http, url)});
            break;
        } catch (const SyncError&) {
            // An address book found before and gone since: the address is asked again, once.
            if (attempt > 0 || books != state.addressBooks || state.cardSource != settings.url)
                throw;
            books = AddressBooks(http, settings, state, true);
        }
    }
    const bool room = db->PersonCount < kMaxPersons;
    std::map<std::string, std::string> cardText; // by address
    for (const Book& book : listed) {
        std::vector<Listed> wanted;
        for (const Listed& card : book.cards) {
            const auto known = state.cards.find(card.url);
            if (known == state.cards.end() || known->second.etag != card.etag ||
                (known->second.status == CardState::Full && room))
                wanted.push_back(card);
        }
        if (wanted.empty())
            continue;
        for (DavResource& fetched : Multiget(http, book.url, CollectionKind::AddressBook, wanted))
            cardText[fetched.url] = std::move(fetched.data);
    }

    // The people file again, as it is now, under the folder's lock until it is saved.
    const PeopleFileWriter writer(settings.peopleFile);
    db = writer.read(exists);
    const std::string before = SerializePeople(*db);

    // The changes, from the cards in the order the server listed them.
    PullOutcome outcome;
    std::set<std::string> present;
    std::vector<interchange::RecordChange> changes;
    std::vector<CardState> changed; // the state of the card of each change, but for its key
    for (const Book& book : listed) {
        for (const Listed& card : book.cards) {
            present.insert(card.url);
            const auto known = state.cards.find(card.url);
            const auto text = cardText.find(card.url);
            if (text == cardText.end()) {
                if (known != state.cards.end() && known->second.status == CardState::Full &&
                    known->second.etag == card.etag)
                    ++outcome.full;
                else if (known != state.cards.end())
                    ++outcome.unchanged;
                else
                    ++outcome.unreadable; // listed, but not in the multiget's answer
                continue;
            }
            CardState entry{card.url, card.etag, {}, CardState::Record, {}};
            std::vector<interchange::Contact> contacts;
            try {
                contacts = interchange::ReadVCards(text->second);
            } catch (const interchange::VCardError&) {
            }
            if (contacts.empty()) {
                ++outcome.unreadable;
                entry.status = CardState::Unreadable;
                state.cards[card.url] = entry;
                continue;
            }
            const interchange::Contact& contact = contacts.front();
            entry.uid = contact.uid;

            if (known != state.cards.end() && known->second.status == CardState::Record) {
                const std::size_t records = interchange::FindByKey(*db, known->second.key).size();
                if (records > 1) {
                    // Left as it was: the next pull tries again.
                    ++outcome.ambiguous;
                    continue;
                }
                if (records == 1) {
                    changes.push_back({interchange::RecordChange::Update, {}, known->second.key, contact});
                    changed.push_back(entry);
                    continue;
                }
                // The user deleted its record; the card has changed since, so it comes in as new.
            }
            if (!contact.birthday && !contact.anniversary) {
                ++outcome.withoutDate;
                entry.status = CardState::WithoutDate;
                state.cards[card.url] = entry;
                continue;
            }
            bool cut = false;
            bool replaced = false;
            changes.push_back(
                {interchange::RecordChange::Add,
                 interchange::ContactRecord(contact, settings.nameDays.database, settings.nameDays.calendar,
                                            interchange::NewRecordBase(*db), cut, replaced),
                 {},
                 {}});
            changed.push_back(entry);
        }
    }

    // Applied to the people file as read, or by the running program to its own database; the
    // state follows what became of each change.
    const bool handedOver = writer.runningProgram() && !changes.empty();
    bool saved = true;
    const std::vector<interchange::ChangeResult> results =
        handedOver ? writer.handOver(changes, saved) : interchange::ApplyRecordChanges(*db, changes);
    for (std::size_t i = 0; i < results.size(); ++i) {
        CardState entry = changed[i];
        entry.key = results[i].key;
        switch (results[i].outcome) {
        case interchange::ChangeResult::Added: ++outcome.added; break;
        case interchange::ChangeResult::Linked: ++outcome.linked; break;
        case interchange::ChangeResult::Updated: ++outcome.updated; break;
        case interchange::ChangeResult::Unchanged: ++outcome.unchanged; break;
        case interchange::ChangeResult::Full:
            ++outcome.full;
            entry.status = CardState::Full;
            break;
        case interchange::ChangeResult::Missing:
        case interchange::ChangeResult::Ambiguous:
            // The record went or doubled meanwhile: the state stays as it was, for the next pull.
            ++outcome.ambiguous;
            continue;
        }
        state.cards[entry.url] = entry;
    }
    for (auto it = state.cards.begin(); it != state.cards.end();) {
        if (Inside(it->first, books) && present.count(it->first) == 0) {
            ++outcome.removed;
            it = state.cards.erase(it);
        } else {
            ++it;
        }
    }
    state.cardSource = settings.url;
    state.cardFilter = settings.addressBook;
    state.addressBooks = books;

    // The people file first, then the state: a state never claims a record that was not kept.
    if (handedOver && !saved)
        throw SyncError(settings.peopleFile.str() +
                        ": not saved; the program has unsaved changes (the records are in it; the next pull "
                        "tries again)");
    if (!writer.runningProgram() && (!exists || SerializePeople(*db) != before))
        writer.save(*db);
    SaveState(statePath, state);
    return outcome;
}

} // namespace kelmorra::sync
