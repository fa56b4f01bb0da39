// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-number conversion, trimming, the error texts, Windows-1250 text and length-prefixed fields.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/text.h"

#include <cerrno>
#include <type_traits>
#include <utility>

namespace kelmorra::test {
namespace {

// Both error types derive from std::runtime_error, so a caller that catches the base class also
// gets them, and what() carries the text that the tests below compare.
static_assert(std::is_base_of_v<std::runtime_error, InOutError>);
static_assert(std::is_base_of_v<std::runtime_error, ConvertError>);

TEST(StrToInt, AcceptsLeadingSpacesASignAndDigits)
{
    struct Row {
        const char* name;
        const char* text;
        std::int32_t value;
    };
    // A leading zero does not switch to octal, so "007" is 7. The smallest value is written as
    // -2147483647 - 1 because C++ has no negative literals: 2147483648 would be read first, and it
    // does not fit a 32-bit int.
    const Row rows[] = {
        {"a single digit", "7", 7},
        {"leading zeros", "007", 7},
        {"leading spaces", "   42", 42},
        {"a minus sign", "-12", -12},
        {"spaces before the sign", "  -3", -3},
        {"a plus sign", "+5", 5},
        {"minus zero", "-0", 0},
        {"the largest 32-bit value", "2147483647", 2147483647},
        {"the smallest 32-bit value", "-2147483648", -2147483647 - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StrToInt(row.text), row.value);
    }
}

// Leading spaces are accepted but a trailing one is not. Raises compares the whole message, so the
// refused text must come back unchanged between the quotes, blanks included: "1 " gives "'1 ' is
// not a valid integer value".
TEST(StrToInt, RejectsEverythingElseNamingTheText)
{
    struct Row {
        const char* name;
        const char* text;
    };
    // The two values just past the limits catch a conversion that wraps around, and the 30-digit
    // number catches one that merely collects its digits in 64 bits before checking the range.
    const Row rows[] = {
        {"an empty text", ""},
        {"only spaces", "  "},
        {"a lone minus", "-"},
        {"a lone plus", "+"},
        {"a space after the sign", "- 1"},
        {"a trailing space", "1 "},
        {"a letter after the digits", "12a"},
        {"a letter before the digits", "a1"},
        {"a decimal point", "1.5"},
        {"two signs", "--1"},
        {"a hexadecimal prefix", "0x10"},
        {"one beyond the largest 32-bit value", "2147483648"},
        {"one beyond the smallest 32-bit value", "-2147483649"},
        {"a number far beyond 64 bits", "123456789012345678901234567890"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(Raises<ConvertError>([&] { StrToInt(row.text); },
                                         std::string("'") + row.text + "' is not a valid integer value"));
    }
}

TEST(Trim, TakesSpacesAndTabsOffBothEndsOnly)
{
    // Without a second argument only spaces and tabs are taken off, so line ends survive:
    // "\r\nx\n" comes back whole.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {" \tJán Novák\t ", "Ján Novák"}, {"Ján", "Ján"}, {" \t \t", ""}, {"", ""}, {"\r\nx\n", "\r\nx\n"},
    };
    for (const auto& [text, trimmed] : rows)
        EXPECT_EQ(Trim(text), trimmed) << '"' << text << '"';
    // The second argument names the characters to take off instead, here with the line ends among
    // them.
    EXPECT_EQ(Trim("\r\n x=1 \r\n", " \r\n"), "x=1");
    EXPECT_EQ(Trim("a \r b\r", " \r"), "a \r b"); // inner blanks stay
}

// The predicate tells which bytes may stay as they are. The percent sign gets no special treatment
// in this call: the predicate refuses it like the space, so it becomes %25 and cannot be mistaken
// for the start of an escape.
TEST(PercentEncode, WritesEveryRefusedByteAsTwoUpperCaseDigits)
{
    const auto letters = [](unsigned char byte) { return byte >= 'a' && byte <= 'z'; };
    EXPECT_EQ(PercentEncode("ab c%\xE1\x01", letters), "ab%20c%25%E1%01");
    EXPECT_EQ(PercentEncode("", letters), "");
    // The explicit length of 2 is needed because a string_view made from the bare literal would
    // end at the zero byte and be empty.
    EXPECT_EQ(PercentEncode(std::string_view("\0z", 2), letters), "%00z");
}

// The decoder's predicate has the opposite sense to the encoder's: it names the bytes that may not
// stand unescaped. Passing the same predicate to both would refuse the plain letters. Hex digits
// are read in either case, so %e1 and %E1 mean the same byte.
TEST(PercentDecode, ReadsWhatTheEncoderWroteAndRefusesABrokenEscape)
{
    const auto letters = [](unsigned char byte) { return byte >= 'a' && byte <= 'z'; };
    const auto notLetters = [](unsigned char byte) { return !(byte >= 'a' && byte <= 'z'); };
    EXPECT_EQ(PercentDecode("ab%20c%25%e1%01", notLetters), std::optional<std::string>("ab c%\xE1\x01"));
    EXPECT_EQ(PercentDecode(PercentEncode(std::string_view("\0z", 2), letters), notLetters),
              std::optional<std::string>(std::string("\0z", 2)));
    // The rows cover an escape cut off after no digit or one digit, a non-hex character in either
    // digit place, and a raw space, which the predicate refuses outside an escape. The result is
    // nullopt, not a partly decoded text.
    for (const char* broken : {"%", "%4", "a%4", "%G1", "%1G", "a b"})
        EXPECT_EQ(PercentDecode(broken, notLetters), std::nullopt) << broken;
}

TEST(InOutError, CarriesThePlatformsTexts)
{
    struct Row {
        const char* name;
        int code;
        const char* message;
    };
    const Row rows[] = {
        {"code 2", InOutError::FileNotFound, "File not found"},
        {"code 5", InOutError::AccessDenied, "File access denied"},
        {"code 100", InOutError::ReadBeyondEnd, "Read beyond end of file"},
        {"code 101", InOutError::DiskFull, "Disk full"},
        {"code 123", InOutError::InvalidFilename, "Invalid filename"},
        {"any other code", 32, "I/O error 32"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const InOutError error(row.code);
        EXPECT_STREQ(error.what(), row.message);
        EXPECT_EQ(error.code(), row.code);
    }
}

// An errno cannot simply be handed to the constructor as a code: EIO is 5 on Linux and must read
// "I/O error 5", while the row named code 5 in the test above reads "File access denied".
TEST(InOutError, FromErrnoPicksTheKnownTexts)
{
    struct Row {
        const char* name;
        int err;
        const char* message;
    };
    const Row rows[] = {
        {"no such file", ENOENT, "File not found"},
        {"a folder in the path is missing", ENOTDIR, "File not found"},
        {"permission denied", EACCES, "File access denied"},
        {"read-only file system", EROFS, "File access denied"},
        {"no space left", ENOSPC, "Disk full"},
        {"file size limit reached", EFBIG, "Disk full"},
        {"name too long", ENAMETOOLONG, "Invalid filename"},
        {"an input/output fault", EIO, "I/O error 5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(InOutError::FromErrno(row.err).what(), row.message);
    }
}

TEST(Cp1250, SlovakLettersRoundTrip)
{
    // Both strings hold the same letters in the same order. Each letter takes two bytes in UTF-8
    // and one in Windows-1250, so 69 bytes become 35, the space included.
    const std::string utf8 = "áäčďéíĺľňóôŕšťúýž ÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ";
    const std::string cp1250 = "\xE1\xE4\xE8\xEF\xE9\xED\xE5\xBE\xF2\xF3\xF4\xE0\x9A\x9D\xFA\xFD\x9E "
                               "\xC1\xC4\xC8\xCF\xC9\xCD\xC5\xBC\xD2\xD3\xD4\xC0\x8A\x8D\xDA\xDD\x8E";
    EXPECT_EQ(Cp1250FromUtf8(utf8), cp1250);
    EXPECT_EQ(Utf8FromCp1250(cp1250), utf8);
}

TEST(Cp1250, EveryAssignedByteRoundTripsAndTheFiveFreeOnesReadAsQuestionMarks)
{
    const std::string unassigned = "\x81\x83\x88\x90\x98";
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. Byte 0 is left out of the check.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        SCOPED_TRACE("byte " + std::to_string(b));
        if (unassigned.find(byte) != std::string::npos)
            EXPECT_EQ(Utf8FromCp1250(byte), "?");
        else
            EXPECT_EQ(Cp1250FromUtf8(Utf8FromCp1250(byte)), byte);
    }
}

TEST(Cp1250, CharactersItCannotHoldBecomeQuestionMarks)
{
    struct Row {
        const char* name;
        std::string utf8;
        std::string cp1250;
    };
    // One character gives one question mark however many bytes it has, so the three bytes of the
    // Chinese character become a single "?". A broken sequence must not swallow what follows it:
    // "\xC3" before "A" gives "?A". That literal is in two pieces because A is a hex digit and
    // would otherwise join the escape.
    const Row rows[] = {
        {"a Cyrillic letter", "Ж", "?"},
        {"a letter with a tilde", "ñ", "?"},
        {"a Chinese character", "a中b", "a?b"},
        {"a character beyond 16 bits", "\xF0\x9F\x98\x80", "?"},
        {"a lone continuation byte", "a\x80z", "a?z"},
        {"a sequence cut short by the end", "a\xC3", "a?"},
        // clang-format off
        {"a sequence cut short by a plain letter", "\xC3" "A", "?A"},
        // clang-format on
        {"the euro sign is held", "€", "\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Cp1250FromUtf8(row.utf8), row.cp1250);
    }
}

TEST(PStr, CutsToItsWidthAndKeepsTheBytesBehindTheLength)
{
    // The field is exactly a length byte and its text, with no terminator or padding, so its size
    // is the width plus one.
    static_assert(sizeof(PStr<5>) == 6);
    static_assert(sizeof(PStr<32>) == 33);

    PStr<5> field;
    field.assign("abcdefg");
    EXPECT_EQ(field.length, 5);
    EXPECT_EQ(field.str(), "abcde");

    field.assign("xy");
    EXPECT_EQ(field.length, 2);
    EXPECT_EQ(field.view(), "xy");
    // Only the two new characters are written, so "cde" of the earlier text stays behind them. A
    // comparison of the raw bytes therefore sees more than str() and view() show.
    EXPECT_EQ(std::string(field.text, 5), "xycde");

    field.assign("");
    EXPECT_TRUE(field.empty());
    EXPECT_EQ(std::string(field.text, 5), "xycde");
}

TEST(PStr, ALengthByteAboveTheWidthReadsAsTheWholeWidth)
{
    PStr<5> field;
    field.assign("abcde");
    // Such a length must not be believed: a view of 200 characters would run far past the five
    // that the field holds. Reading caps it, and clampLength() then writes the capped value back
    // into the field.
    field.length = 200;
    EXPECT_EQ(field.view(), "abcde");
    field.clampLength();
    EXPECT_EQ(field.length, 5);
}

} // namespace
} // namespace kelmorra::test
