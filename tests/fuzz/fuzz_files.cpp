// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the file layer: a safe save (with or without a backup, over no file, a
// file or a read-only file) and the capped reads, in a folder of this process's own.
#include "FuzzFolder.h"
#include "FuzzPaths.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kelmorra::fuzz::EnterOwnFolder("fuzz-files");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunFileLayer(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
