// SPDX-License-Identifier: GPL-3.0-or-later
// Contacts read from vCard files as phones, address books and cloud services write them, and
// their addition to the people database.
#include "TestSupport.h"

#include "engine/namedaydb.h"
#include "engine/text.h"
#include "interchange/vcard.h"

#include <memory>

namespace kelmorra::test {
namespace {

using interchange::AddContact;
using interchange::AddContacts;
using interchange::Contact;
using interchange::ContactDate;
using interchange::ContactImport;
using interchange::ParseContactDate;
using interchange::ReadVCards;
using interchange::VCardError;

// One vCard and what must be read from it. The last two members have defaults, so a row may stop
// after the birthday; nullopt there means that no valid date is expected.
struct CardCase {
    std::string name;
    std::string text;                     // one card
    std::string first, surname, nickname; // UTF-8
    std::optional<ContactDate> birthday;
    std::optional<ContactDate> anniversary = std::nullopt;
    std::string uid = {};

    // GoogleTest finds this friend through the argument's type and prints the row's name in
    // messages, where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }
};

// A text as a UTF-16 file holds it: the byte-order mark, then two bytes a unit in that order.
std::string Utf16File(std::u16string_view text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Works on UTF-16 units and not on characters. č is U+010D, so low is 0x0D and high is 0x01,
    // and the little-endian file holds 0D 01. The first of these bytes equals a carriage return,
    // so a reader that split lines before decoding would break the name Kováč.
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // Braces make a string of these two characters; with parentheses the first would be taken
        // as a repeat count. Zero bytes, the high half of every ASCII letter, are kept.
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

std::vector<CardCase> CardCases()
{
    // Some rows work as pairs. Year 1604 becomes 0 when X-APPLE-OMIT-YEAR=1604 is there and stays
    // 1604 when it is not. An X-ABDATE counts as the anniversary when a label with the same item
    // prefix says so, before or after it: item2 matches, while a date in item3 and a label in
    // item4 do not. A folded line loses its break and one blank, so "1977-08-" and " 09" join to
    // 1977-08-09.
    return {
        {"iOS: CR CR LF line ends, a UID",
         "BEGIN:VCARD\r\r\nVERSION:3.0\r\r\nN:Kr\xC3\xA1\xC4\xBE;Juraj;;;\r\r\nUID:6F1C-22\r\r\nBDAY:1977-08-\r\r\n 09\r\r\n"
         "END:VCARD\r\r\n",
         "Juraj", "Kráľ", "", ContactDate{1977, 8, 9}, std::nullopt, "6F1C-22"},
        {"UTF-16 little-endian with its byte-order mark",
         Utf16File(u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kov\u00E1\u010D;Peter\r\nBDAY:19800101\r\nEND:VCARD\r\n", true),
         "Peter", "Kováč", "", ContactDate{1980, 1, 1}},
        {"UTF-16 big-endian with its byte-order mark",
         Utf16File(u"BEGIN:VCARD\nVERSION:4.0\nN:\u0160imko;\u0160tefan\nBDAY:--0229\nEND:VCARD\n", false), "Štefan",
         "Šimko", "", ContactDate{0, 2, 29}},
        {"Outlook: X-MS-ANNIVERSARY",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bal\xC3\xA1\xC5\xBE;Oto\r\nX-MS-ANNIVERSARY:20050521\r\nEND:VCARD\r\n", "Oto",
         "Baláž", "", std::nullopt, ContactDate{2005, 5, 21}},
        {"Evolution: X-EVOLUTION-ANNIVERSARY",
         "BEGIN:VCARD\nVERSION:3.0\nN:Sedl\xC3\xA1k;Ema\nBDAY:1990-02-03\nX-EVOLUTION-ANNIVERSARY:2015-09-05\nEND:VCARD\n",
         "Ema", "Sedlák", "", ContactDate{1990, 2, 3}, ContactDate{2015, 9, 5}},
        {"Apple, Google: item X-ABDATE labelled as the anniversary, the label after the date",
         "BEGIN:VCARD\nVERSION:3.0\nN:Hudec;Marek\nitem1.X-ABDATE:2001-01-01\nitem1.X-ABLabel:Meeting\n"
         "item2.X-ABDATE;X-APPLE-OMIT-YEAR=1604:1604-07-04\nitem2.X-ABLabel:_$!<Anniversary>!$_\nEND:VCARD\n",
         "Marek", "Hudec", "", std::nullopt, ContactDate{0, 7, 4}},
        {"an X-ABDATE with another label, or none, is no anniversary",
         "BEGIN:VCARD\nVERSION:3.0\nN:Hudec;Marek\nitem1.X-ABLabel:_$!<Other>!$_\nitem1.X-ABDATE:2001-01-01\n"
         "X-ABDATE:2002-02-02\nitem3.X-ABDATE:2003-03-03\nitem4.X-ABLabel:_$!<Anniversary>!$_\nEND:VCARD\n",
         "Marek", "Hudec", "", std::nullopt, std::nullopt},
        {"2.1 quoted-printable UTF-8 with soft line breaks, CR LF",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Kov=C3=A1=C4=8D=\r\nov=C3=A1;Zuz=\r\n"
         "ana;;;\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Zuzana Kov=C3=A1=C4=8Dov=C3=A1\r\nBDAY:19850415\r\n"
         "END:VCARD\r\n",
         "Zuzana", "Kováčová", "", ContactDate{1985, 4, 15}},
        {"2.1 bare QUOTED-PRINTABLE and a Latin-2 charset",
         "BEGIN:VCARD\nVERSION:2.1\nN;QUOTED-PRINTABLE;CHARSET=ISO-8859-2:=A9imko;=A9tefan\nBDAY:1970-01-31\nEND:"
         "VCARD\n",
         "Štefan", "Šimko", "", ContactDate{1970, 1, 31}},
        {"2.1 Windows-1250 charset, grouped property",
         "BEGIN:VCARD\nVERSION:2.1\nitem1.N;CHARSET=WINDOWS-1250:\x8Eiak;\xD8"
         "ehor\nBDAY:20000229\nEND:VCARD\n",
         "Řehor", "Žiak", "", ContactDate{2000, 2, 29}},
        {"3.0 folded lines, escapes, BDAY;VALUE=date",
         "BEGIN:VCARD\nVERSION:3.0\nN:O\\;Brien;Se\\,an;;;\nFN:Sean\nNICKNAME:Seanie\\, the\n  great,Sean\n"
         "BDAY;VALUE=date:1990-0\n 3-02\nEND:VCARD\n",
         "Se,an", "O;Brien", "Seanie, the great", ContactDate{1990, 3, 2}},
        {"3.0 Apple: no year as 1604 with X-APPLE-OMIT-YEAR, X-ANNIVERSARY",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Mal\xC3\xA1;Eva;;;\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-11-02\r\n"
         "X-ANNIVERSARY:2010-06-12\r\nEND:VCARD\r\n",
         "Eva", "Malá", "", ContactDate{0, 11, 2}, ContactDate{2010, 6, 12}},
        {"3.0 a real year 1604 without the mark stays",
         "BEGIN:VCARD\nVERSION:3.0\nN:Star\xC3\xBD;Adam\nBDAY:1604-11-02\nEND:VCARD\n", "Adam", "Starý", "",
         ContactDate{1604, 11, 2}},
        {"3.0 a time after the date, tab folding",
         "BEGIN:VCARD\nVERSION:3.0\nN:Hor\xC3\xA1k;Ivan\nBDAY:1985-04-1\n\t5T00:00:00Z\nEND:VCARD\n", "Ivan", "Horák",
         "", ContactDate{1985, 4, 15}},
        {"4.0 --MMDD without a year, ANNIVERSARY",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Peter Kov\xC3\xA1\xC4\x8D\r\nN:Kov\xC3\xA1\xC4\x8D;Peter;;;\r\n"
         "BDAY:--0629\r\nANNIVERSARY:20100612\r\nEND:VCARD\r\n",
         "Peter", "Kováč", "", ContactDate{0, 6, 29}, ContactDate{2010, 6, 12}},
        {"4.0 --MM-DD with VALUE=date and a quoted parameter holding a colon",
         "BEGIN:VCARD\nVERSION:4.0\nN;SORT-AS=\"Kovac:Peter\":Kov\xC3\xA1\xC4\x8D;Peter;;;\nBDAY;VALUE=date:--04-15\n"
         "END:VCARD\n",
         "Peter", "Kováč", "", ContactDate{0, 4, 15}},
        {"no N: names from FN",
         "BEGIN:VCARD\nVERSION:3.0\nFN:J\xC3\xA1n Peter Nov\xC3\xA1k\nBDAY:19800101\nEND:VCARD\n", "Ján", "Peter Novák",
         "", ContactDate{1980, 1, 1}},
        {"an empty N falls back to FN", "BEGIN:VCARD\nVERSION:4.0\nN:;;;;\nFN:Jana\nBDAY:19800101\nEND:VCARD\n", "Jana",
         "", "", ContactDate{1980, 1, 1}},
        {"a text birthday is no date", "BEGIN:VCARD\nVERSION:4.0\nN:A;B\nBDAY;VALUE=text:circa 1800\nEND:VCARD\n", "B",
         "A", "", std::nullopt},
        {"31 April is no date", "BEGIN:VCARD\nVERSION:3.0\nN:A;B\nBDAY:1985-04-31\nEND:VCARD\n", "B", "A", "",
         std::nullopt},
        {"an AGENT card inside is not read",
         "BEGIN:VCARD\nVERSION:2.1\nN:Boss;Big\nAGENT:\nBEGIN:VCARD\nN:Assistant;Anna\nBDAY:19990909\nEND:VCARD\n"
         "BDAY:19600606\nEND:VCARD\n",
         "Big", "Boss", "", ContactDate{1960, 6, 6}},
    };
}

// Carries the row and needs no set-up, as reading cards touches no database. It therefore does not
// build on EngineTest, which the import tests below use.
class VCardCards : public ::testing::TestWithParam<CardCase> {};

TEST_P(VCardCards, ReadsNamesAndDates)
{
    const CardCase& c = GetParam();
    const std::vector<Contact> contacts = ReadVCards(c.text);
    // Ends the test before contacts[0] is used. For the AGENT row it also shows that the inner
    // card is not returned as a contact of its own.
    ASSERT_EQ(contacts.size(), 1u);
    const Contact& contact = contacts[0];
    EXPECT_EQ(contact.firstName, c.first);
    EXPECT_EQ(contact.surname, c.surname);
    EXPECT_EQ(contact.nickname, c.nickname);
    // Comparing optionals covers both outcomes: two empty ones are equal, and a date against an
    // empty one is a failure.
    EXPECT_EQ(contact.birthday, c.birthday);
    EXPECT_EQ(contact.anniversary, c.anniversary);
    EXPECT_EQ(contact.uid, c.uid);
    // Lines count from 1. The byte-order mark and the unusual CR CR LF line ends must not move the
    // place where the card begins.
    EXPECT_EQ(contact.line, 1u);
}

// ValuesIn copies the rows, so the temporary vector from CardCases may go once this statement is
// done.
INSTANTIATE_TEST_SUITE_P(Samples, VCardCards, ::testing::ValuesIn(CardCases()), RowName());

TEST(VCardDates, FormsOfADate)
{
    struct Case {
        const char* value;
        // The year that the card marks as standing for no year, as X-APPLE-OMIT-YEAR does; empty
        // when there is no such mark.
        const char* omitYear;
        std::optional<ContactDate> date;
    };
    // Without a year, 29 February is accepted, since some year has it. With a year the day must
    // exist: 1984 has it, 1985 does not, and neither does 1900, a century not divisible by 400.
    // The marked 1604 is dropped to 0 and the day kept. Month 13, day 0, single-digit months and
    // values lacking a month or a day give no date.
    const Case cases[] = {
        {"19850415", "", ContactDate{1985, 4, 15}},
        {"1985-04-15", "", ContactDate{1985, 4, 15}},
        {"--0415", "", ContactDate{0, 4, 15}},
        {"--04-15", "", ContactDate{0, 4, 15}},
        {"--0229", "", ContactDate{0, 2, 29}},
        {"1604-02-29", "1604", ContactDate{0, 2, 29}},
        {"19840229", "", ContactDate{1984, 2, 29}},
        {"19850229", "", std::nullopt}, // 1985 had no 29 February
        {"19000229", "", std::nullopt},
        {"--1301", "", std::nullopt},
        {"--0400", "", std::nullopt},
        {"--04", "", std::nullopt},
        {"1985", "", std::nullopt},
        {"1985-4-15", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseContactDate(c.value, c.omitYear), c.date);
    }
}

TEST(VCardFiles, SeveralCardsAndWhereEachBegins)
{
    // The byte-order mark is a literal of its own because a hex escape takes every hex digit that
    // follows, and the B and E of BEGIN are such digits. The second card is in lower case, as
    // property names may be written either way.
    const std::string text = "\xEF\xBB\xBF"
                             "BEGIN:VCARD\nVERSION:3.0\nN:A;Anna\nBDAY:19800101\nEND:VCARD\n\n"
                             "begin:vcard\nversion:3.0\nn:B;Boris\nbday:19810202\nend:vcard\n";
    const std::vector<Contact> contacts = ReadVCards(text);
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].firstName, "Anna");
    EXPECT_EQ(contacts[1].firstName, "Boris");
    EXPECT_EQ(contacts[1].line, 7u);
    // The parentheses are needed: the preprocessor would otherwise split the macro's arguments at
    // the commas inside the braces.
    EXPECT_EQ(contacts[1].birthday, (ContactDate{1981, 2, 2}));
}

TEST(VCardFiles, NotAVCardFileNamesTheLine)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t line;
    };
    const Case cases[] = {
        {"no card", "Kelmorra v1.0.x and v1.1.x DATABASE export file\n0\n0\n", 1},
        {"an empty file", "", 1},
        {"a card never ended", "BEGIN:VCARD\nN:A;B\nEND:VCARD\nBEGIN:VCARD\nN:C;D\n", 4},
        {"an end without a beginning", "BEGIN:VCARD\nN:A;B\nEND:VCARD\nEND:VCARD\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadVCards(c.text);
            // Reached when ReadVCards returns normally. It records the failure without leaving the
            // loop, so the other cases still run.
            ADD_FAILURE() << "no error";
        } catch (const VCardError& e) {
            EXPECT_EQ(e.line, c.line);
        }
    }
}

// Takes names in UTF-8, as the reader delivers them. Nickname, UID and line keep their defaults,
// so a test that needs a nickname sets it afterwards.
Contact MakeContact(std::string first, std::string surname, std::optional<ContactDate> birthday,
                    std::optional<ContactDate> anniversary = std::nullopt)
{
    Contact contact;
    contact.firstName = std::move(first);
    contact.surname = std::move(surname);
    contact.birthday = birthday;
    contact.anniversary = anniversary;
    return contact;
}

using ContactImportTest = EngineTest;

TEST_F(ContactImportTest, AddsRecordsAsTheEditorMakesThem)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 1;
    db->Persons[0] = MakePerson("Star\xFD", "Z\xE1znam");
    // The filler shows which bytes AddContacts writes and which it leaves. Anything still 0xEE
    // afterwards was not touched, and the checks below count on that for the reserved bytes and
    // the name day's year.
    FillBytes(db->Persons[1], 0xEE); // what the element held before
    Contact eva = MakeContact("Eva", "Malá", ContactDate{0, 11, 2}, ContactDate{2010, 6, 12});
    eva.nickname = "Evka";

    // With an empty name day database and no calendar chosen, no name day can be found, so event 2
    // must come out unset.
    const ContactImport result = AddContacts(*db, {eva}, NameDayDatabase{}, std::nullopt);
    EXPECT_EQ(result.added, 1u);
    ASSERT_EQ(db->PersonCount, 2);
    const PersonRecord& record = db->Persons[1];
    EXPECT_EQ(record.FirstName.view(), "Eva");
    EXPECT_EQ(record.Surname.view(), "Mal\xE1");
    EXPECT_EQ(record.Nickname.view(), "Evka");
    EXPECT_EQ(record.ShowNickname, 0);
    EXPECT_EQ(record.GroupNo, 1);
    // The reserved byte keeps the filler: a new record is written field by field and not cleared
    // first.
    EXPECT_EQ(record.reserved, 0xEE);
    struct Expected {
        const char* label;
        unsigned day, month0, year, enabled, warnIndex;
    };
    // Slot 1 is the birthday, slot 2 the name day and slot 3 the anniversary; the rest get a
    // disabled 1 January 1980 with no label. Months count from 0, so 2 November is day 2, month
    // 10. The unset name day has day 0 and month 255 but stays enabled, and its year is two filler
    // bytes, 0xEEEE.
    const Expected events[] = {
        {"Narodeniny", 2, 10, 0, 1, 6}, {"Meniny", 0, 255, 0xEEEE, 1, 3}, {"V\xFDro\xE8ie", 12, 5, 2010, 1, 6},
        {"", 1, 0, 1980, 0, 0},         {"", 1, 0, 1980, 0, 0},           {"", 1, 0, 1980, 0, 0}};
    // The table above needs one row for each event of a person, since the loop indexes it up to
    // kEventsPerPerson.
    for (std::size_t k = 0; k < kEventsPerPerson; ++k) {
        SCOPED_TRACE(k + 1);
        const PersonEvent& event = record.Events[k];
        EXPECT_EQ(event.Label.view(), events[k].label);
        EXPECT_EQ(event.Day, events[k].day);
        EXPECT_EQ(event.Month, events[k].month0);
        EXPECT_EQ(event.Year, events[k].year) << "the name day's year is not written, as in the editor";
        EXPECT_EQ(event.Enabled, events[k].enabled);
        EXPECT_EQ(event.WarnIndex, events[k].warnIndex);
        EXPECT_EQ(event.reserved, 0xEE);
    }
}

TEST_F(ContactImportTest, SkipsContactsWithoutADateAndOnesAlreadyThere)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 2;
    db->Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    db->Persons[0].Events[0] = MakeEvent(15, 3, "Narodeniny");
    db->Persons[0].Events[0].Year = 1985;
    // Typed in the editor without a birthday: the placeholder date, disabled.
    db->Persons[1] = MakePerson("Peter", "Kov\xE1\xE8");
    // Same day as the placeholder of an unused event. Being disabled, it must not count as a
    // birthday when contacts are compared.
    db->Persons[1].Events[0] = MakeEvent(1, 0, "Narodeniny", 0);
    db->Persons[1].Events[0].Year = 1980;

    // A contact is a duplicate when the name and an enabled date agree; the name alone is not
    // enough. Records added earlier in the same call count too, which is why the second Eva of
    // 2010 and the second Ján of 1986 are skipped. Of nine contacts, five are added, three are
    // duplicates and one has no date.
    const ContactImport result = AddContacts(
        *db,
        {MakeContact("Ján", "Novák", ContactDate{1985, 4, 15}),                // the record there
         MakeContact("Ján", "Novák", ContactDate{1986, 4, 15}),                // another birthday: another man
         MakeContact("Jana", "Nováková", std::nullopt),                        // no date
         MakeContact("Eva", "Malá", std::nullopt, ContactDate{2010, 6, 12}),   // an anniversary is enough
         MakeContact("Eva", "Malá", std::nullopt, ContactDate{2011, 1, 1}),    // another anniversary: another Eva
         MakeContact("Eva", "Malá", std::nullopt, ContactDate{2010, 6, 12}),   // the first Eva again
         MakeContact("Peter", "Kováč", std::nullopt, ContactDate{1999, 9, 9}), // no enabled date in common
         MakeContact("Peter", "Kováč", ContactDate{1980, 1, 1}),               // the placeholder is no birthday
         MakeContact("Ján", "Novák", ContactDate{1986, 4, 15})},
        NameDayDatabase{}, // the one added above
        std::nullopt);
    EXPECT_EQ(result.added, 5u);
    EXPECT_EQ(result.withoutDate, 1u);
    EXPECT_EQ(result.duplicates, 3u);
    EXPECT_FALSE(result.full());
    // The two records from the start and the five new ones, which follow in the order of the
    // contacts at indexes 2 to 6.
    ASSERT_EQ(db->PersonCount, 7);
    EXPECT_EQ(db->Persons[2].Events[0].Year, 1986);
    EXPECT_EQ(db->Persons[3].FirstName.view(), "Eva");
    // Eva came with an anniversary alone, so her birthday slot is there but disabled.
    EXPECT_EQ(db->Persons[3].Events[0].Enabled, 0);
    EXPECT_EQ(db->Persons[4].Events[2].Year, 2011);
    EXPECT_EQ(db->Persons[5].FirstName.view(), "Peter");
    // This Peter was really born on 1 January 1980. The date equals the placeholder, so the
    // enabled flag is what tells them apart.
    EXPECT_EQ(db->Persons[6].Events[0].Enabled, 1);
    // The skipped figure is the sum of the two in brackets, 1 + 3. With no contact left over, the
    // text says nothing of any not added.
    EXPECT_EQ(interchange::ImportSummary(result),
              "5 added, 4 skipped (1 without a date, 3 already there), 0 cut to fit, 0 with characters shown as ?");
}

// A changed card updates the names and dates of the record it made; what the user set stays.
TEST_F(ContactImportTest, AnUpdateWritesNamesAndDatesAndKeepsTheRest)
{
    auto db = std::make_unique<PeopleDatabase>();
    // The record used below has to exist, so a contact that was not added ends the test here.
    ASSERT_EQ(
        AddContact(*db, MakeContact("Eva", "Malá", ContactDate{1980, 5, 1}), NameDayDatabase{}, std::nullopt).outcome,
        interchange::ContactAdd::Added);
    PersonRecord& record = db->Persons[0];
    // The group, the warning and the wedding in event 4 stand for what the user set by hand; no
    // card supplies them, so an update must leave them.
    record.GroupNo = 3;
    record.Events[0].WarnIndex = 2;
    record.Events[3] = MakeEvent(7, 7, "Svadba");

    Contact changed = MakeContact("Eva", "Hudcová", ContactDate{1981, 5, 2}, ContactDate{2010, 6, 12});
    changed.nickname = "Evka";
    // The result tells whether anything in the record changed, which the repeated call below
    // relies on.
    EXPECT_TRUE(interchange::UpdateFromContact(record, changed));
    EXPECT_EQ(record.Surname.view(), "Hudcov\xE1");
    EXPECT_EQ(record.Nickname.view(), "Evka");
    EXPECT_EQ(record.GroupNo, 3);
    EXPECT_EQ(record.Events[0].WarnIndex, 2);
    EXPECT_EQ(record.Events[0].Day, 2);
    EXPECT_EQ(record.Events[0].Year, 1981);
    // The first card had no anniversary, so event 3 was unused and the update may fill it, label
    // included.
    EXPECT_EQ(record.Events[2].Label.view(), "V\xFDro\xE8ie");
    EXPECT_EQ(record.Events[2].Year, 2010);
    EXPECT_EQ(record.Events[3].Label.view(), "Svadba");
    EXPECT_FALSE(interchange::UpdateFromContact(record, changed)) << "the same card again changes nothing";

    // A card that lost its birthday disables it; an event of the user's own in event 3 stays.
    record.Events[2] = MakeEvent(3, 3, "Promocia");
    // True although the new anniversary is not written: the card has no birthday any more, and
    // disabling that event is a change in itself.
    EXPECT_TRUE(
        interchange::UpdateFromContact(record, MakeContact("Eva", "Hudcová", std::nullopt, ContactDate{2011, 1, 1})));
    EXPECT_EQ(record.Events[0].Enabled, 0);
    EXPECT_EQ(record.Events[2].Label.view(), "Promocia");
    EXPECT_EQ(record.Events[2].Day, 3);
}

TEST_F(ContactImportTest, StopsAtTheLimitAndCountsWhatIsLeft)
{
    auto db = std::make_unique<PeopleDatabase>();
    // Two places are left below 255. A takes the first, B has no date and uses none, C takes the
    // last, and D and E are counted as not added.
    db->PersonCount = 253;
    const ContactImport result =
        AddContacts(*db,
                    {MakeContact("A", "A", ContactDate{1980, 1, 1}), MakeContact("B", "B", std::nullopt),
                     MakeContact("C", "C", ContactDate{1980, 1, 1}), MakeContact("D", "D", ContactDate{1980, 1, 1}),
                     MakeContact("E", "E", ContactDate{1980, 1, 1})},
                    NameDayDatabase{}, std::nullopt);
    EXPECT_EQ(db->PersonCount, 255);
    EXPECT_EQ(result.added, 2u);
    EXPECT_EQ(result.withoutDate, 1u);
    // B is not among these: a contact without a date is counted as such and not as one that found
    // no room.
    EXPECT_EQ(result.notAdded, 2u);
    EXPECT_TRUE(result.full());
    // Index 254 is the last place. C stands there and not B, so a skipped contact leaves no gap.
    EXPECT_EQ(db->Persons[254].FirstName.view(), "C");
    EXPECT_NE(interchange::ImportSummary(result).find("2 not added"), std::string::npos);
}

TEST_F(ContactImportTest, CutsNamesToTheirFieldsAndCountsLostCharacters)
{
    auto db = std::make_unique<PeopleDatabase>();
    const ContactImport result = AddContacts(
        *db,
        {MakeContact("Maximiliánkovičko", "Nováková-Horváthová-Kráľová", ContactDate{1980, 1, 1}),
         MakeContact("Ωmega", "Σigma", ContactDate{1980, 1, 2}), MakeContact("Why?", "Not", ContactDate{1980, 1, 3})},
        NameDayDatabase{}, std::nullopt);
    EXPECT_EQ(result.added, 3u);
    // Counts contacts and not fields: both names of the first contact are cut, yet it counts once.
    EXPECT_EQ(result.cut, 1u);
    // Also counted by contact: Ω and Σ are both lost from the second one, which gives 1. The
    // question mark in "Why?" was typed as such and is no loss.
    EXPECT_EQ(result.replaced, 1u);
    // The first name keeps 15 characters and the surname 20, here ending in the hyphen. The length
    // is that of the Windows-1250 text, with one byte a character, so the accented letters count
    // once and are not split.
    EXPECT_EQ(db->Persons[0].FirstName.view(), Cp1250FromUtf8("Maximiliánkovič"));
    EXPECT_EQ(db->Persons[0].Surname.view(), Cp1250FromUtf8("Nováková-Horváthová-"));
    EXPECT_EQ(db->Persons[1].FirstName.view(), "?mega");
    EXPECT_EQ(db->Persons[2].FirstName.view(), "Why?");
}

// Petra is in two calendars, but the call chooses calendar 1. Her day must therefore come from its
// supplementary table, calendar 2, although calendar 0 has an earlier one. Peter is in calendar 1
// itself, and Pavol is in none of the three.
TEST_F(ContactImportTest, NameDayIsTheMainCalendarsFirstHit)
{
    // Calendar 0 ("Český") has Petra earlier in the year than the main calendar 1 ("Slovenský"),
    // whose second names are in calendar 2 of the same title.
    const NameDayDatabase nameDays =
        NameDayDatabase::Parse(NameDayImage({CalendarFixture("\xC8"
                                                             "esk\xFD",
                                                             1, {{30, "Petra"}}),
                                             CalendarFixture("Slovensk\xFD", 1, {{180, "Peter"}}),
                                             CalendarFixture("Slovensk\xFD", 0, {{181, "Petra"}})})
                                   .bytes());
    auto db = std::make_unique<PeopleDatabase>();
    AddContacts(*db,
                {MakeContact("Petra", "A", ContactDate{1980, 1, 1}), MakeContact("Peter", "B", ContactDate{1980, 1, 1}),
                 MakeContact("Pavol", "C", ContactDate{1980, 1, 1})},
                nameDays, 1);
    ASSERT_EQ(db->PersonCount, 3);
    // Calendar 0 is not consulted: its Petra would have given an earlier month than June.
    EXPECT_EQ(db->Persons[0].Events[1].Day, 30);
    EXPECT_EQ(db->Persons[0].Events[1].Month, 5) << "30 June, from the supplementary table";
    EXPECT_EQ(db->Persons[1].Events[1].Day, 29);
    EXPECT_EQ(db->Persons[1].Events[1].Month, 5);
    // Day 0 and month 255 together mean unset, the same pair as when no calendar is given at all.
    EXPECT_EQ(db->Persons[2].Events[1].Day, 0) << "no hit: left unset";
    EXPECT_EQ(db->Persons[2].Events[1].Month, 255);
}

// A vCard file joins the people table as one change: whole, or not at all.
TEST_F(ContactImportTest, AFileIsAddedWholeOrLeavesTheTableAsItWas)
{
    struct Row {
        const char* name;
        std::optional<std::string> file; // nullopt: no file
        std::size_t added;               // on success
        bool fails;
    };
    const Row rows[] = {
        {"two cards, one without a date",
         "BEGIN:VCARD\nVERSION:3.0\nN:A;Anna\nBDAY:19800101\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:3.0\nN:B;Boris\nEND:VCARD\n",
         1, false},
        {"no vCard file", "just text\n", 0, true},
        {"a card that is never ended", "BEGIN:VCARD\nVERSION:3.0\nN:A;Anna\nBDAY:19800101\n", 0, true},
        {"no file", std::nullopt, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts without the file of the row before. The last row depends on it: the
        // unended card would otherwise still be there, and the import would fail for that reason
        // and not for a missing file. Removing a file that is not there is no error.
        std::filesystem::remove("contacts.vcf");
        if (row.file)
            WriteFile("contacts.vcf", *row.file);
        // PeopleDb is shared by the whole program and not local to the test, so every row resets
        // it; otherwise Anna from the first row would still be in it.
        PeopleDb = PeopleDatabase{};
        PeopleDb.PersonCount = 1;
        PeopleDb.Persons[0] = MakePerson("Star\xFD", "Z\xE1znam");
        // The serialised form takes in the whole table, so the comparison after a failed import
        // would show a stray record or a changed count.
        const std::string before = SerializePeople(PeopleDb);

        if (row.fails) {
            // Accepts an exception of any type, because a missing file and a malformed one need
            // not raise the same.
            EXPECT_ANY_THROW(
                interchange::ImportVCardFile(PeopleDb, SystemPath("contacts.vcf"), NameDayDatabase{}, std::nullopt));
            // The unended card already has a name and a birthday when the error comes, so adding
            // contacts while still reading could show up here.
            EXPECT_EQ(SerializePeople(PeopleDb), before);
        } else {
            const ContactImport result =
                interchange::ImportVCardFile(PeopleDb, SystemPath("contacts.vcf"), NameDayDatabase{}, std::nullopt);
            EXPECT_EQ(result.added, row.added);
            // Holds for the one row that succeeds, where Boris has no date. Another succeeding row
            // would need this number in the table, as added is.
            EXPECT_EQ(result.withoutDate, 1u);
            // The record from before and Anna. The test has to stop on another count, as the lines
            // below read index 1.
            ASSERT_EQ(PeopleDb.PersonCount, 2);
            EXPECT_EQ(PeopleDb.Persons[0].Surname.view(), "Z\xE1znam");
            EXPECT_EQ(PeopleDb.Persons[1].FirstName.view(), "Anna");
        }
    }
}

} // namespace
} // namespace kelmorra::test
