// SPDX-License-Identifier: GPL-3.0-or-later
#include "people/PeopleInterchange.h"

#include "engine/files.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/state.h"
#include "engine/summary.h"
#include "engine/today.h"
#include "interchange/calendarprogram.h"
#include "interchange/icalendar.h"
#include "interchange/vcard.h"

#include <QFileDialog>

#include <memory>
#include <optional>
#include <string>

// Turns a choice made in a file dialog into an export of PeopleDb as a calendar or an import of
// vCard contacts into it. A format counts as chosen by the filter or by the typed extension, so
// one name can match two formats and the caller's order of tests decides. Errors from the calls
// made here are not caught and reach the caller.
bool ChoseFormat(const QFileDialog* dialog, const QString& fileName, const QString& filter)
{
    // For "vCard (*.vcf)" the part after the star is ".vcf)", and chopping one character leaves
    // ".vcf"; a filter must therefore hold a single pattern at its end.
    const QString extension = filter.section(QLatin1Char('*'), 1).chopped(1); // ".ics"
    return dialog->selectedNameFilter() == filter || fileName.endsWith(extension, Qt::CaseInsensitive);
}

void FollowFilterWithSuffix(QFileDialog* dialog)
{
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        if (filter == kCalendarFilter)
            dialog->setDefaultSuffix(QStringLiteral("ics"));
        else if (filter == kVCardFilter)
            dialog->setDefaultSuffix(QStringLiteral("vcf"));
        else
            dialog->setDefaultSuffix(QStringLiteral("txt"));
    });
}

namespace {

std::string& CalendarProgram()
{
    // An empty path means that none was set, and the export then uses CalendarProgramBeside.
    static std::string program;
    return program;
}

} // namespace

void SetCalendarProgram(const std::string& path) { CalendarProgram() = path; }

void ExportPeopleCalendar(const kelmorra::SystemPath& path)
{
    namespace ix = kelmorra::interchange;
    ix::CalendarExport options;
    options.thisYear = kelmorra::CurrentDate().year;
    // Written by kelmorra-ics: only a calendar export loads the calendar library.
    const std::string program = CalendarProgram().empty() ? ix::CalendarProgramBeside() : CalendarProgram();
    // The calendar is made before SaveFileSafely is entered, so an exception while making it
    // leaves an existing file untouched.
    kelmorra::SaveFileSafely(path, ix::PeopleCalendarFromProgram(program, kelmorra::PeopleDb, options));
}

QString AddVCardContacts(const kelmorra::SystemPath& path)
{
    namespace ix = kelmorra::interchange;
    std::optional<int> calendar;
    // Without name tables no calendar is passed, and the new records' name days stay unset.
    if (!kelmorra::NameDayDb.nameTables.empty())
        calendar = kelmorra::MainCalendarIndex();
    const ix::ContactImport result = ix::ImportVCardFile(kelmorra::PeopleDb, path, kelmorra::NameDayDb, calendar);
    return QString::fromStdString(ix::ImportMessage(result));
}
