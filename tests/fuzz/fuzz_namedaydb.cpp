// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as ndata.dat, then the summary and the name search on what was loaded.
#include "FuzzPaths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunNameDayDb(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
