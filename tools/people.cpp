// SPDX-License-Identifier: GPL-3.0-or-later
// people new / people dump: the people file (osobne.dat by default).
#include "tools/commands.h"

#include "engine/errors.h"
#include "engine/people.h"

#include <memory>

namespace kelmorra::tool {
namespace {

// Creates a people file that holds only group names, and prints an existing one field by field.
// RunNew fills a PeopleDatabase from the --group options and writes it while holding a folder
// lock; the names are checked before the lock is taken, so a bad one leaves the folder alone.
// RunDump parses the file into the same structure and prints the head and groups, then passes each
// person to PrintRecord, which calls PrintEvent for the events. Printing starts only after the
// parse has succeeded, so a failed parse gives no partial listing.
constexpr std::size_t kGroupWidth = GroupName::Width;

int RunNew(const Args& args, std::ostream&)
{
    args.expectOperands(0, "");
    const std::string output = args.required("-o");
    const std::vector<std::string>& groups = args.all("--group");
    // This must come before the loop and the cast below: it keeps names[i] inside the array and
    // the count within its 8-bit field.
    if (groups.size() > kMaxGroups)
        throw UsageError("at most " + std::to_string(kMaxGroups) + " groups, not " + std::to_string(groups.size()));

    auto db = std::make_unique<PeopleDatabase>();
    db->GroupCount = static_cast<std::uint8_t>(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string where = "--group \"" + groups[i] + "\"";
        // The checks below look at the converted name, so an accented letter counts as one
        // character although it takes two or more bytes in UTF-8.
        const std::string name = Cp1250Text(groups[i], where);
        if (name.empty())
            throw ToolError(where + ": a group needs a name");
        if (name.size() > kGroupWidth)
            throw ToolError(where + ": " + std::to_string(name.size()) + " characters; a group name has at most " +
                            std::to_string(kGroupWidth));
        db->Groups.names[i].assign(name);
    }
    // The lock needs a name: it is then held until the function returns and covers the write. A
    // temporary would be gone at the end of its own statement.
    const FolderWriteLock lock(SystemPath(output), FolderWriteLock::HandOver::Refuse);
    WritePeopleOutput(SystemPath(output), *db);
    return 0;
}

// The values are printed as stored, so Month 0 is January and Month 11 is December. unsigned{...}
// makes the one-byte fields print as numbers; streamed directly they would come out as characters.
void PrintEvent(const PersonEvent& event, std::size_t number, std::ostream& out)
{
    out << "  Event " << number << ": Day " << unsigned{event.Day} << ", Month " << unsigned{event.Month} << ", Year "
        << event.Year << ", Label " << Quoted(event.Label.view()) << ", Enabled " << unsigned{event.Enabled}
        << ", WarnIndex " << unsigned{event.WarnIndex} << ", reserved " << unsigned{event.reserved} << '\n';
}

// number is for display and counts from 1. All events of the record are printed, whatever their
// Enabled value.
void PrintRecord(const PersonRecord& record, std::size_t number, std::ostream& out)
{
    out << "Record " << number << ": FirstName " << Quoted(record.FirstName.view()) << ", Surname "
        << Quoted(record.Surname.view()) << ", Nickname " << Quoted(record.Nickname.view()) << ", ShowNickname "
        << unsigned{record.ShowNickname} << ", GroupNo " << unsigned{record.GroupNo} << ", reserved "
        << unsigned{record.reserved} << '\n';
    for (std::size_t k = 0; k < kEventsPerPerson; ++k)
        PrintEvent(record.Events[k], k + 1, out);
}

int RunDump(const Args& args, std::ostream& out)
{
    args.expectOperands(1, "FILE");
    const std::string& file = args.operands[0];
    const std::string bytes = ReadInput(SystemPath(file));
    auto db = std::make_unique<PeopleDatabase>();
    try {
        ParsePeople(bytes, *db);
    } catch (const InOutError& e) {
        // The count is read from db although the parse failed, so ParsePeople must have stored it
        // before it runs out of records. In a file shorter than the head the count means nothing,
        // and the message then quotes only the size of the head.
        const std::size_t needed = kPeopleFileHeadSize + sizeof(PersonRecord) * db->PersonCount;
        throw ToolError(file + ": " + e.what() + " (" + std::to_string(bytes.size()) + " bytes; " +
                        (bytes.size() < kPeopleFileHeadSize
                             ? "the head alone has " + std::to_string(kPeopleFileHeadSize)
                             : std::to_string(db->PersonCount) + " people need " + std::to_string(needed)) +
                        ")");
    }

    out << "PersonCount: " << unsigned{db->PersonCount} << '\n';
    out << "GroupCount: " << unsigned{db->GroupCount};
    // Byte 1 of the file is the stored group count. The note appears only if it differs from the
    // count after parsing: a stored 40 with a parsed 32 prints "GroupCount: 32 (the file says 40;
    // ...".
    if (static_cast<unsigned char>(bytes[1]) != db->GroupCount)
        out << " (the file says " << unsigned{static_cast<unsigned char>(bytes[1])} << "; there are " << kMaxGroups
            << " group names)";
    out << '\n';
    // Goes through all the slots, not just the counted ones. With GroupCount 2, a name left in
    // slot 5 still shows up, as a "#" line.
    for (std::size_t g = 0; g < kMaxGroups; ++g) {
        const GroupName& name = db->Groups.names[g];
        if (g < db->GroupCount)
            out << "Group " << g << ": " << Quoted(name.view()) << '\n';
        else if (!name.empty())
            out << "# Group " << g << " (behind GroupCount, not shown by the program): " << Quoted(name.view()) << '\n';
    }
    for (std::size_t n = 0; n < db->PersonCount; ++n)
        PrintRecord(db->Persons[n], n + 1, out);
    const std::size_t used = kPeopleFileHeadSize + sizeof(PersonRecord) * db->PersonCount;
    // The comparison comes first because the sizes are unsigned: a subtraction below zero would
    // wrap to a huge number.
    if (bytes.size() > used)
        out << "# " << bytes.size() - used << " bytes after the last record, which the program does not read\n";
    return 0;
}

} // namespace

// The help states the limits of 32 groups and 32 characters as plain text, while RunNew checks
// kMaxGroups and kGroupWidth. A change to either constant must be repeated here.
std::vector<Command> PeopleCommands()
{
    return {
        {"people",
         "new",
         "-o FILE [--group NAME]...",
         "Writes a people file with no people and the given groups.",
         "The groups are given in order, group 0 first (the program always names group 0\n"
         "\"* nezaradene\" when it starts); at most 32, each at most 32 characters, stored in\n"
         "Windows-1250. A file already there stays beside it as FILE.bak, as the program\n"
         "keeps it; a new file is its owner's alone (mode 0600).\n\n"
         "Options:\n"
         "  -o FILE        the file to write\n"
         "  --group NAME   one group; may be given up to 32 times\n",
         {"-o", "--group"},
         RunNew},
        {"people",
         "dump",
         "FILE",
         "Prints every record and event of a people file.",
         "The counts, the group names, then each record by field name (FirstName, Surname, Nickname,\n"
         "ShowNickname, GroupNo, reserved) with its six events (Day, Month counted from 0, Year, Label,\n"
         "Enabled, WarnIndex, reserved). The file is read as the program reads it; a file cut short\n"
         "prints nothing but the error, which says how much is missing.\n",
         {},
         RunDump},
    };
}

} // namespace kelmorra::tool
