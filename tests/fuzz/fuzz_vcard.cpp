// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a vCard file: read, added to the people and exported as a calendar.
#include "FuzzVCard.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunVCard(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
