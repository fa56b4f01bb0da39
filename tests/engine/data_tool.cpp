// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-data, run as a user runs it: its files are read back with the program's own loaders.
#include "TestSupport.h"
#include "ToolRun.h"

#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/namesearch.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/summary.h"
#include "engine/text.h"
#include "engine/today.h"

#include <functional>
#include <sys/stat.h>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

// Titles and names in the data files are Windows-1250, while the literals here and the text the
// tool prints are UTF-8. Expected values for loaded data go through this; expected values for
// printed output don't.
std::string W(std::string_view utf8) { return Cp1250FromUtf8(utf8); }

// Splits at LF and leaves any CR on the line. A final LF adds no empty line, so "a\nb" and
// "a\nb\n" both give two lines, while blank lines in between are kept.
std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // find returns npos on a last line without LF; min turns that into the end of the text,
        // and the loop then ends.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Undoes Lines for a text that ends in LF.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Keeps empty fields, so "a\t" gives "a" and "", and an empty line gives one empty field.
std::vector<std::string> Fields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// A text calendar (UTF-8): the title line, then a line for every day of a common year, "x" on
// the days not given ("MM-DD" -> "name<TAB>name..."), then `tail`.
std::string CalendarText(std::string_view title, const std::map<std::string, std::string>& names,
                         std::string_view tail = "")
{
    std::string text = "# title: " + std::string(title) + "\n";
    for (unsigned month = 1; month <= 12; ++month) {
        for (unsigned day = 1; day <= MonthLengths[month]; ++day) {
            const std::string date =
                (month < 10 ? "0" : "") + std::to_string(month) + "-" + (day < 10 ? "0" : "") + std::to_string(day);
            // The keys must be zero-padded like the dates built here; "6-29" would silently leave
            // the day at "x".
            const auto found = names.find(date);
            text += date + "\t" + (found == names.end() ? "x" : found->second) + "\n";
        }
    }
    return text + std::string(tail);
}

// Day numbers of a common year, counted from 1: 151 days up to the end of May plus 29 gives 180,
// and 334 up to the end of November plus 24 gives 358.
constexpr int kJune29 = 180;
constexpr int kDecember24 = 358;

using DataTool = EngineTest;

// The build spreads the names of a day over several tables and the dump joins them into one line
// again, so the test needs days with one, two and three names.
TEST_F(DataTool, NdataDumpGivesTheCalendarBackAndBuildsTheSameDatabase)
{
    const std::map<std::string, std::string> names = {{"01-02", "Alexandra\tSandra\tKarina"},
                                                      {"02-28", "Zlatica"},
                                                      {"06-29", "Peter\tPavol\tPetra"},
                                                      {"11-24", "Emília"},
                                                      {"12-24", "Adam\tEva"}};
    // The two comment lines of the tail are accepted but not stored: the expected dump is made
    // from the calendar without them.
    WriteFile("sk.tsv", CalendarText("Slovenský", names, "# source: a test\n# 02-29: Radomír\n"));

    ToolRun run = RunTool("ndata build sk.tsv -o ndata.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunTool("ndata dump ndata.dat");
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::string> expected = Lines(CalendarText("Slovenský", names));
    // The dump adds this line right after the title, and the build has to accept it when the dump
    // is fed back.
    expected.insert(expected.begin() + 1, "# kind: 1 0 0");
    EXPECT_EQ(run.out, Joined(expected));

    WriteFile("dump.tsv", run.out);
    ASSERT_EQ(RunTool("ndata build dump.tsv -o again.dat").status, 0);
    // Compared as a bool, so a mismatch doesn't print two whole binary files.
    EXPECT_TRUE(ReadFile("again.dat") == ReadFile("ndata.dat"));
}

TEST_F(DataTool, NdataBuildPutsEachNameOfADayInItsOwnEntry)
{
    fs::create_directory("calendars");
    // cz.tsv sorts before sk.tsv, yet the order file puts the Slovak calendar first.
    WriteFile("calendars/calendars.txt", "# fixed order\nsk.tsv\n  cz.tsv \n");
    WriteFile("calendars/cz.tsv", CalendarText("Český", {{"06-29", "Petr\tPavel"}}));
    WriteFile("calendars/sk.tsv",
              CalendarText("Slovenský", {{"06-29", "Peter\tPavol\tPetra"}, {"12-24", "Adam\tEva"}}));
    // An unlisted file is tolerated when it isn't a calendar; an unlisted .tsv stops the build, as
    // a later test shows.
    WriteFile("calendars/notes.txt", "not a calendar");
    const ToolRun run = RunTool("ndata build calendars -o ndata.dat");
    ASSERT_EQ(run.status, 0) << run.err;

    // Parsed into the global because BuildMainSummary below takes its calendars from there.
    NameDayDb = NameDayDatabase::Parse(ReadFile("ndata.dat"));
    const NameDayDatabase& db = NameDayDb;
    const std::string sk = W("Slovenský"), cz = W("Český");
    struct Table {
        std::string title;
        unsigned kind;
        const char* june29;
        const char* december24;
    };
    // The tables with first names come first, in listed order, followed by the supplementary
    // tables of one calendar after the other. The fullest day sets the number of tables: three
    // names for the Slovak and two for the Czech calendar make five. Days with fewer names get "x"
    // in the remaining tables.
    const std::vector<Table> tables = {{sk, 1, "Peter", "Adam"},
                                       {cz, 1, "Petr", "x"},
                                       {sk, 0, "Pavol", "Eva"},
                                       {sk, 0, "Petra", "x"},
                                       {cz, 0, "Pavel", "x"}};
    ASSERT_EQ(db.calendarCount(), 5);
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(db.CalendarTitle(c), tables[c].title);
        EXPECT_EQ(db.kind(c), tables[c].kind);
        EXPECT_EQ(db.DayNames(c, kJune29), tables[c].june29);
        EXPECT_EQ(db.DayNames(c, kDecember24), tables[c].december24);
        EXPECT_EQ(db.DayNames(c, 1), "x");
    }
    EXPECT_EQ(db.CalendarTitle(5), "");
    // Walks the calendar beside the day numbers. After day 59, 28 February, the day becomes 29,
    // which is over the length of the month, so day 60 must be 1 March.
    for (int j = 1, month = 1, day = 1; j <= 365; ++j) {
        ASSERT_EQ(db.dayDates(j).day, day) << "day number " << j;
        ASSERT_EQ(db.dayDates(j).month, month) << "day number " << j;
        if (++day > MonthLengths[month])
            day = 1, ++month;
    }

    // What the program makes of it: the main window joins the tables, the search finds each name.
    Settings.MainCalendar = 0;
    // Sets only the day number that the summary looks names up by, without a refresh that would
    // bring in today's date and other files.
    TodayInfo.dayOfYear = kJune29;
    EXPECT_EQ(BuildMainSummary().names, "Peter, Pavol, Petra");
    const std::vector<NameDayHit> hits = FindNameDayHits(NameDayDb, "Petra");
    ASSERT_EQ(hits.size(), 1u);
    // Table 3 holds the third Slovak names. The hit line still shows the common title, so the user
    // doesn't see that the name comes from a supplementary table.
    EXPECT_EQ(hits[0].Calendar, 3);
    EXPECT_EQ(NameDayHitLine(NameDayDb, hits[0]), sk + " 29. 6");
}

// One spoiled calendar, with the file and line prefix that the error message must contain.
struct BadCalendar {
    const char* name;
    std::string text;
    const char* where;
};

std::vector<BadCalendar> BadCalendars()
{
    const std::vector<std::string> good = Lines(CalendarText("Slovenský", {{"01-03", "Daniela"}}));
    // Works on a copy, so one entry's damage doesn't reach the next.
    auto with = [&good](std::size_t index, const std::string& line) {
        std::vector<std::string> lines = good;
        lines[index] = line;
        return Joined(lines);
    };
    auto without = [&good](std::size_t index) {
        std::vector<std::string> lines = good;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
        return Joined(lines);
    };
    // One name more than the limit of 255 tables, as the names of a day each need a table of their
    // own. The error points to the title line, not to the crowded day.
    std::string crowded = "01-03";
    for (int i = 0; i < 256; ++i)
        crowded += "\tMeno" + std::to_string(i);
    // The title and 100 days make 101 lines. The error names the last line present, not the one
    // that is missing.
    const std::vector<std::string> head(good.begin(), good.begin() + 101);

    // The overlong name and title have 21 letters, one over the limit. The calendar has 366 lines
    // with its title, so an extra day line is number 367. The byte C3 starts a two-byte UTF-8
    // character that is never finished.
    return {
        {"file ends after 100 days", Joined(head), "bad.tsv:101:"},
        {"a day left out", without(3), "bad.tsv:4:"},
        {"a line for 29 February",
         [&] {
             std::vector<std::string> lines = good;
             lines.insert(lines.begin() + 60, "02-29\tRadomír");
             return Joined(lines);
         }(),
         "bad.tsv:61:"},
        {"a 366th day line", Joined(good) + "12-31\tSilvester\n", "bad.tsv:367:"},
        {"a comment among the days", with(3, "# 01-03"), "bad.tsv:4:"},
        {"name over 20 characters", with(3, "01-03\tAbcdefghijklmnopqrstu"), "bad.tsv:4:"},
        {"title over 20 characters", with(0, "# title: Abcdefghijklmnopqrstu"), "bad.tsv:1:"},
        {"character outside Windows-1250", with(3, "01-03\tΩmega"), "bad.tsv:4:"},
        {"broken UTF-8", with(3, "01-03\tDan\xC3"), "bad.tsv:4:"},
        {"empty name field", with(3, "01-03\tDaniela\t"), "bad.tsv:4:"},
        {"nobody after a name", with(3, "01-03\tDaniela\tx"), "bad.tsv:4:"},
        {"no title line", without(0), "bad.tsv:1:"},
        {"more than 255 tables", with(3, crowded), "bad.tsv:1:"},
    };
}

TEST_F(DataTool, NdataBuildRejectsABadCalendarNamingItsLine)
{
    for (const BadCalendar& bad : BadCalendars()) {
        SCOPED_TRACE(bad.name);
        WriteFile("bad.tsv", bad.text);
        const ToolRun run = RunTool("ndata build bad.tsv -o ndata.dat");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Has(run.err, bad.where)) << run.err;
        // Neither an output nor a temporary file may remain. RunCommand has already removed its
        // own run.out and run.err, so they don't show up here.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"bad.tsv"});
    }
}

// Both directions are checked: a calendar in the folder must be listed, and a listed one must be
// in the folder, once and by its plain name.
TEST_F(DataTool, NdataBuildOfAFolderKeepsTheOrderItsListFixes)
{
    struct Case {
        const char* name;
        const char* order; // nullptr: no order file
        const char* message;
    };
    const Case cases[] = {
        {"no order file", nullptr, "calendars: no calendars.txt"},
        {"a calendar file left out", "sk.tsv\n", "bg.tsv is in the folder but not listed"},
        {"a listed file missing", "sk.tsv\nbg.tsv\nro.tsv\n", "calendars.txt:3: \"ro.tsv\" is not in the folder"},
        {"a file listed twice", "sk.tsv\nbg.tsv\nsk.tsv\n", "calendars.txt:3: \"sk.tsv\" is listed twice"},
        {"a path instead of a name", "sk.tsv\n../bg.tsv\n", "calendars.txt:2:"},
        {"only comments", "# nothing\n", "lists no calendar file"},
    };
    fs::create_directory("calendars");
    WriteFile("calendars/sk.tsv", CalendarText("Slovenský", {{"06-29", "Peter"}}));
    WriteFile("calendars/bg.tsv", CalendarText("Bulharský", {{"06-29", "Petar"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the list of the previous case, so that a case with nullptr really runs without
        // one. remove accepts that the file isn't there yet.
        fs::remove("calendars/calendars.txt");
        if (c.order)
            WriteFile("calendars/calendars.txt", c.order);
        const ToolRun run = RunTool("ndata build calendars -o ndata.dat");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        // Holds for the whole loop, because no case before the valid list below may have written a
        // database.
        EXPECT_FALSE(fs::exists("ndata.dat"));
    }

    // A new calendar appended at the end leaves the ones before it where they were.
    WriteFile("calendars/calendars.txt", "sk.tsv\nbg.tsv\n");
    const ToolRun run = RunTool("ndata build calendars -o ndata.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    NameDayDb = NameDayDatabase::Parse(ReadFile("ndata.dat"));
    // The position in the list becomes the table index, which is also how MainCalendar refers to a
    // calendar.
    EXPECT_EQ(NameDayDb.CalendarTitle(0), W("Slovenský"));
    EXPECT_EQ(NameDayDb.CalendarTitle(1), W("Bulharský"));
}

TEST_F(DataTool, NdataDumpOfAShortFileNamesIt)
{
    // 7000 bytes are less than even a database without calendars needs, so the cut falls in the
    // fixed part.
    WriteFile("ndata.dat", NameDayImage({CalendarFixture("A")}).bytes().substr(0, 7000));
    const ToolRun run = RunTool("ndata dump ndata.dat");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "ndata.dat: Read beyond end of file")) << run.err;
}

constexpr const char* kFestivals = "02\t02\tImbolc\tprebúdzanie jari\n"
                                   "# a comment line of the list\n"
                                   "21\t03\tOstara\tjarná rovnodennosť\n"
                                   "01\t05\tBeltane, sviatok ohňa a plodnosti leta\tzačiatok leta\n";

TEST_F(DataTool, GreatDaysBuildWritesFixedPositionsAndDumpReadsThemBack)
{
    WriteFile("wiccan.tsv", kFestivals);
    ToolRun run = RunTool("greatdays build wiccan.tsv -o wdata.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    // Cutting a name is no error: the status stays 0 and the message goes to stderr.
    EXPECT_TRUE(Has(run.err, "wiccan.tsv:4:")) << "the long name is cut with a warning: " << run.err;

    const std::string bytes = ReadFile("wdata.dat");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::vector<std::string> festivals;
    // Takes a copy of the line, because its CR is cut off. The emptiness check has to come first,
    // since back() and front() need at least one character.
    for (std::string line : Lines(bytes)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        // Comments in the built file begin with ';', unlike the '#' of the source list and of the
        // dump.
        if (line.front() != ';')
            festivals.push_back(line);
    }
    // Day, month and two more numbers take two digits and a dot each, so the name starts at offset
    // 12 and runs up to the dash. The long name is cut to 32 characters, counted in Windows-1250,
    // where ň is a single byte.
    EXPECT_EQ(festivals,
              (std::vector<std::string>{
                  "02.02.00.00.Imbolc-" + W("prebúdzanie jari"), "21.03.00.00.Ostara-" + W("jarná rovnodennosť"),
                  "01.05.00.00." + W("Beltane, sviatok ohňa a plodnost") + "-" + W("začiatok leta")}));

    run = RunTool("greatdays dump wdata.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<std::string>> dumped;
    for (const std::string& line : Lines(run.out))
        if (line.front() != '#')
            dumped.push_back(Fields(line));
    // The dump prints numbers without leading zeros and text as UTF-8.
    const std::vector<std::vector<std::string>> expected = {
        {"2", "2", "0", "0", "Imbolc", "prebúdzanie jari"},
        {"21", "3", "0", "0", "Ostara", "jarná rovnodennosť"},
        {"1", "5", "0", "0", "Beltane, sviatok ohňa a plodnost", "začiatok leta"}};
    ASSERT_EQ(dumped.size(), expected.size());
    // The dump has one more column in front of these six; it is skipped and not checked.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::vector<std::string>(dumped[i].begin() + 1, dumped[i].end()), expected[i]) << "festival " << i;
}

TEST_F(DataTool, BuiltGreatDaysFileGivesTheLastAndNextFestival)
{
    WriteFile("wiccan.tsv", kFestivals);
    ASSERT_EQ(RunTool("greatdays build wiccan.tsv -o wdata.dat").status, 0);
    const std::string text = ReadFile("wdata.dat");
    struct Case {
        const char* name;
        unsigned day, month;
        const char* last;
        int lastDays;
        const char* next;
        int nextDays;
    };
    // The cases keep a pointer into this string, so it has to outlive them.
    const std::string beltane = W("Beltane, sviatok ohňa a plodnost");
    // 15 March is day 74, Imbolc day 33 and Ostara day 80, which gives 41 back and 6 ahead. On its
    // own day a festival is the last one, 0 days ago, and the next is Beltane on day 121. The
    // search doesn't run over the turn of the year: with no festival on one side the name is empty
    // and the distance 400, more than a real distance within a year can be.
    const Case cases[] = {
        {"between two festivals", 15, 3, "Imbolc", 41, "Ostara", 6},
        {"on a festival's day", 21, 3, "Ostara", 0, beltane.c_str(), 41},
        {"before the first", 1, 2, "", 400, "Imbolc", 1},
        {"after the last", 31, 12, beltane.c_str(), 244, "", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GreatDaySearch found = SearchGreatDays(text, DayOfYear(c.day, c.month));
        EXPECT_EQ(found.last.name.view(), c.last);
        EXPECT_EQ(found.last.days, c.lastDays);
        EXPECT_EQ(found.next.name.view(), c.next);
        EXPECT_EQ(found.next.days, c.nextDays);
    }
}

TEST_F(DataTool, GreatDaysBuildRejectsABadFestivalAndKeepsTheOldFile)
{
    const std::string good = "02\t02\tImbolc\tprebúdzanie jari\n";
    struct Case {
        const char* name;
        std::string line;
    };
    // A dash is refused because it separates the name from the description in the built file.
    const Case cases[] = {
        {"dash in the name", "21\t03\tOstara-Eostre\tjarná rovnodennosť"},
        {"dash in the description", "21\t03\tOstara\tjarná - rovnodennosť"},
        {"no such day", "30\t02\tOstara\tjarná rovnodennosť"},
        {"month 13", "21\t13\tOstara\tjarná rovnodennosť"},
        {"three fields", "21\t03\tOstara"},
        {"character outside Windows-1250", "21\t03\tΩstara\tjarná rovnodennosť"},
        {"two festivals on one day", "02\t02\tBrigid\tsviatok bohyne"},
    };
    // The old content needn't be a valid festival file; it only has to come through the failed
    // build unchanged.
    WriteFile("wdata.dat", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("bad.tsv", good + c.line + "\n");
        const ToolRun run = RunTool("greatdays build bad.tsv -o wdata.dat");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Has(run.err, "bad.tsv:2:")) << run.err;
        EXPECT_EQ(ReadFile("wdata.dat"), "old");
        // Shows that the failed build left no temporary file beside the old one either.
        EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"bad.tsv", "wdata.dat"}));
    }
}

// Every bad input gets the tool's own message, naming the file (and the line of a text), and
// nothing is printed before it: a dump is printed only when the whole file could be read.
TEST_F(DataTool, ABadInputGetsTheToolsOwnMessageAndNoOutput)
{
    // FILE stands in the command and in the message, and both are filled in with the real name
    // before the run.
    struct Row {
        const char* name;
        const char* command; // run with FILE as its input
        std::string file;
        std::string message; // after "kelmorra-data: "
    };
    const std::string settings(sizeof(SettingsRecord), '\0');
    // Two records are needed so that the cut can fall inside the second.
    PeopleDatabase people;
    people.PersonCount = 2;
    const std::string peopleImage = SerializePeople(people);
    // For the people file, the head takes 1058 bytes and two records bring it to 1626, so a record
    // has 284. The cut at 300 bytes after the head leaves one whole record and 16 bytes of the
    // next. In the festival file with a bad third line, the good second line must not be printed
    // before the error.
    const Row rows[] = {
        {"a line of two carriage returns", "greatdays dump FILE", "\r\r", "FILE:1: '?' is not a valid integer value"},
        {"a bad line after a good one", "greatdays dump FILE",
         "; great days\r\n01.02.00.00.Imbolc-jar\r\n0x.03.00.00.Ostara-rovnodennost\r\n",
         "FILE:3: '0x' is not a valid integer value"},
        {"a line that ends inside the month", "greatdays dump FILE", "01.0",
         "FILE:1: '0' is not a valid integer value"},
        {"a name-day file cut in its head", "ndata dump FILE", std::string(7000, '\0'),
         "FILE: Read beyond end of file (the file has 7000 bytes; a database of 0 calendars needs 57838)"},
        {"a settings file cut short", "settings dump FILE", settings.substr(0, 100),
         "FILE: Read beyond end of file (100 bytes, the settings are 176)"},
        {"a people file cut in a record", "people dump FILE", peopleImage.substr(0, kPeopleFileHeadSize + 300),
         "FILE: Read beyond end of file (1358 bytes; 2 people need 1626)"},
        {"broken UTF-8 in a text", "text cp1250 FILE -o out.txt", "riadok\n\xC3(\n",
         "FILE:2: not UTF-8 text (a broken character)"},
        {"broken UTF-8 in a festival list", "greatdays build FILE -o out.dat", "02\t02\tImb\xFFolc\tjar\n",
         "FILE:1: not UTF-8 text (byte 255)"},
        {"a calendar without its title", "ndata build FILE -o out.dat", "01-01\tx\n",
         "FILE:1: a calendar begins with a line \"# title: <title>\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile("input.bin", row.file);
        std::string command = row.command;
        // Replaces the first FILE only. A row without the word would make replace throw, as find
        // returns npos.
        command.replace(command.find("FILE"), 4, "input.bin");
        std::string message = row.message;
        message.replace(message.find("FILE"), 4, "input.bin");

        const ToolRun run = RunTool(command);

        EXPECT_EQ(run.status, 1);
        // Compares all of stderr, so a second message or a missing prefix fails too.
        EXPECT_EQ(run.err, "kelmorra-data: " + message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"input.bin"});
        // The folder must be empty again, because the next row expects just its own input.
        fs::remove("input.bin");
    }
}

TEST_F(DataTool, WhatIsNoDataFileIsRefusedByName)
{
    struct Row {
        const char* name;
        // Creates "input" in the test folder; the row for a missing file does nothing.
        std::function<void()> make;
        const char* message;
    };
    // These inputs must be refused before they are read. Opening a FIFO without a writer would
    // normally block, and /dev/zero never ends, so a tool that simply read them would hang the
    // test.
    const Row rows[] = {
        {"a FIFO", [] { ASSERT_EQ(::mkfifo("input", 0644), 0); }, "File access denied"},
        {"a folder", [] { fs::create_directory("input"); }, "File access denied"},
        {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "input"); }, "File access denied"},
        {"a missing file", [] {}, "File not found"},
        // Larger than any data file or source: refused, not read whole.
        {"a sparse file of 2 GB",
         [] {
             WriteFile("input", "");
             // Sets the size to 2 GiB without writing that much data, which keeps the test quick
             // on file systems that support sparse files.
             fs::resize_file("input", std::uintmax_t{2} << 30);
         },
         "I/O error 27"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.make();
        // The same input goes to the readers of all these formats, and the message must not depend
        // on the command.
        for (const char* command : {"ndata dump input", "greatdays dump input", "settings dump input",
                                    "people dump input", "text cp1250 input -o out.txt"}) {
            SCOPED_TRACE(command);
            const ToolRun run = RunTool(command);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, std::string("kelmorra-data: input: ") + row.message + "\n");
            EXPECT_EQ(run.out, "");
        }
        // remove_all handles a folder as well as a file, removes the link and not its target, and
        // accepts that nothing is there.
        fs::remove_all("input");
    }
}

TEST_F(DataTool, SettingsDefaultAndDumpAgree)
{
    // --show may be given more than once, and its number is the index of the flag it sets.
    ASSERT_EQ(RunTool("settings default -o nastav.dat --main 2 --show 0 --show 5").status, 0);
    const std::string bytes = ReadFile("nastav.dat");
    ASSERT_EQ(bytes.size(), sizeof(SettingsRecord));
    SettingsRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    // Starts from zeros, so the byte comparison also covers bytes that neither the defaults nor
    // the options touch.
    SettingsRecord expected{};
    ApplyDefaultSettings(expected);
    expected.MainCalendar = 2;
    expected.ShowLanguage[0] = expected.ShowLanguage[5] = 1;
    EXPECT_TRUE(SameBytes(record, expected)) << "every byte but the defaults and flags stays zero";

    ToolRun run = RunTool("settings dump nastav.dat");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "AlphaOn: 0\nAlphaValue: 201\nMainCalendar: 2\nShowMode: 0\nPeopleFile: \"osobne.dat\"\n"
                       "GreatDaySet: 0\nShowLanguage: 0, 5\n");

    // Bytes the program does not read are shown when they are not zero.
    std::string stray = bytes;
    stray[2] = 7;
    // Twelve bytes into PeopleFile lies beyond the ten characters of "osobne.dat", so the loaded
    // name stays the same and only the stray byte is reported. 'Z' is 0x5A.
    stray[offsetof(SettingsRecord, PeopleFile) + 1 + 11] = 'Z';
    WriteFile("stray.dat", stray);
    run = RunTool("settings dump stray.dat");
    EXPECT_TRUE(Has(run.out, "offset 2 = 0x07")) << run.out;
    EXPECT_TRUE(Has(run.out, "offset 21 = 0x5A")) << run.out;
}

TEST_F(DataTool, PeopleNewWritesGroupsThatDumpShows)
{
    ToolRun run = RunTool("people new -o osobne.dat --group '* nezaradene' --group Rodina --group Práca");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = ReadFile("osobne.dat");
    // Without people the file is just the head, which already has room for the groups.
    EXPECT_EQ(bytes.size(), kPeopleFileHeadSize);
    PeopleDatabase db;
    ParsePeople(bytes, db);
    EXPECT_EQ(db.PersonCount, 0);
    ASSERT_EQ(db.GroupCount, 3);
    EXPECT_EQ(db.Groups.names[0].view(), "* nezaradene");
    // The argument is given in UTF-8 and stored in Windows-1250.
    EXPECT_EQ(db.Groups.names[2].view(), W("Práca"));

    // Fills in records by hand, among them a reserved value of 9, so that the dump has something
    // to show beyond what a new file contains.
    db.PersonCount = 2;
    db.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    db.Persons[0].GroupNo = 2;
    db.Persons[0].reserved = 9;
    db.Persons[0].Events[0] = MakeEvent(24, 5, "Narodeniny", 1, 6);
    // MakeEvent takes no year, so it is set afterwards.
    db.Persons[0].Events[0].Year = 1980;
    db.Persons[1] = MakePerson("Eva", "Mal\xE1");
    WriteFile("people.dat", SerializePeople(db));
    run = RunTool("people dump people.dat");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "PersonCount: 2\nGroupCount: 3\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Group 2: \"Práca\"\n")) << run.out;
    // Records and events are numbered from 1 in the dump, while groups keep their index from 0:
    // GroupNo 2 is the third group.
    EXPECT_TRUE(Has(run.out, "Record 1: FirstName \"Ján\", Surname \"Novák\", Nickname \"\", ShowNickname 0, "
                             "GroupNo 2, reserved 9\n"
                             "  Event 1: Day 24, Month 5, Year 1980, Label \"Narodeniny\", Enabled 1, WarnIndex 6, "
                             "reserved 0\n"))
        << run.out;
    EXPECT_TRUE(Has(run.out, "Record 2: FirstName \"Eva\", Surname \"Malá\"")) << run.out;

    // A group name of 33 characters is refused, whereas an overlong festival name is only cut with
    // a warning.
    const std::string tooLong(33, 'g');
    EXPECT_EQ(RunTool("people new -o long.dat --group " + tooLong).status, 1);
    EXPECT_EQ(RunTool("people new -o long.dat --group 'Ωmega'").status, 1);
    EXPECT_FALSE(fs::exists("long.dat"));
}

// Gives the permission bits without the file type. A file that can't be examined gives 0, which
// doesn't match the modes expected below.
mode_t ModeOf(const char* name)
{
    struct stat st {};
    return ::stat(name, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(DataTool, PeopleAndSettingsAreSavedAsTheProgramSavesThem)
{
    // What killed saves left: the old ones of the saved file's own names go, the rest stays.
    for (const char* name : {"osobne.dat.tmp-12", "osobne.dat.bak.tmp-3", "nastav.dat.tmp-4", "x.tmp-1"}) {
        WriteFile(name, "left");
        // Age sets these leftovers apart from the fresh osobne.dat.tmp-99 written below, which may
        // belong to a running save and has to stay.
        Age(name, 120);
    }
    WriteFile("osobne.dat.tmp-99", "a save that may still run");

    ASSERT_EQ(RunTool("people new -o osobne.dat --group A").status, 0);
    // A file that is created new can be read and written by its owner only.
    EXPECT_EQ(ModeOf("osobne.dat"), 0600u);
    const std::string first = ReadFile("osobne.dat");
    // Picks a mode that differs from the one of a new file; otherwise the check after the next
    // save couldn't tell keeping it from setting it again.
    ASSERT_EQ(::chmod("osobne.dat", 0640), 0);
    WriteFile("a.vcf", "BEGIN:VCARD\nN:Nov\xC3\xA1k;J\xC3\xA1n\nBDAY:19800101\nEND:VCARD\n");
    const ToolRun run = RunTool("people add-vcard osobne.dat a.vcf");
    ASSERT_EQ(run.status, 0) << run.err;
    // The backup holds the bytes from before the save. It gets mode 0600 even though the file
    // itself now has 0640.
    EXPECT_EQ(ReadFile("osobne.dat.bak"), first);
    EXPECT_EQ(ModeOf("osobne.dat"), 0640u) << "a save keeps the file's mode";
    EXPECT_EQ(ModeOf("osobne.dat.bak"), 0600u);
    const std::string second = ReadFile("osobne.dat");
    EXPECT_NE(second, first);
    // "people new" over an existing file is a save like the others, so the content it replaces
    // moves to the backup and pushes out the older one.
    ASSERT_EQ(RunTool("people new -o osobne.dat").status, 0);
    EXPECT_EQ(ReadFile("osobne.dat.bak"), second) << "one generation, as the program keeps it";

    ASSERT_EQ(RunTool("settings default -o nastav.dat").status, 0);
    EXPECT_EQ(ModeOf("nastav.dat"), 0600u);
    ASSERT_EQ(RunTool("settings default -o nastav.dat").status, 0);
    // The second settings save left no nastav.dat.bak: only the people file gets a backup. x.tmp-1
    // is old but belongs to neither saved file, so it stays.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"a.vcf", "nastav.dat", "osobne.dat", "osobne.dat.bak",
                                                         "osobne.dat.tmp-99", "x.tmp-1"}));
}

TEST_F(DataTool, TextConversionWritesWindows1250WithCrLf)
{
    // Covers three line ends: a bare LF, a CRLF that must not be doubled, and a last line without
    // one, which gets a CRLF.
    WriteFile("in.txt", "Práca\nžena\r\nkoniec");
    ASSERT_EQ(RunTool("text cp1250 in.txt -o out.txt").status, 0);
    // The literal is split because a hex escape takes in all the hex digits that follow: "\xE1ca"
    // would be read as one number, and "\x9Eena" would swallow the e.
    EXPECT_EQ(ReadFile("out.txt"), "Pr\xE1"
                                   "ca\r\n\x9E"
                                   "ena\r\nkoniec\r\n");

    WriteFile("bad.txt", "riadok\nΩ\n");
    const ToolRun run = RunTool("text cp1250 bad.txt -o bad-out.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "bad.txt:2:")) << run.err;
    // The first line could be converted, but a later error still leaves no partial output.
    EXPECT_FALSE(fs::exists("bad-out.txt"));
}

TEST_F(DataTool, VersionIsPrintedAndTakesNoArgument)
{
    const ToolRun run = RunTool("--version");
    EXPECT_EQ(run.status, 0);
    // KELMORRA_VERSION is a string literal, joined with its neighbours at compile time.
    EXPECT_EQ(run.out, "kelmorra-data " KELMORRA_VERSION "\n");
    EXPECT_EQ(run.err, "");
    const ToolRun extra = RunTool("--version ndata");
    // A wrong command line ends with 2, while bad input data ends with 1 in the tests above.
    EXPECT_EQ(extra.status, 2);
    EXPECT_EQ(extra.out, "");
    EXPECT_TRUE(Has(extra.err, "'ndata'")) << extra.err;
}

TEST_F(DataTool, EveryCommandHasHelp)
{
    for (const char* command : {"ndata build", "ndata dump", "greatdays build", "greatdays dump", "settings default",
                                "settings dump", "people new", "people dump", "text cp1250"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunTool(std::string(command) + " --help");
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can match only at the start, so this is a prefix check. The
        // closing space makes sure that the command name is complete and something follows it.
        EXPECT_EQ(run.out.rfind(std::string("Usage: kelmorra-data ") + command + " ", 0), 0u) << run.out;
    }
}

} // namespace
} // namespace kelmorra::test
