// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HandOver.h"

#include "app/SavePolicy.h"
#include "app/Unit1.h"
#include "engine/folderlock.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/text.h"
#include "interchange/records.h"
#include "interchange/vcard.h"
#include "widgets/Widgets.h"

#include <QApplication>

#include <charconv>
#include <exception>
#include <utility>

namespace ix = kelmorra::interchange;

namespace {

kelmorra::HandOverLine Reply(const char* kind, const std::string& message)
{
    return kelmorra::HandOverLine{kind, {}}.add("message", message);
}

// "refused" for a request on a people file that is not the program's.
std::optional<kelmorra::HandOverLine> RefuseAnotherPeopleFile(const kelmorra::HandOverLine& request)
{
    const std::string people = request.value("people").value_or(std::string());
    const kelmorra::SystemPath current = kelmorra::SystemPath::FromCp1250(kelmorra::Settings.PeopleFile.view());
    if (!people.empty() && kelmorra::IdentifyFile(kelmorra::SystemPath(people)) == kelmorra::IdentifyFile(current))
        return std::nullopt;
    return Reply("refused", kelmorra::RealFolderOf(kelmorra::SystemPath(people)) +
                                ": Kelmorra is running there with another people file; close it first "
                                "(nothing was written)");
}

std::function<void()> g_showPeopleChange;

// A change of the people database, shown in the windows and in the main window's summary.
void ShowPeopleChange()
{
    if (g_showPeopleChange)
        g_showPeopleChange();
    kelmorra::MainSummary();
}

struct ChangeSave {
    bool saved = false;
    std::string error; // the save's error, empty when there was none
};

// After a change that the hand-over made: saves it at once when `saveNow` (decided before the
// change), then shows it.
ChangeSave SaveAndShowChange(bool saveNow)
{
    ChangeSave result;
    if (saveNow) {
        try {
            result.saved = SavePeopleWithoutAsking();
        } catch (const std::exception& error) {
            result.error = kelmorra::Utf8FromCp1250(error.what());
        }
    }
    ShowPeopleChange();
    return result;
}

} // namespace

void SetShowPeopleChange(std::function<void()> step) { g_showPeopleChange = std::move(step); }

bool HandOverMustWait() { return !Form1 || QApplication::activeModalWidget() != nullptr; }

kelmorra::HandOverLine AnswerAddVCard(const kelmorra::HandOverLine& request)
{
    if (std::optional<kelmorra::HandOverLine> refusal = RefuseAnotherPeopleFile(request))
        return *refusal;

    ix::VCardFiles files;
    for (const std::string& file : request.values("vcard"))
        files.files.emplace_back(file);
    if (const std::optional<std::string> nameDays = request.value("namedays")) {
        files.nameDays = kelmorra::SystemPath(*nameDays);
        const std::string position = request.value("calendar").value_or("0");
        const auto [end, error] =
            std::from_chars(position.data(), position.data() + position.size(), files.calendarPosition);
        if (error != std::errc() || end != position.data() + position.size())
            return Reply("failed", "calendar=" + position + ": no calendar position");
    }

    // Decided before the change: the user's own unsaved edits are never saved unasked with it.
    const bool saveNow = CanSavePeopleWithoutAsking();
    ix::ContactImport result;
    try {
        result = ix::AddVCardFiles(kelmorra::PeopleDb, files);
    } catch (const ix::VCardFilesError& error) {
        return Reply("failed", error.what());
    }

    kelmorra::HandOverLine reply{"done", {}};
    int status = result.full() ? 1 : 0;
    std::string saved = "nothing";
    std::string message;
    if (result.added > 0) {
        const ChangeSave save = SaveAndShowChange(saveNow);
        saved = save.saved ? "yes" : "no";
        if (!save.error.empty()) {
            status = 1;
            message = save.error;
        }
    }
    reply.add("status", std::to_string(status)).add("saved", saved).add("summary", ix::ImportSummary(result));
    reply.add("not-added", std::to_string(result.notAdded));
    if (!message.empty())
        reply.add("message", message);
    return reply;
}

kelmorra::HandOverLine AnswerSyncPull(const kelmorra::HandOverLine& request)
{
    if (std::optional<kelmorra::HandOverLine> refusal = RefuseAnotherPeopleFile(request))
        return *refusal;
    std::vector<ix::RecordChange> changes;
    for (const std::string& text : request.values("change")) {
        const std::optional<ix::RecordChange> change = ix::DecodeChange(text);
        if (!change)
            return Reply("failed", "a change this program does not know (nothing was changed)");
        changes.push_back(*change);
    }

    // Decided before the change: the user's own unsaved edits are never saved unasked with it.
    const bool saveNow = CanSavePeopleWithoutAsking();
    const std::vector<ix::ChangeResult> results = ix::ApplyRecordChanges(kelmorra::PeopleDb, changes);
    bool changed = false;
    for (const ix::ChangeResult& result : results)
        changed = changed || result.outcome == ix::ChangeResult::Added || result.outcome == ix::ChangeResult::Updated;

    kelmorra::HandOverLine reply{"done", {}};
    std::string message;
    if (changed)
        message = SaveAndShowChange(saveNow).error;
    // "no" also when this pull changed nothing but the database holds other unsaved changes: a
    // record it linked to may be one of them, and the sync's state may claim only what is kept.
    const std::string saved = kelmorra::PeopleChanged() ? "no" : changed ? "yes" : "nothing";
    reply.add("saved", saved);
    for (const ix::ChangeResult& result : results)
        reply.add("result", ix::EncodeResult(result));
    if (!message.empty())
        reply.add("message", message);
    return reply;
}
