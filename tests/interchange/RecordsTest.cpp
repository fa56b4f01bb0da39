// SPDX-License-Identifier: GPL-3.0-or-later
// The changes a sync makes to a people database, applied here or, encoded, by another process.
#include "TestSupport.h"

#include "interchange/records.h"

#include <memory>

namespace kelmorra::test {
namespace {

using namespace interchange;

Contact Person(std::string first, std::string surname, std::optional<ContactDate> birthday)
{
    Contact contact;
    contact.firstName = std::move(first);
    contact.surname = std::move(surname);
    contact.birthday = birthday;
    return contact;
}

// The record is built here, from an empty one and without name days, so the change carries a
// finished record. Whether a text was cut or replaced is of no interest and is dropped.
RecordChange Add(const Contact& contact)
{
    bool cut = false;
    bool replaced = false;
    return {RecordChange::Add,
            ContactRecord(contact, NameDayDatabase{}, std::nullopt, PersonRecord{}, cut, replaced),
            {},
            {}};
}

RecordChange Update(const RecordKey& key, const Contact& contact) { return {RecordChange::Update, {}, key, contact}; }

// The order matters, as each change meets the database left by those before it. The keys are taken
// from the untouched database, so this must be called before anything is applied.
std::vector<RecordChange> Changes(const PeopleDatabase& db)
{
    const RecordKey anna = KeyOf(db.Persons[0]);
    return {
        Add(Person("Boris", "Druh\xC3\xBD", ContactDate{1981, 2, 2})),
        Add(Person("Anna", "Prv\xC3\xA1", ContactDate{1980, 1, 1})),          // Anna is there: linked
        Add(Person("Cyril", "Tret\xC3\xAD", ContactDate{1982, 3, 3})),        // the 255th record
        Add(Person("Dana", "Posledn\xC3\xA1", ContactDate{1983, 4, 4})),      // full
        Update(anna, Person("Anna", "Prv\xC3\xA1", ContactDate{1980, 1, 1})), // the same: unchanged
        Update(anna, Person("Anna", "Nov\xC3\xA1", ContactDate{1980, 1, 2})),
        Update(anna, Person("Anna", "Inak", std::nullopt)),           // the key moved on: missing
        Update(KeyOf(db.Persons[1]), Person("X", "Y", std::nullopt)), // two records with it
    };
}

TEST(RecordChanges, AreAppliedByKeyAndTheSameThroughTheirEncodedForm)
{
    auto db = std::make_unique<PeopleDatabase>();
    // With 253 records there is room for exactly two more: Boris and Cyril take it, and Dana finds
    // the table full. Anna is linked to her record and uses no place.
    db->PersonCount = 253;
    PersonRecord anna;
    bool cut = false;
    bool replaced = false;
    anna = ContactRecord(Person("Anna", "Prv\xC3\xA1", ContactDate{1980, 1, 1}), NameDayDatabase{}, std::nullopt, anna,
                         cut, replaced);
    db->Persons[0] = anna;
    db->Persons[1] = MakePerson("Twin", "Twin");
    db->Persons[2] = MakePerson("Twin", "Twin");
    // The copy is taken before any change, so both runs start from the same records.
    auto handedOver = std::make_unique<PeopleDatabase>(*db);

    const std::vector<RecordChange> changes = Changes(*db);
    const std::vector<ChangeResult> results = ApplyRecordChanges(*db, changes);
    using O = ChangeResult::Outcome;
    const std::vector<O> expected = {O::Added,     O::Linked,  O::Added,   O::Full,
                                     O::Unchanged, O::Updated, O::Missing, O::Ambiguous};
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].outcome, expected[i]) << "change " << i;
    EXPECT_EQ(db->PersonCount, 255);
    EXPECT_EQ(results[1].key, KeyOf(anna));
    // The contact gives the surname in UTF-8, while the record holds it in CP1250: the bytes C3 A1
    // have become E1.
    EXPECT_EQ(db->Persons[0].Surname.view(), "Nov\xE1");
    // The result of an update carries the record's new key, since the one it was found by no
    // longer matches after the surname and birthday change.
    EXPECT_EQ(results[5].key, KeyOf(db->Persons[0]));
    EXPECT_EQ(results[5].key.birthday, "2.1.1980");

    // Encoded, handed over and decoded, they do the same to the same database.
    std::vector<RecordChange> decoded;
    for (const RecordChange& change : changes) {
        const std::optional<RecordChange> back = DecodeChange(EncodeChange(change));
        ASSERT_TRUE(back);
        decoded.push_back(*back);
    }
    const std::vector<ChangeResult> again = ApplyRecordChanges(*handedOver, decoded);
    // Comparing the serialized tables covers every stored field, not just those checked above.
    EXPECT_EQ(SerializePeople(*handedOver), SerializePeople(*db));
    for (std::size_t i = 0; i < again.size(); ++i) {
        const std::optional<ChangeResult> result = DecodeResult(EncodeResult(again[i]));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, results[i].outcome);
        EXPECT_EQ(result->key, results[i].key);
    }
    // Joins the fields with the separator 0x1F. The first field is recognised by its address, so
    // the loop has to bind a reference; a copy would never be at parts.begin().
    const auto joined = [](std::initializer_list<const char*> parts) {
        std::string text;
        for (const char* const& part : parts)
            text += (&part == parts.begin() ? "" : "\x1F") + std::string(part);
        return text;
    };
    // Refused are an empty text, an add and an update with too few fields, an unknown verb, and an
    // update whose birthday has month 13.
    for (const std::string& broken :
         {std::string(), joined({"add", "short"}), joined({"update", "a"}), joined({"remove", "a", "b"}),
          joined({"update", "a", "b", "", "-", "A", "B", "", "1980-13-01", ""})})
        EXPECT_FALSE(DecodeChange(broken)) << broken;
    // The two texts differ only in their first word, so it is the unknown outcome "gone" that is
    // refused and not the fields after it.
    EXPECT_FALSE(DecodeResult(joined({"gone", "a", "b", "", "-"})));
    EXPECT_TRUE(DecodeResult(joined({"added", "a", "b", "", "-"})));
}

} // namespace
} // namespace kelmorra::test
