// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a great-days file, searched around 1 January, 29 February and 31 December.
#include "FuzzPaths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunGreatDays(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
