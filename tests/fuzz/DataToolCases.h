// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data tool's readers under fuzzing: the first byte of an input chooses the command, the rest
// is the file it reads. Shared by the fuzz target (which runs the commands in its own process)
// and the engine tests (which run kelmorra-data on every seed).
#include <cstddef>
#include <string_view>

namespace kelmorra::fuzz {

struct DataToolCase {
    const char* group;
    const char* action;
    bool writes; // takes "-o FILE"
};

inline constexpr DataToolCase kDataToolCases[] = {
    {"ndata", "dump", false}, {"greatdays", "dump", false}, {"settings", "dump", false}, {"people", "dump", false},
    {"ndata", "build", true}, {"greatdays", "build", true}, {"text", "cp1250", true},
};

inline const DataToolCase& DataToolCaseOf(std::string_view input)
{
    const std::size_t n = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    return kDataToolCases[n % std::size(kDataToolCases)];
}

inline std::string_view DataToolFileOf(std::string_view input) { return input.substr(input.empty() ? 0 : 1); }

} // namespace kelmorra::fuzz
