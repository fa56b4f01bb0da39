#include "widgets/PeopleSave.h"

#include "engine/settings.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {
PeopleSaver g_saver;
} // namespace

void SetPeopleSaver(PeopleSaver saver) { g_saver = std::move(saver); }

bool SavePeopleFromWindows(const std::function<void()>& beforeSave)
{
    // A copy: `beforeSave` may store a new name in the settings.
    const std::string name(kelmorra::Settings.PeopleFile.view());
    return SavePeopleFromWindows(name, beforeSave);
}

bool SavePeopleFromWindows(std::string_view cp1250Name, const std::function<void()>& beforeSave)
{
    if (!g_saver)
        throw std::logic_error("the people file's save has no policy");
    return g_saver(cp1250Name, beforeSave);
}
