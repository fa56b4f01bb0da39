// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixture files of the people windows' tests: the settings and people files and the data folder
// they start in.
#include "UiTest.h"

#include "engine/people.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/text.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// The default settings (people file "osobne.dat", first calendar, Wiccan great days).
inline std::string DefaultSettingsFile()
{
    kelmorra::SettingsRecord record;
    kelmorra::ApplyDefaultSettings(record);
    record.ShowLanguage[0] = 1;
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// A person with a birthday; texts are UTF-8.
inline kelmorra::PersonRecord FixturePerson(const char* first, const char* last, int day = 1, int month0 = 0)
{
    kelmorra::PersonRecord person;
    person.FirstName.assign(kelmorra::Cp1250FromUtf8(first));
    person.Surname.assign(kelmorra::Cp1250FromUtf8(last));
    person.GroupNo = 1;
    kelmorra::PersonEvent& birthday = person.Events[0];
    birthday.Day = static_cast<std::uint8_t>(day);
    birthday.Month = static_cast<std::uint8_t>(month0);
    birthday.Year = 1980;
    birthday.Label.assign("Narodeniny");
    birthday.Enabled = 1;
    birthday.WarnIndex = 6;
    person.Events[1].Label.assign("Meniny");
    return person;
}

// A people database with these persons and groups (UTF-8 names).
inline std::unique_ptr<kelmorra::PeopleDatabase> FixturePeople(const std::vector<kelmorra::PersonRecord>& persons = {},
                                                               const std::vector<std::string>& groups = {
                                                                   "* nezaradene"})
{
    auto db = std::make_unique<kelmorra::PeopleDatabase>();
    db->GroupCount = static_cast<std::uint8_t>(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        db->Groups.names[i].assign(kelmorra::Cp1250FromUtf8(groups[i]));
    db->PersonCount = static_cast<std::uint8_t>(persons.size());
    for (std::size_t i = 0; i < persons.size(); ++i)
        db->Persons[i] = persons[i];
    return db;
}

inline std::string FixturePeopleFile(const std::vector<kelmorra::PersonRecord>& persons = {},
                                     const std::vector<std::string>& groups = {"* nezaradene"})
{
    return kelmorra::SerializePeople(*FixturePeople(persons, groups));
}

// A data folder with the settings, the people file, a great-days file and this name-day database.
inline void WritePeopleFixture(const DataFolder& folder, const std::string& peopleFile,
                               const std::vector<FixtureCalendar>& calendars = {{"Slovenský", 1, {}}})
{
    folder.write("ndata.dat", FixtureNameDayDb(calendars));
    folder.write("wdata.dat", std::string(";test\r\n01.05.00.00.Beltane-ohne\r\n"));
    folder.write("nastav.dat", DefaultSettingsFile());
    folder.write("osobne.dat", peopleFile);
}

// A control below `root` by its object name; a missing one ends the test program.
template <class T>
T* Child(const QWidget* root, const char* objectName)
{
    T* child = root->findChild<T*>(QString::fromLatin1(objectName));
    if (!child)
        qFatal("no %s below %s", objectName, qPrintable(root->objectName()));
    return child;
}

// A left click in the middle of the control, then the window system's answer to it.
inline void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    Settle();
}

// A left click on line `row` of a list.
inline void ClickLine(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    Settle();
}

// A double click on line `row`, as the window system delivers it: press, release, double click,
// release.
inline void DoubleClickLine(QListWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    Settle();
}

// Clicks into an edit or spin box, selects what it holds and types `text` over it. Letters beyond
// ASCII arrive as key events that carry only their text, as from a keyboard layout that has them.
inline void TypeInto(QWidget* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}
