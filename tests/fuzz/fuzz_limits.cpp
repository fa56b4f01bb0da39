// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the -max_len of a fuzz target: the largest file of the format it reads, plus the one byte
// a reader takes to find a file too large. "fuzz_limits TARGET"; nothing for a target without a
// file format.
#include "engine/exchange.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/settings.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    using namespace kelmorra;
    struct Limit {
        const char* target;
        std::size_t largest;
    };
    // The file layer's first three bytes choose what it does and its files are the people file's
    // size; the data tool's first byte chooses the command and its largest file is a name-day
    // database.
    const Limit limits[] = {
        {"fuzz_namedaydb", kNameDayFileMaxSize},     {"fuzz_settings", sizeof(SettingsRecord)},
        {"fuzz_people", kPeopleFileMaxSize},         {"fuzz_greatdays", kGreatDaysFileMaxSize},
        {"fuzz_import", kExportFileMaxSize},         {"fuzz_files", 3 + kPeopleFileMaxSize},
        {"fuzz_data_tool", 1 + kNameDayFileMaxSize},
    };
    if (argc != 2)
        return 2;
    for (const Limit& limit : limits)
        if (std::strcmp(limit.target, argv[1]) == 0)
            std::printf("%zu\n", limit.largest + 1);
    return 0;
}
