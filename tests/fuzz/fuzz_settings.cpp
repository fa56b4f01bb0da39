// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as nastav.dat, read by LoadSettings in a folder of this process's own, then the
// summary on what the settings choose.
#include "FuzzFolder.h"
#include "FuzzPaths.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kelmorra::fuzz::EnterOwnFolder("fuzz-settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
