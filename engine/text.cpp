// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text.h"

#include "engine/errors.h"

#include <array>
#include <limits>

namespace kelmorra {
namespace {

// Unicode code points of the bytes 0x80..0xFF in Windows-1250; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Writes one to three bytes, which is enough because the table's code points fit in 16 bits. Byte
// 0x9E is U+017E and becomes C5 BE; byte 0x80 is U+20AC and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Searches the table backwards: the index of the matching code point plus 0x80 is the byte. U+017E
// is found at index 0x1E and gives 0x9E; U+00F5 is not in the table and gives "?".
char Cp1250Byte(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] != 0 && kHighHalf[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

std::string Utf8FromCp1250(std::string_view cp1250)
{
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (const char c : cp1250) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // pass for ASCII.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (const char16_t cp = kHighHalf[b - 0x80]; cp != 0)
            AppendUtf8(out, cp);
        else
            out += '?';
    }
    return out;
}

std::string Cp1250FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t cp = 0;
        // The high bits of the lead byte tell how many continuation bytes follow; its remaining
        // bits start the code point.
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            // Windows-1250 has no characters this high, but the sequence is still decoded as a
            // unit, so that it yields one "?" and not four.
            extra = 3;
            cp = b & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up: one "?" for this byte
            // alone.
            out += '?';
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k <= extra && i + k < utf8.size(); ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (cont & 0x3F);
        }
        // The byte that broke the sequence is not skipped but read afresh. For E2 82 41 the loop
        // stops at k = 2, so the result is "?" followed by "A".
        if (k <= extra) { // a sequence cut short: one "?" for what was there
            out += '?';
            i += k;
            continue;
        }
        out += Cp1250Byte(cp);
        i += extra + 1;
    }
    return out;
}

std::string_view LineReader::next() noexcept
{
    if (atEnd())
        return {};
    std::size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos)
        end = m_text.size();
    std::string_view line = m_text.substr(m_pos, end - m_pos);
    // Steps over the LF. On a last line without one this goes one past the size, which atEnd
    // allows for by testing with >=. A text that ends in LF has no extra empty line after it.
    m_pos = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string_view Trim(std::string_view text, std::string_view blanks) noexcept
{
    const std::size_t first = text.find_first_not_of(blanks);
    // Text made up of blanks, or empty, ends here; below, a character to keep is known to exist,
    // so the second search cannot fail.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The result can be read back by PercentDecode only if keep refuses "%" itself; a bare one would
// be taken for the start of an escape.
std::string PercentEncode(std::string_view text, bool (*keep)(unsigned char byte))
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            out += c;
        } else {
            out += '%';
            // The high half of the byte comes first: 0xE1 becomes "%E1". The unsigned byte keeps
            // both indexes within 0 to 15.
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

// The escaped test applies to bytes that stand bare in the text; a byte that came from %XX is
// accepted whatever its value.
std::optional<std::string> PercentDecode(std::string_view text, bool (*escaped)(unsigned char byte))
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, which is "A",
            // while "%4" at the end gives nullopt.
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else if (escaped(c)) {
            return std::nullopt;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::int32_t StrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches an empty text, one of spaces alone and a sign with nothing after it. The error is
    // given the text as passed in, leading spaces included.
    if (i == text.size())
        throw ConvertError(text);
    std::int64_t value = 0;
    // One more than the largest 32-bit value, because the sign is applied last and -2147483648
    // needs 2147483648 before it.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw ConvertError(text);
        value = value * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > limit)
            throw ConvertError(text);
    }
    if (negative)
        value = -value;
    // Rejects 2147483648 without a minus sign, which the limit above let through.
    if (value > std::numeric_limits<std::int32_t>::max())
        throw ConvertError(text);
    return static_cast<std::int32_t>(value);
}

} // namespace kelmorra
