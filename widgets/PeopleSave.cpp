// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PeopleSave.h"

#include <stdexcept>
#include <utility>

namespace {

// Shared by both SavePeopleFromWindows overloads through Save; empty until SetPeopleSaver fills
// it, and a later call replaces it.
PeopleSaver g_saver;

bool Save(std::optional<std::string_view> cp1250Name, const std::function<void()>& beforeSave)
{
    // Without this check an empty std::function would throw std::bad_function_call instead.
    if (!g_saver)
        throw std::logic_error("the people file's save has no policy");
    return g_saver(cp1250Name, beforeSave);
}

} // namespace

void SetPeopleSaver(PeopleSaver saver) { g_saver = std::move(saver); }

bool SavePeopleFromWindows(const std::function<void()>& beforeSave) { return Save(std::nullopt, beforeSave); }

bool SavePeopleFromWindows(std::string_view cp1250Name, const std::function<void()>& beforeSave)
{
    // Even an empty name arrives as a set optional, distinct from std::nullopt.
    return Save(cp1250Name, beforeSave);
}
