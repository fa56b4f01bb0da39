// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three kinds of save that the file-fault tests put through their faults, and the file each
// one writes.
#include "engine/settings.h"

namespace kelmorra::test {

enum class Save { Settings, PeopleFile, Export };

inline const char* FileOf(Save save)
{
    switch (save) {
    case Save::Settings: return kSettingsFileName;
    case Save::PeopleFile: return "osobne.dat";
    case Save::Export: return "export.txt";
    }
    return "";
}

} // namespace kelmorra::test
