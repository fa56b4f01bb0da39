// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common.h"

#include "engine/errors.h"
#include "engine/files.h"
#include "engine/people.h"
#include "engine/settings.h"
#include "engine/text.h"

#include <cstdio>

namespace kelmorra::tool {

// Turns command-line words into options and operands, checks numbers, reads and writes files, and
// converts text between UTF-8 and Windows-1250. ParseArgs rejects unknown options and missing
// values at once, while repeats, absent options and operand counts are judged later by the methods
// of Args. Mistakes in the command line throw UsageError. Bad text and failed file access throw
// ToolError, with the engine's InOutError caught and rethrown behind the path.
std::string Where(const std::string& file, std::size_t line) { return file + ":" + std::to_string(line); }

const std::vector<std::string>& Args::all(const std::string& option) const
{
    // The result is a reference, so the empty list must outlive the call.
    static const std::vector<std::string> none;
    const auto it = options.find(option);
    return it == options.end() ? none : it->second;
}

std::string Args::single(const std::string& option, const std::string& fallback) const
{
    const std::vector<std::string>& values = all(option);
    if (values.size() > 1)
        throw UsageError(option + " given more than once");
    return values.empty() ? fallback : values.front();
}

// Going through single keeps the ban on giving the option twice.
std::string Args::required(const std::string& option) const
{
    if (!has(option))
        throw UsageError("missing " + option);
    return single(option);
}

void Args::expectOperands(std::size_t count, const char* what) const
{
    if (operands.size() < count)
        throw UsageError(std::string("missing ") + what);
    // The index count is the first surplus operand: with one expected and "a b c" given, the
    // message names 'b'.
    if (operands.size() > count)
        throw UsageError("unexpected argument '" + operands[count] + "'");
}

// Parsing goes on after --help, so a later unknown option still throws. A negative number standing
// alone, such as "-5", is taken for an option and refused.
Args ParseArgs(const std::vector<std::string>& argv, const std::vector<std::string>& known)
{
    Args args;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            bool isKnown = false;
            for (const std::string& option : known)
                isKnown = isKnown || option == arg;
            if (!isKnown)
                throw UsageError("unknown option " + arg);
            if (i + 1 == argv.size())
                throw UsageError(arg + " needs a value");
            // The next word is taken as the value whatever it looks like, even with a leading
            // dash. Repeated options gather their values in the order given.
            args.options[arg].push_back(argv[++i]);
        } else {
            args.operands.push_back(arg);
        }
    }
    return args;
}

// Malformed text and a number outside min to max both give nullopt. "+7" gives 7, while "", "-"
// and " 7" are refused. Leading zeros count towards the digit limit.
std::optional<long long> WholeNumber(std::string_view text, long long min, long long max)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Twelve digits are far beyond any range asked for and cannot overflow.
    if (first == text.size() || text.size() - first > 12)
        return std::nullopt;
    long long value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

long long ParseNumber(const std::string& option, const std::string& text, long long min, long long max)
{
    if (const auto value = WholeNumber(text, min, max))
        return *value;
    throw UsageError(option + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not '" + text + "'");
}

std::string ReadInput(const SystemPath& path, std::size_t maxSize)
{
    try {
        return ReadWholeFile(path, maxSize);
    } catch (const InOutError& e) {
        throw ToolError(path.str() + ": " + e.what());
    }
}

void WriteOutput(const SystemPath& path, std::string_view bytes)
{
    try {
        SaveFileSafely(path, bytes);
    } catch (const InOutError& e) {
        throw ToolError(path.str() + ": " + e.what());
    }
}

void WriteSettingsOutput(const SystemPath& path, const SettingsRecord& record)
{
    RemoveSaveLeftovers(path);
    try {
        WriteSettings(path, record);
    } catch (const InOutError& e) {
        throw ToolError(path.str() + ": " + e.what());
    }
}

void WritePeopleOutput(const SystemPath& path, const PeopleDatabase& db)
{
    RemoveSaveLeftovers(path);
    try {
        WritePeopleFile(path, db);
    } catch (const InOutError& e) {
        throw ToolError(path.str() + ": " + e.what());
    }
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    LineReader reader(text);
    while (!reader.atEnd())
        lines.push_back(reader.next());
    return lines;
}

// There is always one field more than there are tabs: "a\t\tb" gives "a", "" and "b", and an empty
// line gives one empty field. The views point into line, whose characters must outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

namespace {

std::string CodePointName(char32_t cp)
{
    // The longest name, U+10FFFF, takes nine bytes with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

} // namespace

// Decodes each character by hand to check it and to name it in errors; the byte itself comes from
// Cp1250FromUtf8. The first bad character throws, so no partial result is returned.
std::string Cp1250Text(std::string_view utf8, const std::string& where)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        char32_t cp = lead;
        // The smallest code point that needs this many bytes. It catches overlong forms: C0 80
        // decodes to 0, below 0x80, and is refused.
        char32_t least = 0;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                length = 2, cp = lead & 0x1F, least = 0x80;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3, cp = lead & 0x0F, least = 0x800;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4, cp = lead & 0x07, least = 0x10000;
            } else {
                throw ToolError(where + ": not UTF-8 text (byte " + std::to_string(lead) + ")");
            }
            // This must come before the loop, which reads length - 1 bytes past the lead.
            if (i + length > utf8.size())
                throw ToolError(where + ": not UTF-8 text (a character cut short)");
            for (std::size_t k = 1; k < length; ++k) {
                const auto cont = static_cast<unsigned char>(utf8[i + k]);
                if ((cont & 0xC0) != 0x80)
                    throw ToolError(where + ": not UTF-8 text (a broken character)");
                // Each continuation byte adds six bits: C3 A1 starts as 3 and becomes (3 << 6) |
                // 0x21 = 0xE1, "á".
                cp = (cp << 6) | (cont & 0x3F);
            }
            if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                throw ToolError(where + ": not UTF-8 text (an invalid character)");
        }
        const std::string_view character = utf8.substr(i, length);
        const std::string byte = Cp1250FromUtf8(character);
        // A "?" coming back counts as a failed conversion unless the text itself had a question
        // mark there.
        if (byte.size() != 1 || (byte == "?" && character != "?"))
            throw ToolError(where + ": the character '" + std::string(character) + "' (" + CodePointName(cp) +
                            ") cannot be stored in Windows-1250");
        out += byte;
        i += length;
    }
    return out;
}

// Control characters, tabs and line breaks included, become "?", so the result stays on one line.
// Replacing byte by byte works because Windows-1250 uses one byte a character; it has to happen
// before the conversion.
std::string PrintableUtf8(std::string_view cp1250)
{
    std::string clean(cp1250);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return Utf8FromCp1250(clean);
}

std::string Quoted(std::string_view cp1250) { return "\"" + PrintableUtf8(cp1250) + "\""; }

// 5 gives "05"; 123 stays "123", as nothing is cut.
std::string TwoDigits(unsigned value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace kelmorra::tool
