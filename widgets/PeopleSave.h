// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the windows save the people file ("Zatvor" in the records list, a new file name in the
// settings window). What such a save asks first and what it refuses is the program's save policy,
// which is not the kit's: the application sets it here once, and the windows call it through here.
#include <functional>
#include <optional>
#include <string_view>

// Saves PeopleDb under `cp1250Name` (Windows-1250, as the settings store it), or under the people
// file's name in the settings without one, and runs `beforeSave` once the save is agreed, right
// before it. Returns false when nothing was saved because the user said no or the name was
// refused. An error of the save passes to the caller.
using PeopleSaver =
    std::function<bool(std::optional<std::string_view> cp1250Name, const std::function<void()>& beforeSave)>;
void SetPeopleSaver(PeopleSaver saver);

// A window's save: under the people file's name in the settings, or under `cp1250Name`. Raises
// std::logic_error when no saver was set.
bool SavePeopleFromWindows(const std::function<void()>& beforeSave = {});
bool SavePeopleFromWindows(std::string_view cp1250Name, const std::function<void()>& beforeSave);
