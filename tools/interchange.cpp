// SPDX-License-Identifier: GPL-3.0-or-later
// people ics / people add-vcard: the people file to and from other programs' calendars and
// address books.
#include "tools/commands.h"
#include "tools/exchange.h"

#include "engine/errors.h"
#include "engine/handover.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/today.h"
#include "interchange/calendarprogram.h"
#include "interchange/icalendar.h"
#include "interchange/vcard.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

namespace kelmorra::tool {
namespace {

// The groups of the bundled people file (data/CMakeLists.txt), for a people file made here.
// "Práca" in Windows-1250; the literal is split so that "ca" is not read as hex digits of \xE1.
const char* const kDefaultGroups[] = {"* nezaradene", "Rodina", "Priatelia",
                                      ("Pr\xE1"
                                       "ca")};

// Shared by the help of both commands below. It is a std::string so that "+" can join it to the
// literals around it.
const std::string kNameDayOptions = "  --namedays NDATA  a name-day database (ndata.dat)\n"
                                    "  --calendar N      its main calendar: the Nth offered calendar, from 0 as\n"
                                    "                    in the settings (default 0)\n";

} // namespace

// Raises the parser's InOutError again as a ToolError with the file name in front, so that the
// user sees which file was bad. The database is handed out only after a complete parse.
std::unique_ptr<PeopleDatabase> ReadPeople(const std::string& file)
{
    const std::string bytes = ReadInput(SystemPath(file));
    auto db = std::make_unique<PeopleDatabase>();
    try {
        ParsePeople(bytes, *db);
    } catch (const InOutError& e) {
        throw ToolError(file + ": " + e.what());
    }
    return db;
}

// Gives either a database with a calendar picked or neither, which is the state exportOptions
// tests for.
NameDayChoice ReadNameDayChoice(const Args& args)
{
    NameDayChoice choice;
    if (!args.has("--namedays")) {
        // Reported instead of ignored, as the position means nothing without a database to count
        // in.
        if (args.has("--calendar"))
            throw UsageError("--calendar needs --namedays");
        return choice;
    }
    const std::string file = args.single("--namedays");
    // 0 to 254 covers the 255 calendars a name-day database can have. The number is a position
    // among the offered calendars, not an index into the database; ReadOfferedCalendar turns the
    // one into the other.
    const long long position = ParseNumber("--calendar", args.single("--calendar", "0"), 0, 254);
    try {
        interchange::OfferedCalendar chosen =
            interchange::ReadOfferedCalendar(SystemPath(file), static_cast<std::size_t>(position));
        // The database moves into the choice, and an export made from it keeps a pointer to it, so
        // the choice must outlive the export.
        choice.database = std::move(chosen.database);
        choice.calendar = chosen.calendar;
    } catch (const interchange::VCardFilesError& e) {
        throw ToolError(e.what());
    }
    return choice;
}

// Each name goes into the next slot and raises the count with it, so the count and the filled
// slots stay in step. The names are Windows-1250 already and are stored without conversion.
std::unique_ptr<PeopleDatabase> NewPeopleDatabase()
{
    auto db = std::make_unique<PeopleDatabase>();
    for (const char* group : kDefaultGroups)
        db->Groups.names[db->GroupCount++].assign(group);
    return db;
}

namespace {

// Reads both inputs and makes the calendar before the output is touched. The people file is only
// read, so no folder lock is taken. `nameDays` has to live until the calendar is made, because the
// export options point into it.
int RunIcs(const Args& args, std::ostream&)
{
    args.expectOperands(1, "PEOPLEFILE");
    const std::string output = args.required("-o");
    const std::unique_ptr<PeopleDatabase> db = ReadPeople(args.operands[0]);
    const NameDayChoice nameDays = ReadNameDayChoice(args);
    // Written by kelmorra-ics beside the tool: only a calendar export loads the calendar library.
    WriteOutput(SystemPath(output), interchange::PeopleCalendarFromProgram(interchange::CalendarProgramBeside(), *db,
                                                                           nameDays.exportOptions(CurrentDate().year)));
    return 0;
}

// What add-vcard prints and its status, from the tool alone or from the running program.
int ReportAddition(const std::string& peopleFile, const std::string& summary, std::size_t notAdded, std::ostream& out)
{
    // Goes to the held output, while the warning below goes straight to the error stream.
    out << summary << '\n';
    // What fitted is saved and counted, so the summary is printed too; the status still says that
    // not every contact is in the file.
    if (notAdded > 0) {
        std::cerr << "kelmorra-data: " << peopleFile << ": the people file is full (255 records); " << notAdded
                  << " contacts were not added\n";
        // 1 although the file was saved, so that a script notices the contacts left out.
        return 1;
    }
    return 0;
}

// The running program may have another working directory, so a relative path must be resolved
// here, before it is sent.
std::string Absolute(const std::string& path) { return std::filesystem::absolute(path).string(); }

// The running program adds the contacts to its own database, by the same rules.
int HandOverAddition(const FolderWriteLock& lock, const std::string& peopleFile, const interchange::VCardFiles& request,
                     std::ostream& out)
{
    // Paths and options travel as named fields, with one "vcard" field for each input file in the
    // order given. The files themselves are not opened on this side.
    HandOverLine line{"add-vcard", {}};
    line.add("people", Absolute(peopleFile));
    for (const SystemPath& file : request.files)
        line.add("vcard", Absolute(file.str()));
    // The calendar position is sent as the user gave it, still a place among the offered
    // calendars, and only together with a database.
    if (request.nameDays)
        line.add("namedays", Absolute(request.nameDays->str()))
            .add("calendar", std::to_string(request.calendarPosition));
    // "busy", "failed" and "refused" have become errors inside this call, so only other kinds of
    // reply arrive here.
    const HandOverLine reply = HandChangeOver(lock, std::move(line), "nothing was added");
    const std::string there = lock.folder() + ": the Kelmorra running in this folder ";
    // A missing field is read as an empty text, which is no number, so it is rejected below just
    // like a malformed one.
    const std::optional<long long> status = WholeNumber(reply.value("status").value_or(""), 0, 255);
    const std::optional<long long> notAdded = WholeNumber(reply.value("not-added").value_or(""), 0, 1 << 30);
    if (reply.kind != "done" || !status || !notAdded)
        throw ToolError(there + "gave an answer this tool does not know; nothing was added");
    // Only an explicit "no" prints the notice, and the notice does not change the exit status.
    if (reply.value("saved") == "no")
        std::cerr << "kelmorra-data: " << peopleFile << ": added to the running program; not yet saved\n";
    if (const std::optional<std::string> message = reply.value("message"))
        std::cerr << "kelmorra-data: " << peopleFile << ": " << *message << '\n';
    const int reported =
        ReportAddition(peopleFile, reply.value("summary").value_or(""), static_cast<std::size_t>(*notAdded), out);
    // The worse of the two statuses wins: 3 contacts not added with a status of 0 gives 1, and
    // none left out with a status of 2 gives 2.
    return std::max(reported, static_cast<int>(*status));
}

// Checks the whole command line first, so a mistake is reported without waiting for the lock. Then
// either the running program does the work or this process reads, changes and saves the file
// itself.
int RunAddVcard(const Args& args, std::ostream& out)
{
    // The number of vCard files is open, so only the minimum of two operands is checked: the
    // people file and one input.
    if (args.operands.size() < 2)
        throw UsageError(args.operands.empty() ? "missing PEOPLEFILE" : "missing IN.vcf");
    const std::string& peopleFile = args.operands[0];
    interchange::VCardFiles request;
    for (std::size_t i = 1; i < args.operands.size(); ++i)
        request.files.emplace_back(args.operands[i]);
    if (args.has("--namedays")) {
        request.nameDays = SystemPath(args.single("--namedays"));
        request.calendarPosition =
            static_cast<std::size_t>(ParseNumber("--calendar", args.single("--calendar", "0"), 0, 254));
    } else if (args.has("--calendar")) {
        throw UsageError("--calendar needs --namedays");
    }

    // Taken before the file is looked for or read and held until the function returns. Were it
    // taken only for the save, another command could save in between and its change would be
    // overwritten.
    const FolderWriteLock lock(SystemPath(peopleFile), FolderWriteLock::HandOver::Allow);
    // From here the file belongs to the running program; this process neither reads nor writes it.
    if (!lock.runningProgram().empty())
        return HandOverAddition(lock, peopleFile, request, out);
    // Kept for the save below, which treats a new file differently.
    const bool exists = std::filesystem::exists(peopleFile);
    std::unique_ptr<PeopleDatabase> db;
    if (exists) {
        db = ReadPeople(peopleFile);
    } else {
        db = NewPeopleDatabase();
    }
    interchange::ContactImport result;
    try {
        // All files are added to the database in memory, so an error in a later one leaves the
        // people file as it was.
        result = interchange::AddVCardFiles(*db, request);
    } catch (const interchange::VCardFilesError& e) {
        throw ToolError(e.what());
    }
    // An existing file is not rewritten when nothing was added, for a save would also replace its
    // .bak with a copy of the same records: importing the same contacts twice leaves both files
    // alone. A new file is written even without contacts, so that it exists with its groups.
    if (result.added > 0 || !exists)
        WritePeopleOutput(SystemPath(peopleFile), *db);
    return ReportAddition(peopleFile, interchange::ImportSummary(result), result.notAdded, out);
}

} // namespace

// main looks a command up by group and action together and keeps the last match, so a pair used
// here must not occur in another table.
std::vector<Command> InterchangeCommands()
{
    return {
        {"people",
         "ics",
         "PEOPLEFILE -o OUT.ics [--namedays NDATA [--calendar N]]",
         "Writes the people's events as an iCalendar file for other calendars.",
         "Every enabled event with a real day and month becomes a yearly all-day event \"Label: name\"\n"
         "(the name as the records list shows it) from its date in its year, or in this year when\n"
         "the year is unknown, with an alarm as many days before as its reminder starts. An event on\n"
         "29 February starts in a leap year and, as calendars repeat it, comes only in leap years.\n"
         "The UIDs stay the same from one export to the next. With --namedays every day of the main\n"
         "calendar that has names adds a yearly event \"Meniny: Peter, Pavol\".\n\n"
         "Options:\n"
         "  -o FILE           the file to write\n" +
             kNameDayOptions,
         {"-o", "--namedays", "--calendar"},
         RunIcs},
        {"people",
         "add-vcard",
         "PEOPLEFILE IN.vcf... [--namedays NDATA [--calendar N]]",
         "Adds the contacts of vCard files that carry a date to a people file.",
         "Reads vCard 2.1, 3.0 and 4.0 as phones, address books and cloud services export them. The\n"
         "name comes from N (else FN), the nickname from NICKNAME; BDAY becomes the birthday\n"
         "\"Narodeniny\" (with or without a year) and ANNIVERSARY (also X-ANNIVERSARY, X-MS-ANNIVERSARY,\n"
         "X-EVOLUTION-ANNIVERSARY, or an X-ABDATE labelled _$!<Anniversary>!$_) the event \"V\xC3\xBDro\xC4\x8Die\".\n"
         "UTF-8 and UTF-16 files (with a byte-order mark) are read. Names are cut to their fields; a\n"
         "character that Windows-1250 cannot hold becomes \"?\". Contacts without a date, and those with\n"
         "the first name and surname of a record already there and the same birthday (or, without\n"
         "birthdays on both, the same anniversary), are skipped. With --namedays the name day \"Meniny\" is the first\n"
         "day of the main calendar that has the first name. A missing PEOPLEFILE is made with the\n"
         "bundled file's groups. The file it replaces stays beside it as PEOPLEFILE.bak, as the\n"
         "program keeps it. Prints one line: added, skipped, cut. At 255 records the rest is not\n"
         "added, and the exit status is 1. While Kelmorra runs on PEOPLEFILE, the contacts go to the\n"
         "running program, which adds them by the same rules and saves them, or keeps them with its\n"
         "own unsaved changes (\"added to the running program; not yet saved\"); while one of its\n"
         "questions or dialogs is open for 10 s, nothing is added and the exit status is 1.\n\n"
         "Options:\n" +
             kNameDayOptions,
         {"--namedays", "--calendar"},
         RunAddVcard},
    };
}

} // namespace kelmorra::tool
