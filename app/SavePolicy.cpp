// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SavePolicy.h"

#include "app/CommandLine.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "widgets/ErrorBox.h"
#include "widgets/PeopleSave.h"
#include "widgets/QtText.h"

#include <QDir>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace {

std::string CurrentPeopleFile() { return std::string(kelmorra::Settings.PeopleFile.view()); }

QString ProgramFileMessage(std::string_view cp1250Name)
{
    return QStringLiteral("Súbor „%1“ patrí programu a nedá sa použiť pre databázu osôb.").arg(ToQString(cp1250Name));
}

// Only an explicit Yes counts as consent; whatever else the box returns is a no.
bool AskYesNo(const QString& question)
{
    return ErrorBox::Ask(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void PrintToStderr(const QString& text) { Print(stderr, QStringLiteral("kelmorra: %1\n").arg(text)); }

// The database goes beside the people file, never over it.
void SaveAside(const std::string& name) noexcept
{
    // The last resort of the saves at the program's end: a failure is reported on stderr and goes
    // no further, since an exception leaving a noexcept function would terminate the program.
    try {
        kelmorra::SaveUnsavedPeople(name);
        const QString path = QDir::current().absoluteFilePath(ToQString(kelmorra::UnsavedPeopleFileName(name)));
        PrintToStderr(QStringLiteral("neuložené zmeny databázy osôb sú v súbore „%1“").arg(path));
    } catch (const std::exception& error) {
        PrintToStderr(QStringLiteral("neuložené zmeny databázy osôb sa nepodarilo uložiť do súboru „%1“: %2")
                          .arg(ToQString(kelmorra::UnsavedPeopleFileName(name)), ToQString(error.what())));
    } catch (...) {
    }
}

} // namespace

// True for a program file too, although SavePeopleAsking refuses that one outright instead of
// asking: either way a silent save is ruled out.
bool PeopleSaveWouldAsk()
{
    const std::string name = CurrentPeopleFile();
    return kelmorra::PeopleLoadFailed() || kelmorra::IsProgramFile(name) || kelmorra::PeopleFileChangedOutside(name);
}

// Meant to be called before a change is made, as the hand-over does: it requires that nothing is
// unsaved yet.
bool CanSavePeopleWithoutAsking() { return !kelmorra::PeopleChanged() && !PeopleSaveWouldAsk(); }

bool SavePeopleAsking(std::string_view cp1250Name, const std::function<void()>& beforeSave)
{
    // A copy: `beforeSave` may store a new name in the settings.
    const std::string name(cp1250Name);
    if (kelmorra::IsProgramFile(name)) {
        ErrorBox::Inform(ProgramFileMessage(name));
        return false;
    }
    // Does not depend on the name being saved to, so it is asked for a save under a new name as
    // well. Both questions can come up in one save, and a no to either ends it with nothing
    // written.
    if (kelmorra::PeopleLoadFailed() &&
        !AskYesNo(QStringLiteral("Súbor osôb „%1“ sa pri spustení nepodarilo načítať celý. Uložením ho nahradíte tým, "
                                 "čo sa načítalo. Pokračovať?")
                      .arg(ToQString(kelmorra::FailedPeopleFile()))))
        return false;
    if (kelmorra::PeopleFileChangedOutside(name) &&
        !AskYesNo(QStringLiteral("Súbor osôb „%1“ sa medzitým zmenil mimo programu. Uložením prepíšete tie zmeny. "
                                 "Pokračovať?")
                      .arg(ToQString(name))))
        return false;
    // Runs only when no refusal or question stands in the way any more, but ahead of the write: if
    // the save then throws, what this step did stays done.
    if (beforeSave)
        beforeSave();
    kelmorra::SavePeopleFile(name);
    return true;
}

bool SavePeopleAsking() { return SavePeopleAsking(CurrentPeopleFile()); }

bool SavePeopleWithoutAsking()
{
    // False means that nothing was written because the user would have to decide; a failed write
    // comes out as an exception instead, so callers have to handle both.
    if (PeopleSaveWouldAsk())
        return false;
    kelmorra::SavePeopleFile(CurrentPeopleFile());
    return true;
}

void SavePeopleAtEndWithoutAsking()
{
    if (!kelmorra::PeopleChanged())
        return;
    const std::string name = CurrentPeopleFile();
    // Two ways lead on to the file beside the people file: a save that would need a question,
    // which returns false, and one that throws.
    try {
        if (SavePeopleWithoutAsking())
            return;
    } catch (const std::exception& error) {
        PrintToStderr(QStringLiteral("databázu osôb sa nepodarilo uložiť do súboru „%1“: %2")
                          .arg(ToQString(name), ToQString(error.what())));
    }
    SaveAside(name);
}

void SavePeopleAtSessionEnd(bool mayAsk)
{
    if (!kelmorra::PeopleChanged())
        return;
    if (!mayAsk) {
        SavePeopleAtEndWithoutAsking();
        return;
    }
    // A no to a question also ends in SaveAside: the people file stays as it is, and the changes
    // are still written beside it.
    try {
        if (SavePeopleAsking())
            return;
    } catch (const std::exception& error) {
        ErrorBox::Show(error);
    }
    SaveAside(CurrentPeopleFile());
}

void ReportPeopleFileAtStartUp()
{
    if (!kelmorra::RefusedPeopleFile().empty())
        ErrorBox::Inform(ProgramFileMessage(kelmorra::RefusedPeopleFile()));
    if (!kelmorra::UnsavedPeopleOfLastRun().empty())
        ErrorBox::Inform(QStringLiteral("Neuložené zmeny z minulého behu sú v súbore „%1“.")
                             .arg(ToQString(kelmorra::UnsavedPeopleOfLastRun())));
}

void InstallSavePolicy()
{
    // Without a name, the current one is read from the settings at each save, not once at
    // installation. It is read before `beforeSave` runs, so a name stored by that step does not
    // redirect this save.
    SetPeopleSaver([](std::optional<std::string_view> cp1250Name, const std::function<void()>& beforeSave) {
        return cp1250Name ? SavePeopleAsking(*cp1250Name, beforeSave)
                          : SavePeopleAsking(CurrentPeopleFile(), beforeSave);
    });
}
