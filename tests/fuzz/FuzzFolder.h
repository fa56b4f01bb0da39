// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fuzz target that works with files does so in a temporary folder of its own, made when it
// starts and removed when it ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kelmorra::fuzz {

// Makes the folder TMPDIR/kelmorra-<name>-XXXXXX and enters it; the process ends if it cannot.
inline void EnterOwnFolder(const char* name)
{
    static std::string folder;
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("kelmorra-") + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::perror(name);
        std::abort();
    }
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

} // namespace kelmorra::fuzz
