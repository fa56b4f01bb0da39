// SPDX-License-Identifier: GPL-3.0-or-later
// ndata build / ndata dump: the name-day database ndata.dat and its text form.
//
// A text calendar (UTF-8) is a "# title: <title>" line, an optional "# kind: K K ..." line, then
// 365 lines "MM-DD<TAB>name<TAB>name..." for 01-01 to 12-31 of a common year ("x" alone: nobody),
// then comment lines only ("#"; a "# 02-29: ..." line is one of them). A further "# title:" line
// after the day lines begins the next calendar, so a dump of a whole database builds again.
//
// The program's name search compares whole entries, so the database holds one name per entry: a
// calendar's first names go into its own table (kind 1, offered to the user), its second, third,
// ... names into supplementary tables of the same title (kind 0) behind all the first tables. The
// main window joins tables of one title, so it still shows every name of the day.
#include "tools/commands.h"

#include "engine/errors.h"
#include "engine/namedaydb.h"
#include "engine/text.h"
#include "engine/today.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>

namespace kelmorra::tool {
namespace {

// Turns text calendars into a database and a database back into text. For a build, RunBuild
// resolves its operands to file paths with CalendarFiles, parses each file with ReadCalendars into
// TextCalendar values and hands the whole list to BuildDatabase, which lays out the tables and
// returns the bytes to write. Names and titles become Windows-1250 while they are read, so the
// width checks count characters as stored. A dump goes the other way: RunDump parses the bytes,
// groups the tables by title and prints each group as one calendar.
constexpr std::string_view kTitlePrefix = "# title:";
constexpr std::string_view kKindPrefix = "# kind:";
constexpr std::string_view kOrderFile = "calendars.txt"; // a folder's calendar files, in their fixed order

struct TextCalendar {
    std::string file;
    // Counted from 1, unlike the index i in ReadCalendars. BuildDatabase needs it to point at both
    // places when two calendars have the same title.
    std::size_t titleLine = 0;
    std::string title;                // Windows-1250
    std::vector<std::uint16_t> kinds; // from "# kind:"; tables it does not list: 1 for the first, else 0
    std::array<std::vector<std::string>, kDaysInTable> days; // Windows-1250 names of each day

    // The busiest day or the kinds line decides, whichever asks for more, and the result is never
    // below 1. With "# kind: 1 0 0" and no day of more than two names it is 3, and the third table
    // holds "x" on every day.
    std::size_t tableCount() const
    {
        std::size_t count = std::max<std::size_t>(1, kinds.size());
        for (const auto& names : days)
            count = std::max(count, names.size());
        return count;
    }
    // table counts from 0 within this calendar, not within the database. With "# kind: 1" and
    // three tables, tables 1 and 2 are past the list and get 0.
    std::uint16_t kindOf(std::size_t table) const
    {
        if (table < kinds.size())
            return kinds[table];
        return table == 0 ? kOfferedKind : 0;
    }
    // A day with fewer names than the calendar has tables holds "x" in the rest, never an empty entry.
    std::string_view entry(std::size_t table, std::size_t day) const
    {
        const auto& names = days[day];
        // The view may point into this calendar's own string, so it is valid only while the
        // calendar lives and its names stay unchanged.
        return table < names.size() ? std::string_view(names[table]) : kNobody;
    }
};

// "MM-DD" of every day number 1..365 of a common year.
std::vector<std::string> CommonYearDates()
{
    // The position in this list is the position of the day line in a calendar: index 0 is 01-01,
    // index 31 is 02-01, index 364 is 12-31. MonthLengths is indexed by the month number itself,
    // from 1.
    std::vector<std::string> dates;
    for (unsigned month = 1; month <= 12; ++month)
        for (unsigned day = 1; day <= MonthLengths[month]; ++day)
            dates.push_back(TwoDigits(month) + "-" + TwoDigits(day));
    return dates;
}

// The text arrives with the space that follows the colon, so it is trimmed first. The limit is
// applied after the conversion: 20 accented letters take more than 20 bytes in UTF-8 but 20 in
// Windows-1250, and they fit. The message shows the UTF-8 form.
std::string ReadTitle(std::string_view text, const std::string& where)
{
    const std::string_view utf8 = Trim(text);
    if (utf8.empty())
        throw ToolError(where + ": the calendar has no title");
    std::string title = Cp1250Text(utf8, where);
    if (title.size() > NameEntry::Width)
        throw ToolError(where + ": the title \"" + std::string(utf8) + "\" has " + std::to_string(title.size()) +
                        " characters; a title has at most " + std::to_string(NameEntry::Width));
    return title;
}

// Empty words are skipped, so the space after the colon and runs of spaces do not matter. A line
// without any number gives an empty list, and then kindOf falls back to its defaults for every
// table.
std::vector<std::uint16_t> ReadKinds(std::string_view text, const std::string& where)
{
    std::vector<std::uint16_t> kinds;
    std::size_t start = 0;
    while (start < text.size()) {
        // Behind the last space find returns npos, which min turns into the end of the text. start
        // then becomes size + 1 and the loop ends.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        // The range check is what lets the cast to 16 bits below keep the value.
        const auto kind = WholeNumber(word, 0, 65535);
        if (!kind)
            throw ToolError(where + ": a kind is a number from 0 to 65535, not \"" + PrintableUtf8(word) + "\"");
        kinds.push_back(static_cast<std::uint16_t>(*kind));
    }
    return kinds;
}

// Appends the names of one day line to names, or throws. date is the date this place in the
// calendar must have, so a missing, repeated or swapped day is reported at the first line that is
// out of step.
void ReadDay(std::string_view line, const std::string& date, const std::string& where, std::vector<std::string>& names)
{
    const std::vector<std::string_view> fields = SplitTabs(line);
    if (fields[0] != date) {
        // A comment or a title line among the day lines lands here too, since neither begins with
        // the expected date. Both start with "#" and are reported as a comment.
        std::string found = StartsWith(line, "#") ? "a comment" : "\"" + PrintableUtf8(fields[0]) + "\"";
        std::string message = where + ": expected the line for " + date + ", found " + found +
                              "; a calendar has 365 day lines, 01-01 to 12-31 of a common year, in order";
        // In a list made for a leap year this line stands where 03-01 is expected, so the message
        // adds where such names go.
        if (fields[0] == "02-29")
            message += " (names of 29 February belong in a \"# 02-29:\" comment)";
        throw ToolError(message);
    }
    if (fields.size() == 1)
        throw ToolError(where + ": no name for " + date + "; write \"x\" when nobody has a name day");
    for (std::size_t k = 1; k < fields.size(); ++k) {
        const std::string_view field = fields[k];
        // A doubled tab would otherwise put an empty entry into a table. front() and back() below
        // also need at least one character to look at.
        if (field.empty())
            throw ToolError(where + ": an empty name field (a tab too many?)");
        std::string name = Cp1250Text(field, where);
        if (name.size() > NameEntry::Width)
            throw ToolError(where + ": the name \"" + std::string(field) + "\" has " + std::to_string(name.size()) +
                            " characters; a name has at most " + std::to_string(NameEntry::Width));
        if (name.front() == ' ' || name.back() == ' ')
            throw ToolError(where + ": the name \"" + std::string(field) +
                            "\" begins or ends with a space, so the name search would never find it");
        // RunDump leaves out "x" in later tables, so an "x" further along the line would be lost
        // in a dump. As the first name it may be followed by others: "x<TAB>Eva" puts "x" into
        // table 0 and "Eva" into table 1, and prints the same way again.
        if (name == kNobody && k > 1)
            throw ToolError(where + ": \"x\" (nobody) may stand only as the first name of a day");
        names.push_back(std::move(name));
    }
}

// One index walks the lines. At a title line it takes in a whole calendar: title, optional kinds
// line and 365 days. Between calendars it steps over comments. Nothing may stand before the first
// title, not even a comment, so a list that is returned holds at least one calendar.
std::vector<TextCalendar> ReadCalendars(const std::string& file)
{
    static const std::vector<std::string> dates = CommonYearDates();
    const std::string text = ReadInput(SystemPath(file));
    // The lines are views into text, which must therefore live as long as they do. What the
    // calendars keep are converted strings of their own.
    const std::vector<std::string_view> lines = SplitLines(text);
    auto at = [&file](std::size_t index) { return Where(file, index + 1); };
    if (lines.empty())
        throw ToolError(file + ": empty; a calendar begins with a line \"# title: <title>\"");

    std::vector<TextCalendar> calendars;
    std::size_t i = 0;
    while (i < lines.size()) {
        // The title test has to come before the comment test: a title line begins with "#" as well
        // and would be skipped, and its day lines would then be refused.
        if (!StartsWith(lines[i], kTitlePrefix)) {
            if (calendars.empty())
                throw ToolError(at(i) + ": a calendar begins with a line \"# title: <title>\"");
            if (!StartsWith(lines[i], "#"))
                throw ToolError(at(i) + ": more than 365 day lines; only comment lines (\"#\") may follow the line "
                                        "for 12-31");
            ++i;
            continue;
        }
        TextCalendar calendar;
        calendar.file = file;
        calendar.titleLine = i + 1;
        calendar.title = ReadTitle(lines[i].substr(kTitlePrefix.size()), at(i));
        ++i;
        // A kinds line counts only directly below the title. Among the day lines it is an error,
        // and behind them it is an ordinary comment.
        if (i < lines.size() && StartsWith(lines[i], kKindPrefix)) {
            calendar.kinds = ReadKinds(lines[i].substr(kKindPrefix.size()), at(i));
            ++i;
        }
        for (std::size_t j = 0; j < kDaysInTable; ++j, ++i) {
            // Tested before lines[i] is read. A file that stops after 01-31 gets here with j = 31,
            // and dates[31] names 02-01 as the missing line.
            if (i == lines.size())
                throw ToolError(Where(file, lines.size()) + ": the file ends after " + std::to_string(j) +
                                " day lines; a calendar has 365 (the line for " + dates[j] + " is missing)");
            ReadDay(lines[i], dates[j], at(i), calendar.days[j]);
        }
        calendars.push_back(std::move(calendar));
    }
    return calendars;
}

// The calendar files named on the command line: a folder gives the files its order file
// (calendars.txt) lists, in that order; a file stands for itself. Users' settings store the
// positions of the offered calendars, so the order is fixed data, never the order of a listing:
// every *.tsv of the folder must be listed, and every listed file must be there.
std::vector<std::string> CalendarFiles(const std::vector<std::string>& operands)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const std::string& operand : operands) {
        std::error_code error;
        // With an error code this call returns false instead of throwing, so a path that does not
        // exist is passed on as a file and left to ReadInput.
        if (!fs::is_directory(operand, error)) {
            files.push_back(operand);
            continue;
        }
        const std::string orderFile = (fs::path(operand) / kOrderFile).string();
        if (!fs::is_regular_file(orderFile, error))
            throw ToolError(operand + ": no " + std::string(kOrderFile) +
                            " in this folder (it lists the calendar files in their fixed order)");
        const std::string order = ReadInput(SystemPath(orderFile));
        std::vector<std::string> listed;
        std::size_t lineNo = 0;
        for (std::string_view line : SplitLines(order)) {
            ++lineNo;
            // Blanks are stripped before the test for "#", so an indented comment is still a
            // comment. Spaces inside the line stay, so a file name may contain them.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.remove_suffix(1);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            if (line.empty() || line.front() == '#')
                continue;
            const std::string name(line);
            // A path equal to its own last part has no folder in it, so "sub/a.tsv" and "../a.tsv"
            // are refused. The names gathered in present below are bare file names, and only a
            // bare name can match them.
            if (fs::path(name).filename() != fs::path(name) || fs::path(name).extension() != ".tsv")
                throw ToolError(Where(orderFile, lineNo) + ": \"" + name +
                                "\" is not the name of a calendar file (*.tsv) in this folder");
            // A file read twice would fail later in BuildDatabase because of its repeated title.
            // Caught here, the message points at the line in the order file.
            if (std::find(listed.begin(), listed.end(), name) != listed.end())
                throw ToolError(Where(orderFile, lineNo) + ": \"" + name + "\" is listed twice");
            if (!fs::is_regular_file(fs::path(operand) / name, error))
                throw ToolError(Where(orderFile, lineNo) + ": \"" + name + "\" is not in the folder");
            listed.push_back(name);
        }
        if (listed.empty())
            throw ToolError(orderFile + ": lists no calendar file");
        std::vector<std::string> present;
        for (const fs::directory_entry& entry : fs::directory_iterator(operand, error))
            if (entry.path().extension() == ".tsv" && entry.is_regular_file(error))
                present.push_back(entry.path().filename().string());
        if (error)
            throw ToolError(operand + ": cannot list the folder (" + error.message() + ")");
        // A directory iterator gives no particular order. Sorting makes the message name the same
        // file each time when several are not listed.
        std::sort(present.begin(), present.end());
        for (const std::string& name : present)
            if (std::find(listed.begin(), listed.end(), name) == listed.end())
                throw ToolError(orderFile + ": " + name +
                                " is in the folder but not listed; append it at the end, so that the "
                                "calendars before it keep their positions");
        // The result follows listed; the sorted names served only to find files left out of the
        // order file.
        for (const std::string& name : listed)
            files.push_back((fs::path(operand) / name).string());
    }
    return files;
}

// Checks titles and table counts first, then fills the database: the first tables of all
// calendars, then the remaining ones calendar by calendar. Calendars A with 3 tables and B with 2
// give the order A0 B0 A1 A2 B1 and a total of 5. The first tables thus stay at positions 0 and 1
// however many names a day gets.
std::string BuildDatabase(const std::vector<TextCalendar>& calendars)
{
    // Titles are compared in their Windows-1250 form. The pointers lead into the caller's vector,
    // which does not change during this function.
    std::map<std::string, const TextCalendar*> byTitle;
    std::size_t total = 0;
    for (const TextCalendar& calendar : calendars) {
        const std::string where = Where(calendar.file, calendar.titleLine);
        const auto [it, fresh] = byTitle.emplace(calendar.title, &calendar);
        if (!fresh)
            throw ToolError(where + ": the title \"" + Utf8FromCp1250(calendar.title) + "\" is taken by " +
                            Where(it->second->file, it->second->titleLine) +
                            "; the main window would join the two calendars");
        total += calendar.tableCount();
        // Tested after each calendar, so the message can name the one that crosses the limit. It
        // also has to come before the total is stored in the 8-bit calendarCount.
        if (total > kMaxCalendars)
            throw ToolError(where + ": with this calendar the database would have " + std::to_string(total) +
                            " tables (one for each name of its busiest day); it holds at most " +
                            std::to_string(kMaxCalendars));
    }
    if (calendars.empty())
        throw ToolError("no calendars to build from");

    auto db = std::make_unique<NameDayDatabase>();
    db->head.calendarCount = static_cast<std::uint8_t>(total);
    // Runs on through all months from 0 to 364, in the order of TextCalendar::days, so dayDates[j]
    // is the date of entry j in each table.
    std::size_t j = 0;
    for (unsigned month = 1; month <= 12; ++month)
        for (unsigned day = 1; day <= MonthLengths[month]; ++day, ++j)
            db->head.dayDates[j] = DayDate{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), {}};
    // Table `total` is the blank calendar: its title slot and entries stay empty.
    db->nameTables.resize(total + 1);

    // The next free table, shared by all calls of place: the order of the calls is the order of
    // the tables.
    std::size_t index = 0;
    // A supplementary table gets the same title as the first one, because equal titles are all
    // that ties a calendar's tables together.
    auto place = [&](const TextCalendar& calendar, std::size_t table) {
        db->head.titleSlots[index].assign(calendar.title);
        db->descriptors[index].setKind(calendar.kindOf(table));
        for (std::size_t day = 0; day < kDaysInTable; ++day)
            db->nameTables[index][day].assign(calendar.entry(table, day));
        ++index;
    };
    for (const TextCalendar& calendar : calendars)
        place(calendar, 0);
    for (const TextCalendar& calendar : calendars)
        for (std::size_t table = 1; table < calendar.tableCount(); ++table)
            place(calendar, table);
    return db->Serialize();
}

// The calendars of all operands form one list in operand order, so titles must differ across all
// files, and positions run on from one operand to the next.
int RunBuild(const Args& args, std::ostream&)
{
    if (args.operands.empty())
        throw UsageError("missing DIR");
    const std::string output = args.required("-o");
    std::vector<TextCalendar> calendars;
    for (const std::string& file : CalendarFiles(args.operands))
        for (TextCalendar& calendar : ReadCalendars(file))
            calendars.push_back(std::move(calendar));
    // BuildDatabase runs before WriteOutput is entered, since its result is an argument. A
    // repeated title or too many tables therefore leaves the output file as it was.
    WriteOutput(SystemPath(output), BuildDatabase(calendars));
    return 0;
}

int RunDump(const Args& args, std::ostream& out)
{
    args.expectOperands(1, "FILE");
    const std::string& file = args.operands[0];
    const std::string bytes = ReadInput(SystemPath(file));
    auto db = std::make_unique<NameDayDatabase>();
    try {
        *db = NameDayDatabase::Parse(bytes);
    } catch (const InOutError& e) {
        // After a failed parse the count is taken from the raw first byte. The cast keeps a byte
        // such as 0xC8 at 200 where char is signed, and an empty file counts as 0.
        const std::size_t count = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
        throw ToolError(file + ": " + e.what() + " (the file has " + std::to_string(bytes.size()) +
                        " bytes; a database of " + std::to_string(count) + " calendars needs " +
                        std::to_string(sizeof(NameDayHead) + count * sizeof(NameTable) + sizeof db->descriptors) + ")");
    }

    // Tables of one title, in the order their titles first appear.
    std::vector<std::vector<int>> groups;
    // A table joins the first group whose front table has its title. The order A0 B0 A1 A2 B1
    // gives the groups {0, 2, 3} and {1, 4}, which puts the names of a day back in the order of
    // the text line.
    for (int c = 0; c < db->calendarCount(); ++c) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<int>& group) {
            return db->CalendarTitle(group.front()) == db->CalendarTitle(c);
        });
        if (same == groups.end())
            groups.push_back({c});
        else
            same->push_back(c);
    }

    for (const std::vector<int>& group : groups) {
        // The kinds are printed even where they are the defaults. tableCount counts them, so a
        // table that holds only "x" is still there after a new build.
        out << kTitlePrefix << ' ' << PrintableUtf8(db->CalendarTitle(group.front())) << '\n' << kKindPrefix;
        for (const int c : group)
            out << ' ' << db->kind(c);
        out << '\n';
        // The accessors take days from 1, while the arrays filled in BuildDatabase start at 0.
        for (int j = 1; j <= int{kDaysInTable}; ++j) {
            const DayDate date = db->dayDates(j);
            out << TwoDigits(date.month) << '-' << TwoDigits(date.day) << '\t'
                << PrintableUtf8(db->DayNames(group.front(), j));
            for (std::size_t t = 1; t < group.size(); ++t) {
                const std::string_view entry = db->DayNames(group[t], j);
                // In a database made by RunBuild a later table holds "x" only behind the day's
                // last name, so leaving it out gives back the original line.
                if (entry != kNobody && !entry.empty())
                    out << '\t' << PrintableUtf8(entry);
            }
            out << '\n';
        }
    }
    return 0;
}

} // namespace

// Ties each command's help text to its handler. The 20 characters and 255 tables in the help are
// plain text, while the code checks NameEntry::Width and kMaxCalendars, so a change to either
// constant must be repeated here.
std::vector<Command> NameDayCommands()
{
    return {
        {"ndata",
         "build",
         "DIR|FILE... -o FILE",
         "Builds a name-day database (ndata.dat) from text calendars.",
         "A folder stands for the *.tsv files its calendars.txt lists (one file name a line, \"#\"\n"
         "comments), in that order: the first offered calendar first. Every *.tsv of the folder must be\n"
         "listed. Each file holds one calendar or more (UTF-8):\n"
         "  # title: <title>            at most 20 characters\n"
         "  # kind: 1 0 0               optional: the kinds of the calendar's tables\n"
         "  01-01<TAB>name<TAB>name...  365 lines, 01-01 to 12-31 of a common year\n"
         "  # ...                       then comment lines only (\"# 02-29: ...\" is one)\n"
         "A day whose only name is \"x\" has nobody. A further \"# title:\" line after the day lines\n"
         "begins the next calendar, so the output of \"ndata dump\" builds the database again.\n\n"
         "Each calendar's first names go into its own table, offered to the user (kind 1); its second,\n"
         "third, ... names go into supplementary tables of the same title (kind 0), placed after all\n"
         "first tables, one name an entry; a day with fewer names holds \"x\" there. Names and titles\n"
         "are stored in Windows-1250, names at most 20 characters, at most 255 tables in all.\n\n"
         "Options:\n  -o FILE   the database to write; it is replaced only when the whole input is good\n",
         {"-o"},
         RunBuild},
        {"ndata",
         "dump",
         "FILE",
         "Prints a name-day database as text calendars (UTF-8).",
         "Tables of one title are printed together, in the order their titles first appear: a\n"
         "\"# title:\" line, a \"# kind:\" line with the kinds of the tables, then one line a day with\n"
         "the day's date from the file and the names of every table of that title (the first table's\n"
         "entry always; \"x\" and empty entries of the later tables are left out). A database made by\n"
         "\"ndata build\" prints as the text it was built from, and that text builds it again.\n",
         {},
         RunDump},
    };
}

} // namespace kelmorra::tool
