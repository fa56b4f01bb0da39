// SPDX-License-Identifier: GPL-3.0-or-later
// text cp1250: a UTF-8 text as the program reads its text files (readme.txt): Windows-1250, CR LF.
#include "tools/commands.h"

namespace kelmorra::tool {
namespace {

// Turns one UTF-8 file into Windows-1250 with CR LF line ends. The text is read whole, split and
// converted line by line into one string, and that string is written once the loop has ended, so
// an exception during conversion leaves the output file unwritten.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int RunCp1250(const Args& args, std::ostream&)
{
    args.expectOperands(1, "IN");
    const std::string& input = args.operands[0];
    const std::string output = args.required("-o");
    const std::string utf8 = ReadInput(SystemPath(input));
    std::string_view text = utf8;
    if (StartsWith(text, kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::string out;
    // A character's one Windows-1250 byte never exceeds its UTF-8 length; only line ends can
    // outgrow this.
    out.reserve(text.size());
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += Cp1250Text(lines[i], Where(input, i + 1));
        out += "\r\n";
    }
    WriteOutput(SystemPath(output), out);
    return 0;
}

} // namespace

std::vector<Command> TextCommands()
{
    return {
        {"text",
         "cp1250",
         "IN -o FILE",
         "Converts a UTF-8 text to Windows-1250 with CR LF line ends.",
         "Every line of IN ends in CR LF in the output, the last one too; a byte-order mark at the\n"
         "start is dropped. A character that Windows-1250 cannot hold is an error naming the line.\n\n"
         "Options:\n  -o FILE   the file to write\n",
         {"-o"},
         RunCp1250},
    };
}

} // namespace kelmorra::tool
