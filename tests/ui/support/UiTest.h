// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the window tests: a throwaway data folder, fixture files, and a start of the program
// in that folder with a fixed date.
#include "app/Application.h"
#include "engine/today.h"
#include "people/PeopleInterchange.h"
#include "widgets/ErrorBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <optional>
#include <string>
#include <vector>

// A fresh folder that is the current directory while the object lives.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    QString path() const { return m_dir.path(); }
    void write(const QString& name, const QByteArray& bytes) const;
    void write(const QString& name, const std::string& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;
    void remove(const QString& name) const;
    // Copies a file of the bundled data (the build's data folder) here.
    void copyBundled(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// One calendar of a fixture name-day database: names by day number, "x" on every other day.
struct FixtureCalendar {
    std::string title; // UTF-8
    int kind = 1;
    std::map<int, std::string> names; // UTF-8
};
std::string FixtureNameDayDb(const std::vector<FixtureCalendar>& calendars);

// Starts the program in the current folder: the engine's tables reset, `date` as today, the eight
// windows created and the main window shown. Returns the messages that start-up reported.
QStringList StartProgram(std::optional<kelmorra::CivilDate> date = std::nullopt);
// Deletes the windows.
void StopProgram();

// Lets the event loop deliver pending window-system events (focus changes, paints).
void Settle(int ms = 20);

// A label's, button's or box's text, found by its object name below `root`.
QString TextOf(const QWidget* root, const char* objectName);

#define KELMORRA_UI_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        /* The windows' tests send no notification to the desktop of the one who runs them. */                         \
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");                                                                         \
        Application application(argc, argv);                                                                           \
        ErrorBox::SetRecording(true);                                                                                  \
        /* The calendar exporter is not beside the tests. */                                                           \
        SetCalendarProgram(KELMORRA_ICS_PROGRAM);                                                                      \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
