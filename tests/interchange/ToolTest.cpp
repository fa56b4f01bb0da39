// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-data's exchange commands run as a user runs them: the calendar it writes is read by an
// independent parser (Python's icalendar), the people file it writes by the program's loader.
#include "TestSupport.h"
#include "ToolRun.h"

#include "engine/people.h"
#include "engine/text.h"

#include <ctime>
#include <memory>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

// Splits tab-separated output into rows of fields. A newline at the end adds no row, while an
// empty line in the middle gives a row with one empty field, so a row has at least one field.
// "a\tb\nc\n" gives {a, b} and {c}.
std::vector<std::vector<std::string>> Rows(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        // When no newline is left, find returns npos and min turns it into the end of the text, so
        // a last line without a newline still counts. The next start then lies past the end and
        // stops the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::vector<std::string> fields;
        std::string_view line = text.substr(start, end - start);
        // A line with n tabs gives n + 1 fields: the loop takes those before a tab, and what
        // remains is added after it. A trailing tab therefore leaves an empty last field, which
        // keeps the column count fixed.
        for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
            fields.emplace_back(line.substr(0, tab));
        fields.emplace_back(line);
        rows.push_back(fields);
        start = end + 1;
    }
    return rows;
}

// The events as the icalendar package reads them: UID, start, rule, summary, alarm in days.
std::vector<std::vector<std::string>> ReadWithPython(const std::string& file)
{
    // The script path is quoted, since the source folder may hold spaces. The file name is not, so
    // callers pass plain names such as out.ics.
    const ToolRun run = RunCommand("/usr/bin/python3 '" KELMORRA_SOURCE_DIR "/tests/scripts/read_ics.py' " + file);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<std::string>> rows = Rows(run.out);
    EXPECT_FALSE(rows.empty());
    // EXPECT_FALSE above records a failure but goes on, and the ASSERT forms cannot be used in a
    // function that returns a value. This check keeps front() from being called on an empty
    // vector.
    if (!rows.empty()) {
        EXPECT_EQ(rows.front(), (std::vector<std::string>{"VERSION", "2.0"}));
        // The version row goes, so that index 0 of the result is the first event.
        rows.erase(rows.begin());
    }
    return rows;
}

// The month counts from 0, so 3 is April, and year 0 stands for a date without a year. The warning
// is an index and not a number of days: in the export below 6 comes out as 7 days and 8 as 31.
PersonEvent Dated(unsigned day, unsigned month0, unsigned year, std::string_view label, std::uint8_t warnIndex,
                  std::uint8_t enabled = 1)
{
    PersonEvent event = MakeEvent(day, month0, label, enabled, warnIndex);
    event.Year = static_cast<std::uint16_t>(year);
    return event;
}

// Every name is followed by a bar, so comparing two such strings checks the number, order and
// spelling of the groups at once.
std::string BundledGroups()
{
    auto bundled = std::make_unique<PeopleDatabase>();
    ParsePeople(ReadFile(KELMORRA_DATA_DIR "/osobne.dat"), *bundled);
    std::string groups;
    for (std::size_t g = 0; g < bundled->GroupCount; ++g)
        groups += bundled->Groups.names[g].str() + "|";
    return groups;
}

using ExchangeTool = EngineTest;

TEST_F(ExchangeTool, IcsIsReadByAnIndependentParser)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 2;
    // The people file holds Windows-1250 bytes, \xE1 being á. The names expected from the calendar
    // below are UTF-8, so the export has to convert them.
    db->Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    db->Persons[0].Events[0] = Dated(15, 3, 1985, "Narodeniny", 6);
    // Without a year, the exported event starts in the current one. Warning index 255 is expected
    // as an alarm 10 days before.
    db->Persons[0].Events[1] = Dated(29, 5, 0, "Meniny", 255);
    db->Persons[0].Events[2] = Dated(12, 5, 2010, "V\xFDro\xE8ie", 7, 0); // disabled
    db->Persons[0].Events[3] = Dated(1, 12, 2010, "Mesiac 13", 0);        // no such month
    db->Persons[1] = MakePerson("Eva", "Mal\xE1");
    // 29 February without a year: the start has to fall in a year that has this day.
    db->Persons[1].Events[0] = Dated(29, 1, 0, "Narodeniny", 8);
    // Day 0 with month 255 is a name day that was never set, so it must give no event although its
    // label is filled.
    db->Persons[1].Events[1] = Dated(0, 255, 0, "Meniny", 3);
    WriteFile("osobne.dat", SerializePeople(*db));

    ToolRun run = RunTool("people ics osobne.dat -o out.ics");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::vector<std::string>> events = ReadWithPython("out.ics");
    // Finds the latest leap year up to the current one, where the yearless 29 February must start.
    // From 2026 it steps back through 2025 to 2024; from 2100, a century not divisible by 400, it
    // goes to 2096.
    int leap = ThisYear();
    while (leap % 4 != 0 || (leap % 100 == 0 && leap % 400 != 0))
        --leap;
    const std::vector<std::vector<std::string>> expected = {
        {"1985-04-15", "FREQ=YEARLY", "Narodeniny: Ján Novák", "-7"},
        {std::to_string(ThisYear()) + "-06-29", "FREQ=YEARLY", "Meniny: Ján Novák", "-10"},
        {std::to_string(leap) + "-02-29", "FREQ=YEARLY", "Narodeniny: Eva Malá", "-31"},
    };
    // The loop below indexes both lists, so a difference in length has to end the test here.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        ASSERT_EQ(events[i].size(), 5u);
        // Column 0, the UID, is left out because its text is not fixed; the second export below
        // checks it.
        EXPECT_EQ(std::vector<std::string>(events[i].begin() + 1, events[i].end()), expected[i]);
    }

    // Another export of the same people: the same UIDs, one for each event.
    ASSERT_EQ(RunTool("people ics osobne.dat -o again.ics").status, 0);
    const std::vector<std::vector<std::string>> again = ReadWithPython("again.ics");
    ASSERT_EQ(again.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(again[i][0], events[i][0]);
    // Events 0 and 1 belong to one person, events 0 and 2 share the label Narodeniny but not the
    // person. A UID made from the person alone or from the label alone would fail one of these two
    // lines.
    EXPECT_NE(events[0][0], events[1][0]);
    EXPECT_NE(events[0][0], events[2][0]);

    // With the name days of the bundled main calendar: one event a day that has names.
    run = RunTool("people ics osobne.dat -o names.ics --namedays '" KELMORRA_DATA_DIR "/ndata.dat' --calendar 0");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<std::string>> withNames = ReadWithPython("names.ics");
    EXPECT_GT(withNames.size(), 300u);
    // All names of a day share one summary, and the "-" in the alarm column shows that an event
    // from the calendar has no alarm, unlike those of people.
    const std::vector<std::string> june29 = {std::to_string(ThisYear()) + "-06-29", "FREQ=YEARLY",
                                             "Meniny: Peter, Pavol, Petra", "-"};
    // The row is searched for by its content, without the UID, so the test does not depend on
    // where the day stands in the output.
    EXPECT_NE(
        std::find_if(withNames.begin(), withNames.end(),
                     [&](const auto& row) { return std::vector<std::string>(row.begin() + 1, row.end()) == june29; }),
        withNames.end());
}

TEST_F(ExchangeTool, IcsRefusesWhatItCannotRead)
{
    // An empty database is still a valid people file, so each case fails for the argument it is
    // about.
    WriteFile("osobne.dat", SerializePeople(PeopleDatabase{}));
    // Status 1 goes with a file or calendar that cannot be used, status 2 with a command line that
    // is itself wrong.
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"people ics missing.dat -o out.ics", 1, "missing.dat: File not found"},
        {"people ics osobne.dat -o out.ics --namedays '" KELMORRA_DATA_DIR "/ndata.dat' --calendar 99", 1,
         "ndata.dat: offers "},
        {"people ics osobne.dat -o out.ics --namedays osobne.dat", 1, "osobne.dat: Read beyond end of file"},
        {"people ics osobne.dat -o out.ics --calendar 1", 2, "--calendar needs --namedays"},
        {"people ics osobne.dat", 2, "missing -o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        // A refused export must not leave an output file behind. The cases share one folder, so a
        // file made by one would also fail those after it.
        EXPECT_FALSE(fs::exists("out.ics"));
    }
}

// Pavol has a birthday and quoted-printable UTF-8 names; Eva has no date and is therefore skipped.
constexpr const char* kCards =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Kov=C3=A1=C4=8D;"
    "Pavol\r\nBDAY:19850415\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:Mal\xC3\xA1;Eva\nNICKNAME:Evka\nEND:VCARD\n";
// Peter has a birthday without a year and a Greek letter that Windows-1250 cannot hold. Ivan has
// an anniversary alone, which is enough to be added.
constexpr const char* kMoreCards = "BEGIN:VCARD\nVERSION:4.0\nFN:Peter \xCE\xA9mega\nBDAY:--0629\nEND:VCARD\n"
                                   "BEGIN:VCARD\nVERSION:4.0\nN:Hor\xC3\xA1k;Ivan\nANNIVERSARY:20100612\nEND:VCARD\n";

TEST_F(ExchangeTool, AddVcardMakesAMissingFileAndSkipsWhatIsThere)
{
    WriteFile("a.vcf", kCards);
    WriteFile("b.vcf", kMoreCards);
    ToolRun run = RunTool("people add-vcard osobne.dat a.vcf b.vcf --namedays '" KELMORRA_DATA_DIR "/ndata.dat'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 added, 1 skipped (1 without a date, 0 already there), 0 cut to fit, 1 with characters "
                       "shown as ?\n");

    const std::string saved = ReadFile("osobne.dat");
    auto db = std::make_unique<PeopleDatabase>();
    ParsePeople(saved, *db);
    std::string groups;
    for (std::size_t g = 0; g < db->GroupCount; ++g)
        groups += db->Groups.names[g].str() + "|";
    // The people file did not exist before, so its groups must be those of the bundled one.
    EXPECT_EQ(groups, BundledGroups());
    ASSERT_EQ(db->PersonCount, 3);
    EXPECT_EQ(PersonDisplayName(db->Persons[0]), "Pavol Kov\xE1\xE8");
    EXPECT_EQ(db->Persons[0].Events[0].Day, 15);
    EXPECT_EQ(db->Persons[0].Events[0].Month, 3);
    EXPECT_EQ(db->Persons[0].Events[0].Year, 1985);
    EXPECT_EQ(db->Persons[0].Events[1].Day, 29) << "Pavol's name day in the main calendar";
    EXPECT_EQ(db->Persons[0].Events[1].Month, 5);
    EXPECT_EQ(PersonDisplayName(db->Persons[1]), "Peter ?mega");
    // The card says --0629, and a missing year is stored as 0.
    EXPECT_EQ(db->Persons[1].Events[0].Year, 0);
    EXPECT_EQ(db->Persons[2].Events[2].Label.view(), "V\xFDro\xE8ie");
    EXPECT_EQ(db->Persons[2].Events[2].Year, 2010);

    // The same files again add nothing and leave the file alone.
    run = RunTool("people add-vcard osobne.dat a.vcf b.vcf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 added, 4 skipped (1 without a date, 3 already there), 0 cut to fit, 0 with characters "
                       "shown as ?\n");
    // The whole file is compared byte for byte. The second run has no --namedays, so this also
    // shows that the name days found earlier are kept.
    EXPECT_EQ(ReadFile("osobne.dat"), saved);
}

TEST_F(ExchangeTool, AddVcardStopsAtTheLimitAndRefusesABadFile)
{
    auto db = std::make_unique<PeopleDatabase>();
    // One place is left below the limit of 255. Pavol takes it, Eva is skipped for want of a date,
    // and Peter and Ivan are the two not added. The status is 1 although Pavol is saved.
    db->PersonCount = 254;
    db->GroupCount = 1;
    WriteFile("osobne.dat", SerializePeople(*db));
    WriteFile("a.vcf", kCards);
    WriteFile("b.vcf", kMoreCards);
    ToolRun run = RunTool("people add-vcard osobne.dat a.vcf b.vcf");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.out, "1 added, 1 skipped")) << run.out;
    EXPECT_TRUE(Has(run.err, "osobne.dat: the people file is full (255 records); 2 contacts were not added"))
        << run.err;
    ParsePeople(ReadFile("osobne.dat"), *db);
    EXPECT_EQ(db->PersonCount, 255);
    EXPECT_EQ(db->Persons[254].FirstName.view(), "Pavol");

    const std::string before = ReadFile("osobne.dat");
    WriteFile("bad.vcf", "BEGIN:VCARD\nN:A;B\nBDAY:19800101\nEND:VCARD\nBEGIN:VCARD\nN:C;D\n");
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"people add-vcard osobne.dat a.vcf bad.vcf", 1, "bad.vcf:5: a vCard that is never ended"},
        {"people add-vcard osobne.dat osobne.dat", 1, "osobne.dat:1: no vCard here"},
        {"people add-vcard osobne.dat missing.vcf", 1, "missing.vcf: File not found"},
        {"people add-vcard osobne.dat", 2, "missing IN.vcf"},
        {"people add-vcard new.dat bad.vcf", 1, "bad.vcf:5:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        EXPECT_EQ(ReadFile("osobne.dat"), before);
        // bad.vcf opens with a complete, dated card, yet no new people file may be made from it.
        EXPECT_FALSE(fs::exists("new.dat"));
    }
}

TEST_F(ExchangeTool, TodayRefusesAMissingFolderOrABadDate)
{
    ToolRun run = RunTool("today --folder missing --date 2026-06-29");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "missing: No such file or directory")) << run.err;
    // The folder now exists but holds nothing, so the error moves on from the folder to the
    // settings file inside it.
    fs::create_directory("empty");
    // A good day gets as far as the folder, 29 February of leap years too.
    for (const char* date : {"2026-06-29", "2024-02-29", "2000-02-29"}) {
        SCOPED_TRACE(date);
        run = RunTool(std::string("today --folder empty --date ") + date);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Has(run.err, "empty: File not found (nastav.dat")) << run.err;
    }
    // The shape, then days the calendar does not have: 29 February of common years (2100 too),
    // 31 April, month 13, day 0, year 0.
    for (const char* date : {"2026-6-29", "29.6.2026", "2026-02-30", "2026-02-29", "2100-02-29", "2026-04-31",
                             "2026-13-01", "2026-06-00", "0000-01-01"}) {
        SCOPED_TRACE(date);
        run = RunTool(std::string("today --folder empty --date ") + date);
        // The empty folder would fail with status 1, as above. Status 2 shows that the date is
        // judged before the folder is read.
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(Has(run.err, "--date takes a day as YYYY-MM-DD")) << run.err;
    }
}

TEST_F(ExchangeTool, NewCommandsHaveHelpAndAreListed)
{
    const ToolRun overview = RunTool("--help");
    for (const char* command : {"people ics", "people add-vcard", "today"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunTool(std::string(command) + " --help");
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can match at the very start alone, so this is a test for a prefix.
        EXPECT_EQ(run.out.rfind(std::string("Usage: kelmorra-data ") + command + " ", 0), 0u) << run.out;
        // The two spaces before and the one after make this match the command's own entry in the
        // list and not a longer word that contains it.
        EXPECT_TRUE(Has(overview.out, std::string("  ") + command + " ")) << overview.out;
    }
}

} // namespace
} // namespace kelmorra::test
