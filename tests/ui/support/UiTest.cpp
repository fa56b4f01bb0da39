// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTest.h"

#include "app/Unit1.h"
#include "engine/namedaydb.h"
#include "engine/state.h"
#include "engine/text.h"
#include "widgets/QtText.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

// Gives a window test its own folder, fills it with data files and runs the program's windows on
// them. A DataFolder makes its temporary folder the current directory, so files have to be written
// before StartProgram creates the windows that start from them. StartProgram drops the windows of
// an earlier start, resets the engine and pins the date before it builds new ones. Tests then
// drive the windows, let events through with Settle and read captions back with TextOf.
DataFolder::DataFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }

// The body runs before m_dir is destroyed, so the process has already left the folder when
// QTemporaryDir deletes it.
DataFolder::~DataFolder() { QDir::setCurrent(m_previous); }

void DataFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(m_dir.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
    file.write(bytes);
}

void DataFolder::write(const QString& name, const std::string& bytes) const
{
    write(name, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QByteArray DataFolder::read(const QString& name) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool DataFolder::exists(const QString& name) const { return QFile::exists(m_dir.filePath(name)); }

void DataFolder::remove(const QString& name) const { QFile::remove(m_dir.filePath(name)); }

void DataFolder::copyBundled(const QString& name) const
{
    const QString source = QStringLiteral(KELMORRA_DATA_DIR "/") + name;
    // QFile::copy refuses to overwrite, so a file of that name from the fixture has to go first.
    QFile::remove(m_dir.filePath(name));
    QVERIFY2(QFile::copy(source, m_dir.filePath(name)), qPrintable(source));
    // The copy takes over the permissions of its source; a read-only bundled file becomes writable
    // here.
    QFile::setPermissions(m_dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
}

std::string FixtureNameDayDb(const std::vector<FixtureCalendar>& calendars)
{
    kelmorra::NameDayDatabase db;
    db.head.calendarCount = static_cast<std::uint8_t>(calendars.size());
    // j is the day number from 1 in a year of 365 days: 32 becomes 1 February and 121 becomes 1
    // May.
    for (int j = 1, month = 1, day = 1; j <= 365; ++j) {
        db.head.dayDates[j - 1].day = static_cast<std::uint8_t>(day);
        db.head.dayDates[j - 1].month = static_cast<std::uint8_t>(month);
        if (++day > kelmorra::MonthLengths[month]) {
            day = 1;
            ++month;
        }
    }
    db.nameTables.resize(calendars.size() + 1);
    for (std::size_t c = 0; c < calendars.size(); ++c) {
        db.head.titleSlots[c].assign(kelmorra::Cp1250FromUtf8(calendars[c].title));
        db.descriptors[c].setKind(static_cast<std::uint16_t>(calendars[c].kind));
        for (auto& entry : db.nameTables[c])
            entry.assign("x");
        // Day numbers start at 1 and the table at 0: day 121 goes to index 120, the index dayDates
        // uses for 1 May.
        for (const auto& [dayNo, names] : calendars[c].names)
            db.nameTables[c][static_cast<std::size_t>(dayNo - 1)].assign(kelmorra::Cp1250FromUtf8(names));
    }
    return db.Serialize();
}

QStringList StartProgram(std::optional<kelmorra::CivilDate> date)
{
    StopProgram();
    kelmorra::ResetEngineState();
    kelmorra::FixCurrentDate(date);
    // Throws away messages recorded earlier, so the returned list holds just those of this start.
    ErrorBox::TakeRecorded();
    CreateForms();
    Form1->show();
    Form1->activateWindow();
    Settle();
    return ErrorBox::TakeRecorded();
}

void StopProgram()
{
    DestroyForms();
    QCoreApplication::processEvents();
}

void Settle(int ms)
{
    QCoreApplication::processEvents();
    QTest::qWait(ms);
}

QString TextOf(const QWidget* root, const char* objectName)
{
    const QWidget* widget = root->findChild<QWidget*>(QString::fromLatin1(objectName));
    // A missing control gives a text that names it, so a failed comparison shows which name was
    // not found.
    if (!widget)
        return QStringLiteral("<no %1>").arg(QString::fromLatin1(objectName));
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return widget->windowTitle();
}
