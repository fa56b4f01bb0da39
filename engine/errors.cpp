// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/errors.h"

#include <cerrno>

namespace kelmorra {

std::string InOutMessage(int code)
{
    switch (code) {
    case InOutError::FileNotFound: return "File not found";
    case InOutError::AccessDenied: return "File access denied";
    case InOutError::ReadBeyondEnd: return "Read beyond end of file";
    case InOutError::DiskFull: return "Disk full";
    case InOutError::InvalidFilename: return "Invalid filename";
    default: return "I/O error " + std::to_string(code);
    }
}

InOutError::InOutError(int code) : std::runtime_error(InOutMessage(code)), m_code(code) {}

InOutError InOutError::FromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return InOutError(FileNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return InOutError(AccessDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return InOutError(DiskFull);
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return InOutError(InvalidFilename);
    // The private constructor keeps errno values apart from the codes above. EIO is 5 on Linux,
    // which the public constructor would word as "File access denied"; here it reads "I/O error
    // 5". code() still returns 5 in both cases, so only the text tells them apart.
    default: return InOutError(err, "I/O error " + std::to_string(err));
    }
}

namespace {
std::string ConvertMessage(std::string_view text)
{
    std::string message;
    // The fixed words add 31 characters, one quote before the text and 30 after it, so 32 spare
    // ones avoid a second allocation.
    message.reserve(text.size() + 32);
    message += '\'';
    message.append(text.data(), text.size());
    message += "' is not a valid integer value";
    return message;
}
} // namespace

ConvertError::ConvertError(std::string_view text) : std::runtime_error(ConvertMessage(text)) {}

} // namespace kelmorra
