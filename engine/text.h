// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as the program stores it: Windows-1250 bytes, in length-prefixed fields of fixed width.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kelmorra {

// A text field of N + 1 bytes: a length byte, then N bytes of text. The bytes behind the length are
// carried unchanged (they are part of the files' images) but never read as text.
template <std::size_t N>
struct PStr {
    static_assert(N >= 1 && N <= 255);
    static constexpr std::size_t Width = N;

    std::uint8_t length = 0;
    char text[N] = {};

    // A length byte above the width (a damaged file) reads as the whole width.
    std::size_t size() const noexcept { return std::min<std::size_t>(length, N); }
    std::string_view view() const noexcept { return {text, size()}; }
    std::string str() const { return std::string(view()); }
    bool empty() const noexcept { return length == 0; }

    // Stores the first N bytes of `s`; the bytes behind the new length keep what they held.
    void assign(std::string_view s) noexcept
    {
        const std::size_t n = std::min(s.size(), N);
        if (n > 0)
            std::memcpy(text, s.data(), n);
        length = static_cast<std::uint8_t>(n);
    }

    // Pulls a length byte above the width down to the width.
    void clampLength() noexcept
    {
        if (length > N)
            length = static_cast<std::uint8_t>(N);
    }

    friend bool operator==(const PStr& a, std::string_view b) noexcept { return a.view() == b; }
};

// Windows-1250 <-> UTF-8. A character that Windows-1250 cannot hold, or a broken UTF-8 sequence,
// becomes "?".
std::string Utf8FromCp1250(std::string_view cp1250);
std::string Cp1250FromUtf8(std::string_view utf8);

// Reads a text line by line. A line ends at LF, with or without a CR before it; the last line needs
// no LF. Past the end every line reads empty.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    bool atEnd() const noexcept { return m_pos >= m_text.size(); }
    std::string_view next() noexcept;

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// `text` without the characters of `blanks` (spaces and tabs unless told) at its start and its end.
std::string_view Trim(std::string_view text, std::string_view blanks = " \t") noexcept;

// `text` with every byte that `keep` refuses written as %XX (upper-case hexadecimal).
std::string PercentEncode(std::string_view text, bool (*keep)(unsigned char byte));
// `text` with every %XX (either case) read back as its byte; nullopt for a "%" without two
// hexadecimal digits behind it, or for a byte that `escaped` says may stand only as %XX.
std::optional<std::string> PercentDecode(std::string_view text, bool (*escaped)(unsigned char byte));

// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigit(char c) noexcept;

// Whole-number conversion of a text: leading spaces, an optional sign, decimal digits, nothing after,
// and a value that fits 32 bits. Anything else raises ConvertError naming the text.
std::int32_t StrToInt(std::string_view text);

} // namespace kelmorra
