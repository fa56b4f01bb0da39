// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a people file: loaded, saved and loaded again, then the summary and the reminders.
#include "FuzzPaths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelmorra::fuzz::RunPeople(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
