// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two errors of the program: a failed file operation and a text that is not a whole number.
// Nothing in the engine catches them; the windows show their text in a message box.
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmorra {

class InOutError : public std::runtime_error {
public:
    // Codes of the messages users know; any other code reads "I/O error N".
    enum Code : int {
        FileNotFound = 2,
        AccessDenied = 5,
        ReadBeyondEnd = 100,
        DiskFull = 101,
        InvalidFilename = 123,
    };

    explicit InOutError(int code);
    int code() const noexcept { return m_code; }

    // The error for a failed system call, from its errno: the known messages where they fit,
    // otherwise "I/O error N" with the errno value.
    static InOutError FromErrno(int err);

private:
    InOutError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int m_code;
};

class ConvertError : public std::runtime_error {
public:
    // `text` is the offending text (Windows-1250), quoted into "'%s' is not a valid integer value".
    explicit ConvertError(std::string_view text);
};

std::string InOutMessage(int code);

} // namespace kelmorra
