// SPDX-License-Identifier: GPL-3.0-or-later
// settings default / settings dump: the settings file nastav.dat, the 176-byte settings record.
#include "tools/commands.h"

#include "engine/errors.h"
#include "engine/files.h"
#include "engine/settings.h"

#include <cstdio>

namespace kelmorra::tool {
namespace {

// Writes a settings record filled with defaults, and prints an existing one. RunDefault zeroes the
// record, applies the defaults, then the command-line options, and writes it under a folder lock;
// the options must come after the defaults or they would be overwritten. RunDump reads the file's
// bytes straight into a SettingsRecord, so the layout in memory is the layout of the file.
// PrintRecord then shows the fields and uses PrintStrayBytes for nonzero bytes that belong to no
// field value.
constexpr std::size_t kPeopleFileWidth = decltype(SettingsRecord::PeopleFile)::Width;

int RunDefault(const Args& args, std::ostream&)
{
    args.expectOperands(0, "");
    const std::string output = args.required("-o");
    SettingsRecord record{};
    ApplyDefaultSettings(record);
    // Without --main the default from above stays. Positions count from 0, so 254 is the 255th
    // calendar; -1 is accepted as well.
    if (args.has("--main"))
        record.MainCalendar = static_cast<std::int32_t>(ParseNumber("--main", args.single("--main"), -1, 254));
    // The range given to ParseNumber keeps the index inside the array. Flags are only set here,
    // never cleared, so naming a position twice changes nothing.
    for (const std::string& position : args.all("--show"))
        record.ShowLanguage[ParseNumber("--show", position, 0, kLanguageFlags - 1)] = 1;
    // Taken once the options have been parsed, so a bad number ends the command before the folder
    // is locked. It is held until the function returns.
    const FolderWriteLock lock(SystemPath(output), FolderWriteLock::HandOver::Refuse);
    WriteSettingsOutput(SystemPath(output), record);
    return 0;
}

std::string Hex(std::uint8_t byte)
{
    // A byte has at most two hex digits, so the text takes four characters and a closing zero: 5
    // becomes "0x05".
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", byte);
    return buf;
}

// Bytes the program does not interpret, where they are not zero: "offset 2 = 0x05".
void PrintStrayBytes(std::ostream& out, const char* what, const std::uint8_t* record, std::size_t from, std::size_t to)
{
    std::string stray;
    // The range includes from but not to, and an empty range prints nothing. Offsets count from
    // the start of the record, which is also the start of the file.
    for (std::size_t i = from; i < to; ++i)
        if (record[i] != 0)
            stray += (stray.empty() ? "" : ", ") + ("offset " + std::to_string(i) + " = " + Hex(record[i]));
    if (!stray.empty())
        out << "# not zero " << what << ": " << stray << '\n';
}

void PrintRecord(const SettingsRecord& record, std::ostream& out)
{
    out << "AlphaOn: " << unsigned{record.AlphaOn} << '\n'
        << "AlphaValue: " << unsigned{record.AlphaValue} << '\n'
        << "MainCalendar: " << record.MainCalendar << '\n'
        << "ShowMode: " << unsigned{record.ShowMode} << '\n'
        << "PeopleFile: " << Quoted(record.PeopleFile.view()) << '\n'
        << "GreatDaySet: " << record.GreatDaySet << '\n'
        << "ShowLanguage:";
    bool any = false;
    // Lists the positions of the flags that are set, with any value other than 1 in brackets: flag
    // 3 holding 1 and flag 7 holding 2 print as "3, 7 (2)".
    for (std::size_t i = 0; i < kLanguageFlags; ++i) {
        if (record.ShowLanguage[i] == 0)
            continue;
        out << (any ? ", " : " ") << i;
        if (record.ShowLanguage[i] != 1)
            out << " (" << unsigned{record.ShowLanguage[i]} << ")";
        any = true;
    }
    out << (any ? "\n" : " none\n");

    // The gaps are not printed as fields above, so they are examined through a byte view of the
    // whole record.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    PrintStrayBytes(out, "between AlphaValue and MainCalendar", bytes, 2, offsetof(SettingsRecord, MainCalendar));
    // The + 1 steps over the length byte to the first character. For "osobne.dat", 10 characters
    // long, the check starts at text + 10 and so finds the remains of a longer name.
    const std::size_t text = offsetof(SettingsRecord, PeopleFile) + 1;
    PrintStrayBytes(out, "behind PeopleFile's length", bytes, text + record.PeopleFile.size(), text + kPeopleFileWidth);
    if (record.PeopleFile.length > kPeopleFileWidth)
        out << "# PeopleFile's length byte is " << unsigned{record.PeopleFile.length} << ", more than its "
            << kPeopleFileWidth << " characters\n";
    PrintStrayBytes(out, "between PeopleFile and GreatDaySet", bytes, offsetof(SettingsRecord, gap2),
                    offsetof(SettingsRecord, GreatDaySet));
}

int RunDump(const Args& args, std::ostream& out)
{
    args.expectOperands(1, "FILE");
    const std::string& file = args.operands[0];
    const std::string bytes = ReadInput(SystemPath(file));
    SettingsRecord record{};
    try {
        // Needs a full record: a shorter file raises InOutError, which becomes a message with both
        // sizes. A longer file is accepted, and its extra bytes are counted after the fields.
        ByteReader(bytes).read(&record, sizeof record);
    } catch (const InOutError& e) {
        throw ToolError(file + ": " + e.what() + " (" + std::to_string(bytes.size()) + " bytes, the settings are " +
                        std::to_string(sizeof record) + ")");
    }
    PrintRecord(record, out);
    if (bytes.size() > sizeof record)
        out << "# " << bytes.size() - sizeof record << " bytes after the record, which the program does not read\n";
    return 0;
}

} // namespace

// The defaults in the help are plain text, while the values written come from
// ApplyDefaultSettings. The two must be kept in step by hand, as must the range 0..127 and
// kLanguageFlags.
std::vector<Command> SettingsCommands()
{
    return {
        {"settings",
         "default",
         "-o FILE [--main N] [--show N]...",
         "Writes a settings file (nastav.dat) with the settings window's defaults.",
         "The defaults: MainCalendar 0, PeopleFile \"osobne.dat\", GreatDaySet 0 (Wiccan), AlphaOn 0,\n"
         "ShowMode 0, AlphaValue 201, no language ticked; every other byte 0.\n\n"
         "Options:\n"
         "  -o FILE    the file to write (176 bytes)\n"
         "  --main N   the main calendar, a position among the offered calendars (0 = the first)\n"
         "  --show N   tick the language at position N among the offered calendars (0..127);\n"
         "             may be given more than once\n",
         {"-o", "--main", "--show"},
         RunDefault},
        {"settings",
         "dump",
         "FILE",
         "Prints every field of a settings file.",
         "AlphaOn, AlphaValue, MainCalendar, ShowMode, PeopleFile, GreatDaySet and the positions of\n"
         "the ticked ShowLanguage flags, then, as comments, any bytes that are not zero where the\n"
         "program reads nothing (the two gaps, PeopleFile behind its length). A file shorter than the\n"
         "record prints nothing but the error.\n",
         {},
         RunDump},
    };
}

} // namespace kelmorra::tool
