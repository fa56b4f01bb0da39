// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records list's exchange with other programs: the people's events as an iCalendar file and
// contacts added from a vCard file, chosen by the file dialogs' filter or the file's extension.
#include "engine/files.h"

#include <QString>

#include <string>

class QFileDialog;

inline const QString kCalendarFilter = QStringLiteral("iCalendar (*.ics)");
inline const QString kVCardFilter = QStringLiteral("vCard (*.vcf)");

// The dialog's chosen filter is `filter`, or the file name ends in its extension.
bool ChoseFormat(const QFileDialog* dialog, const QString& fileName, const QString& filter);

// Lets a dialog add the extension of the filter the user picks ("txt" for the others).
void FollowFilterWithSuffix(QFileDialog* dialog);

// Writes PeopleDb's events to the file as an iCalendar file, replacing it safely. The calendar is
// made by the exporter kelmorra-ics beside the program's executable, or by the one set here (for
// a program that does not lie beside it, as the tests).
void ExportPeopleCalendar(const kelmorra::SystemPath& path);
void SetCalendarProgram(const std::string& path);

// Adds the contacts of a vCard file to PeopleDb, with their name days from the main calendar of
// NameDayDb, and gives the summary to show. A file that cannot be read or is no vCard file raises its error and
// leaves PeopleDb as it was.
QString AddVCardContacts(const kelmorra::SystemPath& path);
