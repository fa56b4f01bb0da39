// SPDX-License-Identifier: GPL-3.0-or-later
// greatdays build / greatdays dump: the great-days files wdata.dat and sdata.dat.
//
// The program reads them by fixed character positions (Windows-1250, CR LF):
//   1-2 day, 3 ".", 4-5 month, 6 ".", 7-8 "00", 9 ".", 10-11 "00", 12 ".", 13.. name "-" description
// Every "-" of the text switches from the name to the description, so neither may contain one.
#include "tools/commands.h"

#include "engine/errors.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/text.h"
#include "engine/today.h"

#include <filesystem>
#include <iostream>
#include <map>

namespace kelmorra::tool {
namespace {

// Both widths come from the fields of the reader's own result type, so the cut made here and the
// length the reader stores cannot drift apart. CheckReadsBack relies on that: a text left longer
// than the field would come back shorter than it was written.
constexpr std::size_t kNameWidth = decltype(GreatDayResult::name)::Width;
constexpr std::size_t kDescriptionWidth = decltype(GreatDayResult::description)::Width;

struct Festival {
    // Line in the TSV, counted from 1, so that later errors (a second festival on a day, a failed
    // read-back) can point at the source.
    std::size_t line = 0;
    unsigned day = 0;
    unsigned month = 0;
    std::string name;        // Windows-1250, at most kNameWidth
    std::string description; // Windows-1250, at most kDescriptionWidth
};

// Parses a day or month of one or two digits. WholeNumber accepts a sign, so signs are refused
// separately: "5" and "05" give 5, while "+5" and "005" are errors.
unsigned DateField(std::string_view text, long long max, const char* what, const std::string& where)
{
    const auto value = text.size() <= 2 ? WholeNumber(text, 1, max) : std::nullopt;
    // An empty field already stops at the missing value, so front() is only reached with at least
    // one character.
    if (!value || text.front() == '+' || text.front() == '-')
        throw ToolError(where + ": the " + what + " must be a number from 1 to " + std::to_string(max) + ", not \"" +
                        PrintableUtf8(text) + "\"");
    // The value lies in 1..max here, so the cast loses nothing.
    return static_cast<unsigned>(*value);
}

// Turns a UTF-8 field into the bytes that go into the file. The conversion comes first because the
// width counts Windows-1250 bytes, one a character: "š" takes two bytes in UTF-8 but uses up only
// one of the 32 of a name.
std::string FestivalText(std::string_view utf8, std::size_t width, const char* what, bool mayBeEmpty,
                         const std::string& where)
{
    std::string text = Cp1250Text(utf8, where);
    if (text.empty() && !mayBeEmpty)
        throw ToolError(where + ": the festival has no " + what);
    // Tested before the cut, so a "-" is refused even where the cut would have dropped it.
    if (text.find('-') != std::string::npos)
        throw ToolError(where + ": the " + what + " \"" + std::string(utf8) +
                        "\" contains \"-\", which the program reads as the end of the name");
    // Too long is only a warning and the build goes on. The cut has to happen here, not be left to
    // the reader, since the kept text is what CheckReadsBack compares with the text read back.
    if (text.size() > width) {
        std::cerr << "kelmorra-data: warning: " << where << ": the " << what << " is cut to " << width
                  << " characters, as the program stores it\n";
        text.resize(width);
    }
    return text;
}

// Returns the festivals in the order of the file, or throws at the first bad line, so a caller
// never gets a partial list.
std::vector<Festival> ReadFestivals(const std::string& file)
{
    const std::string text = ReadInput(SystemPath(file));
    std::vector<Festival> festivals;
    // Day of the year to the TSV line that took it first.
    std::map<unsigned, std::size_t> lineOfDay;
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Only a "#" in the first column makes a comment. A line of spaces is not empty and fails
        // the field count below.
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = Where(file, i + 1);
        const std::vector<std::string_view> fields = SplitTabs(line);
        // The description may be empty but its tab may not be missing: "01<TAB>01<TAB>name" has
        // three fields and is refused, with a tab at its end it has four.
        if (fields.size() != 4)
            throw ToolError(where + ": expected DD<TAB>MM<TAB>name<TAB>description, found " +
                            std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields"));
        Festival festival;
        festival.line = i + 1;
        // The month is read before the day although it stands second: its check against 1..12
        // keeps the index into MonthLengths in range, and the entry found there is the day's
        // limit. With month 04 a day of 31 is refused.
        festival.month = DateField(fields[1], 12, "month", where);
        festival.day = DateField(fields[0], MonthLengths[festival.month], "day", where);
        festival.name = FestivalText(fields[2], kNameWidth, "name", false, where);
        festival.description = FestivalText(fields[3], kDescriptionWidth, "description", true, where);
        const unsigned dayNo = DayOfYear(festival.day, festival.month);
        if (const auto [it, fresh] = lineOfDay.emplace(dayNo, festival.line); !fresh)
            throw ToolError(where + ": line " + std::to_string(it->second) +
                            " has a festival on the same day; the program shows only one of them");
        festivals.push_back(std::move(festival));
    }
    // A file of comments and empty lines alone gets this far without an error.
    if (festivals.empty())
        throw ToolError(file + ": no festivals");
    return festivals;
}

// Builds the whole file in memory. The title, names and descriptions arrive as Windows-1250
// already, and only the fixed Slovak lines are converted here; converting a festival's text again
// would garble it.
std::string GreatDaysFile(const std::vector<Festival>& festivals, const std::string& title)
{
    std::string out;
    auto line = [&out](std::string_view cp1250) {
        out += cp1250;
        out += "\r\n";
    };
    line("; " + title);
    line(Cp1250FromUtf8("; Veľké dni pre program Kelmorra, jeden sviatok na riadok."));
    line(Cp1250FromUtf8("; Znaky 1-2 deň, 4-5 mesiac, 7-8 a 10-11 dve ďalšie čísla (00, program ich nečíta),"));
    line(Cp1250FromUtf8("; na miestach 3, 6, 9 a 12 bodka, od 13. znaku názov sviatku, \"-\" a popis."));
    line(Cp1250FromUtf8("; Riadky, ktoré sa začínajú \";\", sú poznámky."));
    // The two-digit day and month with the fixed zeros make exactly 12 characters, so the name
    // starts at the 13th: day 5 of month 1 begins "05.01.00.00.". An empty description leaves the
    // line ending in "-".
    for (const Festival& f : festivals)
        line(TwoDigits(f.day) + "." + TwoDigits(f.month) + ".00.00." + f.name + "-" + f.description);
    return out;
}

// Reads the file back as the program will: on each festival's own day it must be the last great
// day, with its date, name and description.
void CheckReadsBack(const std::string& text, const std::vector<Festival>& festivals, const std::string& file)
{
    for (const Festival& f : festivals) {
        // Each festival is searched for on its own day, where the distance must be 0. That works
        // because ReadFestivals allows one festival a day; a second one would hide the first and
        // fail this check.
        const GreatDayResult last = SearchGreatDays(text, DayOfYear(f.day, f.month)).last;
        if (last.days != 0 || last.day != f.day || last.month != f.month || last.thirdNumber != 0 ||
            last.fourthNumber != 0 || last.name.view() != f.name || last.description.view() != f.description)
            throw ToolError(Where(file, f.line) + ": the festival does not read back as written");
    }
}

// Everything that can reject the input, the read-back included, runs before WriteOutput, so a bad
// list leaves an existing output file as it was. Success prints nothing.
int RunBuild(const Args& args, std::ostream&)
{
    args.expectOperands(1, "TSV");
    const std::string& input = args.operands[0];
    const std::string output = args.required("-o");
    // Only the last part of the path goes into the title, so the folders of the build machine do
    // not end up in the file.
    const std::string defaultTitle = "Veľké dni zo súboru " + std::filesystem::path(input).filename().string();
    const std::string title = Cp1250Text(args.single("--title", defaultTitle), "--title");

    const std::vector<Festival> festivals = ReadFestivals(input);
    const std::string text = GreatDaysFile(festivals, title);
    // Gets the input's name, so a failure points at the TSV line and not at the output.
    CheckReadsBack(text, festivals, input);
    WriteOutput(SystemPath(output), text);
    return 0;
}

// Feeds the lines to the reader one at a time, since a search over the whole file would give only
// the festivals next to one day. A line that cannot be read ends the dump, and as main holds the
// output back until a command is done, no partial list is printed.
int RunDump(const Args& args, std::ostream& out)
{
    args.expectOperands(1, "FILE");
    const std::string& file = args.operands[0];
    const std::string text = ReadInput(SystemPath(file));
    const std::vector<std::string_view> lines = SplitLines(text);
    out << "# line\tday\tmonth\tthird\tfourth\tname\tdescription\n";
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Comments of the built file begin with ";", those of the TSV with "#".
        if (line.empty() || line.front() == ';')
            continue;
        // One line alone, placed at the year's end: a festival of the year is then the last great
        // day, one dated past 31 December (a day beyond its month) the next.
        // The line as the only line of a file, with the line end the program splits at: the reader
        // then sees exactly this line (a line of a lone CR, say, stays one).
        GreatDaySearch found;
        try {
            found = SearchGreatDays(std::string(line) + "\r\n", int{kDaysInTable});
        } catch (const ConvertError& e) {
            throw ToolError(Where(file, i + 1) + ": " + PrintableUtf8(e.what()));
        }
        // Takes the last great day if there is one, else the next. The pointer refers to `found`,
        // so it is good only within this turn of the loop.
        const GreatDayResult* festival = found.last.days != kNoGreatDay   ? &found.last
                                         : found.next.days != kNoGreatDay ? &found.next
                                                                          : nullptr;
        // Neither side found means that the reader passed over the line. Its month is taken again
        // from characters 4-5 and shown as one byte, so a -1 there would print as 255.
        if (!festival) {
            out << "# line " << i + 1 << ": month " << (StrToInt(line.substr(3, 2)) & 0xFF)
                << " is outside 1..12, the program skips this line\n";
            continue;
        }
        out << i + 1 << '\t' << festival->day << '\t' << festival->month << '\t' << festival->thirdNumber << '\t'
            << festival->fourthNumber << '\t' << PrintableUtf8(festival->name.view()) << '\t'
            << PrintableUtf8(festival->description.view()) << '\n';
        // Lines listed as skipped are not counted.
        ++count;
    }
    out << "# " << count << (count == 1 ? " festival\n" : " festivals\n");
    return 0;
}

} // namespace

// main gathers this table with those of the other groups. The option list of each entry is what
// ParseArgs accepts, so an option that a handler reads must be listed there too; with the empty
// list of dump any option but the help ones is a usage error.
std::vector<Command> GreatDayCommands()
{
    return {
        {"greatdays",
         "build",
         "TSV -o FILE [--title TEXT]",
         "Builds a great-days file (wdata.dat, sdata.dat) from a list of festivals.",
         "TSV (UTF-8) has one festival a line: DD<TAB>MM<TAB>name<TAB>description, a date of a\n"
         "common year; empty lines and lines beginning with \"#\" are skipped. The output is\n"
         "Windows-1250 with CR LF: a few \";\" comment lines, then one festival a line at the\n"
         "program's fixed positions, \"DD.MM.00.00.name-description\". A name is cut to 32 characters\n"
         "and a description to 40, as the program stores them; a \"-\" in either is an error, and so\n"
         "are two festivals on one day. The file is read back with the program's reader before it is\n"
         "written.\n\n"
         "Options:\n"
         "  -o FILE        the file to write; it is replaced only when the whole input is good\n"
         "  --title TEXT   the first comment line (default: the input's file name)\n",
         {"-o", "--title"},
         RunBuild},
        {"greatdays",
         "dump",
         "FILE",
         "Prints every festival of a great-days file as the program reads it.",
         "One line a festival, tab-separated: its line number, day, month, the third and fourth\n"
         "numbers, name and description (UTF-8; name cut to 32 and description to 40 characters,\n"
         "as the program stores them). A line the program cannot read stops the dump with an error\n"
         "naming the line; a festival whose month is outside 1..12 is listed as a comment.\n",
         {},
         RunDump},
    };
}

} // namespace kelmorra::tool
