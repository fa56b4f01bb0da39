// SPDX-License-Identifier: GPL-3.0-or-later
// Export of the people database to a text file and import from one.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/exchange.h"
#include "engine/people.h"
#include "engine/refresh.h"

#include <functional>
#include <memory>

namespace kelmorra::test {
namespace {

// Export must write exactly this line. Import does not check it, as TheFirstLineIsNotLookedAt
// shows.
const std::string kHeader = "Kelmorra v1.0.x and v1.1.x DATABASE export file";

// Lines of an export text, each of which must end in CR LF.
std::vector<std::string> Lines(const std::string& text)
{
    // A text with a broken end marks the test as failed but still gives the lines read so far, so
    // the caller's own checks run too.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text does not end in CR LF";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // The split is at CR LF pairs only, so a bare LF stays inside its line and is found here.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF in \"" << line << "\"";
    return lines;
}

// The reverse of Lines: a test can export, change single lines and join them into a text that is
// otherwise unchanged.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Lines of the first record in an export: 2 first name ... 5 group, then six lines an event.
constexpr std::size_t kFirstNameLine = 2;
constexpr std::size_t kShowNicknameLine = 4;
constexpr std::size_t kGroupNoLine = 5;
constexpr std::size_t EventLine(std::size_t k, std::size_t field) { return 6 + 6 * k + field; }

// Two records and three groups whose values differ from each other, so that a swapped field or
// event shows. The nickname and the reserved bytes are set as well, although the text does not
// carry them, so that tests can see whether an import leaves them alone.
void FillSample(PeopleDatabase& db)
{
    db.PersonCount = 2;
    PersonRecord& jan = db.Persons[0];
    jan = MakePerson("J\xE1n", "Nov\xE1k");
    jan.Nickname.assign("Janko");
    jan.ShowNickname = 1;
    jan.GroupNo = 2;
    jan.reserved = 0xA5;
    jan.Events[0] = MakeEvent(12, 3, "Narodeniny", 1, 6);
    jan.Events[0].Year = 1980;
    jan.Events[1] = MakeEvent(0, 255, "Meniny", 1, 3); // never looked up
    // The number k is in the month, the year and the label: event 5 has month 5, year 2005 and a
    // label ending in 5. The flag is 0 here, against 1 in the first two events.
    for (std::size_t k = 2; k < 6; ++k) {
        jan.Events[k] = MakeEvent(1, static_cast<unsigned>(k), "Udalos\x9D " + std::to_string(k), 0, 255);
        jan.Events[k].Year = static_cast<std::uint16_t>(2000 + k);
    }
    // After all the events are assigned, because each assignment replaces the whole event with its
    // reserved byte.
    for (PersonEvent& event : jan.Events)
        event.reserved = 0x5A;
    // The empty surname must still take up a line in the text, or all later lines would move up by
    // one.
    db.Persons[1] = MakePerson("Eva", "");
    db.GroupCount = 3;
    db.Groups.names[0].assign("* nezaradene");
    db.Groups.names[1].assign("Priatelia");
    db.Groups.names[2].assign("Rodina");
}

class ExchangeTest : public EngineTest {};

TEST_F(ExchangeTest, ExportWritesOneValueALineUnderTheHeader)
{
    FillSample(PeopleDb);
    const std::string text = ExportText(PeopleDb);
    const std::vector<std::string> lines = Lines(text);

    // The three fixed lines are the header, the record count and the group count. A record has 4 +
    // 6 * 6 = 40 lines, so the sample gives 3 + 80 + 3 = 86.
    ASSERT_EQ(lines.size(), 3u + 40 * 2 + 3);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines[1], "2");
    const std::vector<std::string> first(lines.begin() + 2, lines.begin() + 18);
    EXPECT_EQ(first, (std::vector<std::string>{"J\xE1n", "Nov\xE1k", "ANO", "2",            //
                                               "12", "3", "1980", "Narodeniny", "ANO", "6", // birthday
                                               "0", "255", "0", "Meniny", "ANO", "3"}));    // name day
    EXPECT_EQ(lines[EventLine(5, 0)], "1");
    EXPECT_EQ(lines[EventLine(5, 2)], "2005");
    EXPECT_EQ(lines[EventLine(5, 3)], "Udalos\x9D 5");
    EXPECT_EQ(lines[EventLine(5, 4)], "NIE");
    EXPECT_EQ(lines[EventLine(5, 5)], "255");
    // The second record starts at 2 + 40 = 42, and the group count follows both records at 2 + 80
    // = 82.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 42, lines.begin() + 46),
              (std::vector<std::string>{"Eva", "", "NIE", "0"}));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 82, lines.end()),
              (std::vector<std::string>{"3", "* nezaradene", "Priatelia", "Rodina"}));
    // The nickname is left out of the text, though the flag for showing it is written.
    EXPECT_EQ(text.find("Janko"), std::string::npos);
}

TEST_F(ExchangeTest, AnEmptyDatabaseWithThreeGroupsIsSixLines)
{
    PeopleDb.GroupCount = 3;
    PeopleDb.Groups.names[0].assign("* nezaradene");
    PeopleDb.Groups.names[1].assign("Priatelia");
    PeopleDb.Groups.names[2].assign("Rodina");
    // A name past GroupCount, which must not reach the text.
    PeopleDb.Groups.names[3].assign("Behind the count");
    EXPECT_EQ(ExportText(PeopleDb), kHeader + "\r\n0\r\n3\r\n* nezaradene\r\nPriatelia\r\nRodina\r\n");
}

TEST_F(ExchangeTest, AFileHas3LinesAnd40ARecordAndOneAGroup)
{
    struct Row {
        const char* name;
        std::uint8_t persons, groups;
    };
    // The ends of the range: the full database gives 3 + 40 * 255 + 32 = 10235 lines. The counts
    // alone decide the length, so the records need no content.
    const Row rows[] = {{"nothing at all", 0, 0}, {"one record", 1, 3}, {"a full database", 255, 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PeopleDb.PersonCount = row.persons;
        PeopleDb.GroupCount = row.groups;
        EXPECT_EQ(Lines(ExportText(PeopleDb)).size(), 3u + 40u * row.persons + row.groups);
    }
}

TEST_F(ExchangeTest, ImportedNumbersAreStoredInTheFieldsWidth)
{
    struct Row {
        const char* name;
        std::size_t line;
        const char* text;
        std::function<unsigned(const PersonRecord&)> field;
        unsigned expected;
    };
    // Numbers outside a field's range are not refused but keep their low bits: 300 - 256 = 44 in a
    // byte, 70000 - 65536 = 4464 in a year. The rows cover bytes and the 16-bit year, each above
    // the range and below zero.
    const Row rows[] = {
        {"300 in a day stores 44", EventLine(0, 0), "300", [](const PersonRecord& r) { return r.Events[0].Day; }, 44},
        {"-1 in a month stores 255", EventLine(1, 1), "-1", [](const PersonRecord& r) { return r.Events[1].Month; },
         255},
        {"256 in a warning index stores 0", EventLine(5, 5), "256",
         [](const PersonRecord& r) { return r.Events[5].WarnIndex; }, 0},
        {"leading spaces and a plus sign are allowed", kGroupNoLine, "  +7",
         [](const PersonRecord& r) { return r.GroupNo; }, 7},
        {"a year keeps its low 16 bits", EventLine(0, 2), "70000",
         [](const PersonRecord& r) { return r.Events[0].Year; }, 70000 - 65536},
        {"-1 in a year stores 65535", EventLine(2, 2), "-1", [](const PersonRecord& r) { return r.Events[2].Year; },
         65535},
    };
    FillSample(PeopleDb);
    // One record is enough, as the rows change lines of the first one only.
    PeopleDb.PersonCount = 1;
    const std::vector<std::string> lines = Lines(ExportText(PeopleDb));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> changed = lines;
        // at() throws for a line number past the end, so a wrong row fails instead of writing
        // outside the vector.
        changed.at(row.line) = row.text;
        // A new database for each row, so that no value is left over from the row before.
        auto db = std::make_unique<PeopleDatabase>();
        ImportText(Join(changed), *db);
        EXPECT_EQ(row.field(db->Persons[0]), row.expected);
    }
}

TEST_F(ExchangeTest, OnlyTheExactWordAnoSetsAFlag)
{
    struct Row {
        const char* name;
        const char* text;
        std::uint8_t flag;
    };
    // Any other text clears the flag without an error, unlike a number line, where a bad text
    // stops the import.
    const Row rows[] = {
        {"ANO sets", "ANO", 1},          {"NIE clears", "NIE", 0},
        {"lower case clears", "ano", 0}, {"a trailing space clears", "ANO ", 0},
        {"a 1 clears", "1", 0},          {"an empty line clears", "", 0},
    };
    FillSample(PeopleDb);
    PeopleDb.PersonCount = 1;
    const std::vector<std::string> lines = Lines(ExportText(PeopleDb));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> changed = lines;
        // The same word goes into a flag of the person and into one of an event, so both must be
        // read by the same rule.
        changed.at(kShowNicknameLine) = row.text;
        changed.at(EventLine(2, 4)) = row.text;
        auto db = std::make_unique<PeopleDatabase>();
        ImportText(Join(changed), *db);
        EXPECT_EQ(db->Persons[0].ShowNickname, row.flag);
        EXPECT_EQ(db->Persons[0].Events[2].Enabled, row.flag);
    }
}

TEST_F(ExchangeTest, ImportedTextsAreCutToTheirFields)
{
    FillSample(PeopleDb);
    PeopleDb.PersonCount = 1;
    PeopleDb.GroupCount = 1;
    // Each text below is longer than its field: 20 letters for 15, 25 for 20, 35 for 30 and 40 for
    // 32. With one group, the last line is that group's name.
    std::vector<std::string> lines = Lines(ExportText(PeopleDb));
    lines.at(kFirstNameLine) = std::string(20, 'f');
    lines.at(kFirstNameLine + 1) = std::string(25, 's');
    lines.at(EventLine(3, 3)) = std::string(35, 'l');
    lines.back() = std::string(40, 'g');

    ImportText(Join(lines), PeopleDb);

    // The first letters are kept and the rest is dropped without an error; the surname and the
    // label show that the lines after a cut one are still read in step.
    EXPECT_EQ(PeopleDb.Persons[0].FirstName.str(), std::string(15, 'f'));
    EXPECT_EQ(PeopleDb.Persons[0].Surname.str(), std::string(20, 's'));
    EXPECT_EQ(PeopleDb.Persons[0].Events[3].Label.str(), std::string(30, 'l'));
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), std::string(32, 'g'));
}

TEST_F(ExchangeTest, NicknamesAndReservedBytesKeepWhatTheElementsHeld)
{
    FillSample(PeopleDb);
    const std::string text = ExportText(PeopleDb);
    // Changed after the export, so the text is older than these values. If the import cleared or
    // replaced whole records, the new values would be lost.
    PeopleDb.Persons[0].Nickname.assign("In\xFD");
    PeopleDb.Persons[0].reserved = 0x33;
    PeopleDb.Persons[0].Events[4].reserved = 0x44;
    PeopleDb.Persons[1].Nickname.assign("Evka");

    ImportText(text, PeopleDb);

    EXPECT_EQ(PeopleDb.Persons[0].Nickname.str(), "In\xFD");
    EXPECT_EQ(PeopleDb.Persons[0].reserved, 0x33);
    EXPECT_EQ(PeopleDb.Persons[0].Events[4].reserved, 0x44);
    // Not changed since FillSample, so it must still hold the byte from there.
    EXPECT_EQ(PeopleDb.Persons[0].Events[0].reserved, 0x5A);
    EXPECT_EQ(PeopleDb.Persons[1].Nickname.str(), "Evka");
}

TEST_F(ExchangeTest, TheFirstLineIsNotLookedAt)
{
    FillSample(PeopleDb);
    std::vector<std::string> lines = Lines(ExportText(PeopleDb));
    auto expected = std::make_unique<PeopleDatabase>();
    // The expected database comes from an import as well. PeopleDb itself would not do: it holds
    // nicknames and reserved bytes that a new database does not get from the text.
    ImportText(Join(lines), *expected);
    for (const char* header : {"Iny subor", ""}) {
        SCOPED_TRACE(header);
        // Another text and an empty line: the line must be there, but what it says does not
        // matter.
        lines[0] = header;
        auto db = std::make_unique<PeopleDatabase>();
        ImportText(Join(lines), *db);
        EXPECT_TRUE(SameBytes(*db, *expected));
    }
}

TEST_F(ExchangeTest, AFileEndingInsideTheGroupNamesReadsThemEmpty)
{
    // Gives groups 1 and 2 names beforehand, so finding them empty at the end proves that the
    // import cleared them.
    FillSample(PeopleDb);
    // The count promises three groups, but one name follows. Unlike a missing count, missing names
    // are not an error.
    WriteFile("import.txt", kHeader + "\r\n0\r\n3\r\nRodina\r\n");

    ImportPeople(SystemPath("import.txt"));

    EXPECT_EQ(PeopleDb.PersonCount, 0);
    EXPECT_EQ(PeopleDb.GroupCount, 3);
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), "Rodina");
    EXPECT_EQ(PeopleDb.Groups.names[1].str(), "");
    EXPECT_EQ(PeopleDb.Groups.names[2].str(), "");
}

TEST_F(ExchangeTest, MoreThan32GroupsGiveTheFirst32)
{
    // The count says 40, and 40 names follow. Both the stored count and the names must stop at 32,
    // the last being G31, as the table has no room for more.
    std::vector<std::string> lines = {kHeader, "0", "40"};
    for (int i = 0; i < 40; ++i)
        lines.push_back("G" + std::to_string(i));
    WriteFile("import.txt", Join(lines));

    ImportPeople(SystemPath("import.txt"));

    EXPECT_EQ(PeopleDb.GroupCount, 32);
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), "G0");
    EXPECT_EQ(PeopleDb.Groups.names[31].str(), "G31");
}

TEST_F(ExchangeTest, AStoppedImportLeavesTheDatabaseExactlyAsItWas)
{
    FillSample(PeopleDb);
    std::vector<std::string> lines = Lines(ExportText(PeopleDb));
    // Another database in the file, so that a partial import would show.
    lines[1] = "1";
    lines.erase(lines.begin() + 42, lines.begin() + 82);
    lines[kFirstNameLine] = "Peter";
    std::vector<std::string> badDay = lines;
    // The day of the second event: by then the changed first name and a whole event have been
    // read, so an import that wrote as it went would leave traces.
    badDay[EventLine(1, 0)] = "1x";
    std::vector<std::string> emptyGroupCount = lines;
    emptyGroupCount[42] = "";
    const std::vector<std::string> endsBeforeGroups(lines.begin(), lines.begin() + 42);

    struct Row {
        const char* name;
        // No value means that there is no file at all, which is a different case from an empty
        // one.
        std::optional<std::string> file;
        const char* message;
    };
    // A line past the end reads as empty, so a file that is too short fails with the same message
    // as an empty number line. The empty file fails in this way at the record count.
    const Row rows[] = {
        {"a letter in a day line", Join(badDay), "'1x' is not a valid integer value"},
        {"an empty group count line", Join(emptyGroupCount), "'' is not a valid integer value"},
        {"a file ending before the group count", Join(endsBeforeGroups), "'' is not a valid integer value"},
        {"an empty file", std::string(), "'' is not a valid integer value"},
        {"a missing file", std::nullopt, "File not found"},
    };
    const auto before = std::make_unique<PeopleDatabase>(PeopleDb);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the file of the row before; without this, the last row would find one.
        std::remove("import.txt");
        if (row.file)
            WriteFile("import.txt", *row.file);

        // A bad content and a missing file raise different types, so each is checked with its own.
        if (row.file)
            EXPECT_TRUE(Raises<ConvertError>([] { ImportPeople(SystemPath("import.txt")); }, row.message));
        else
            EXPECT_TRUE(Raises<InOutError>([] { ImportPeople(SystemPath("import.txt")); }, row.message));

        // Compares the whole database byte for byte, so nicknames and reserved bytes are covered
        // too.
        EXPECT_TRUE(SameBytes(PeopleDb, *before));
    }
}

TEST_F(ExchangeTest, ExportThenImportGivesBackTheSameDatabase)
{
    FillSample(PeopleDb);
    // Copied before the export, so the check after it would also show an export that changes the
    // database.
    const auto original = std::make_unique<PeopleDatabase>(PeopleDb);
    ExportPeople(SystemPath("export.txt"));
    EXPECT_EQ(ReadFile("export.txt"), ExportText(*original));
    std::string bareLf = ReadFile("export.txt");
    // Takes out the CR of each pair, which leaves lines ending in LF alone. Export never writes
    // such a file, but import must read it to the same result.
    for (std::size_t at; (at = bareLf.find("\r\n")) != std::string::npos;)
        bareLf.erase(at, 1);
    WriteFile("bare-lf.txt", bareLf);

    // The second file starts from the database that the first one restored, and the changes below
    // are made again before each import.
    for (const char* file : {"export.txt", "bare-lf.txt"}) {
        SCOPED_TRACE(file);
        // Everything the text carries is changed; the nicknames and reserved bytes stay.
        PeopleDb.PersonCount = 0;
        PeopleDb.GroupCount = 0;
        PeopleDb.Persons[0].FirstName.assign("X");
        PeopleDb.Persons[0].ShowNickname = 0;
        PeopleDb.Persons[0].Events[0].Year = 1;
        PeopleDb.Persons[0].Events[1].Month = 3;
        PeopleDb.Persons[1].GroupNo = 9;
        PeopleDb.Groups.names[1].assign("Iba");

        ImportPeople(SystemPath(file));

        // Holds only because the nicknames and reserved bytes were left in place; an import into a
        // new database would lack them.
        EXPECT_TRUE(SameBytes(PeopleDb, *original));
    }
}

} // namespace
} // namespace kelmorra::test
