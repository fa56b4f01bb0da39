// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an export text: imported, exported and imported again.
#include "FuzzPaths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunImport(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
