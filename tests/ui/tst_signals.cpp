// SPDX-License-Identifier: GPL-3.0-or-later
// The end signals on real processes: SIGTERM, SIGHUP and SIGINT save unsaved people edits as a
// session's end that may not ask does, put them into NAME.unsaved where a question would be needed,
// and write nothing without an edit; the process then ends with status 128 + the signal. The
// program itself takes the rows without an edit. The rows with one run this test program as a child
// that starts as the program does (handlers first, then the application and the windows) and then
// changes the database in memory, since nothing outside a display can type into the program.
#include "support/PeopleFixture.h"

#include "app/EndSignals.h"
#include "app/Unit1.h"
#include "engine/people.h"
#include "engine/state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>

#include <sys/stat.h>

namespace {

constexpr const char* kChildArgument = "--edited-child";

// The child: the program's start-up, one record more in memory, then the event loop.
int RunEditedChild(int argc, char** argv)
{
    InstallEndSignalHandlers();
    Application application(argc, argv);
    ErrorBox::SetRecording(true);
    CreateForms();
    Form1->show();
    kelmorra::PeopleDb.Persons[kelmorra::AppendPerson(kelmorra::PeopleDb) - 1] = FixturePerson("Nový", "Záznam");
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return application.exec();
}

std::map<QString, QByteArray> Snapshot(const DataFolder& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QFileInfo(path).fileName()] = folder.read(QFileInfo(path).fileName());
    }
    return files;
}

// Whether the process has a handler of its own for `signal` (its status in /proc).
bool Catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    return false;
}

const QString kAnnouncement = QStringLiteral("Neuložené zmeny z minulého behu sú v súbore „osobne.dat.unsaved“.");

} // namespace

class SignalsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { StopProgram(); }

    void anEndSignalSavesAsASessionEndThatMayNotAsk_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("file"); // 0 read whole, 1 not read whole at start-up, 2 changed outside
        for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}}) {
            QTest::addRow("%s: an unsaved edit is saved", name) << signal << true << 0;
            QTest::addRow("%s: a failed load keeps the file, the edit goes beside it", name) << signal << true << 1;
            QTest::addRow("%s: an outside change is kept, the edit goes beside it", name) << signal << true << 2;
            QTest::addRow("%s: no edit writes nothing", name) << signal << false << 0;
            QTest::addRow("%s: no edit beside a failed load writes nothing", name) << signal << false << 1;
        }
    }

    void anEndSignalSavesAsASessionEndThatMayNotAsk()
    {
        QFETCH(int, signal);
        QFETCH(bool, edited);
        QFETCH(int, file);
        DataFolder folder;
        std::string people = FixturePeopleFile({FixturePerson("Anna", "Prvá"), FixturePerson("Boris", "Druhý")});
        if (file == 1)
            people.resize(people.size() - 100);
        WritePeopleFixture(folder, people);
        auto before = Snapshot(folder);

        QProcess program;
        program.setWorkingDirectory(folder.path());
        if (edited)
            program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
        else
            program.start(QStringLiteral(KELMORRA_PROGRAM), QStringList());
        QVERIFY(program.waitForStarted());
        if (edited) {
            while (!program.canReadLine() && program.waitForReadyRead(20000)) {
            }
            QCOMPARE(program.readLine(), QByteArray("ready\n"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), signal), 20000);
        }
        if (file == 2) {
            folder.write("osobne.dat", FixturePeopleFile({FixturePerson("Cudzí", "Zápis")}));
            before = Snapshot(folder);
        }

        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 128 + signal);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());

        auto after = Snapshot(folder);
        if (!edited) {
            QVERIFY(after == before);
            return;
        }
        if (file == 0) {
            QVERIFY(after["osobne.dat"].contains("Nov\xFD"));
            // The file it replaced is the backup, as after every save.
            QCOMPARE(after["osobne.dat.bak"], before["osobne.dat"]);
            QVERIFY(!folder.exists(QStringLiteral("osobne.dat.unsaved")));
            return;
        }
        QCOMPARE(after["osobne.dat"], before["osobne.dat"]);
        QVERIFY(after["osobne.dat.unsaved"].contains("Nov\xFD"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder.path() + QStringLiteral("/osobne.dat.unsaved")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t{0600});
        QVERIFY2(errors.contains(folder.path() + QStringLiteral("/osobne.dat.unsaved")), qPrintable(errors));
        after.erase(QStringLiteral("osobne.dat.unsaved"));
        QVERIFY(after == before);

        // The next start says where the changes are, and only that start.
        const QStringList first = StartProgram(kelmorra::CivilDate{2005, 5, 20});
        QVERIFY2(first.contains(kAnnouncement), qPrintable(first.join(u'|')));
        QVERIFY(!StartProgram(kelmorra::CivilDate{2005, 5, 20}).contains(kAnnouncement));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildArgument) == 0)
        return RunEditedChild(argc, argv);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    Application application(argc, argv);
    ErrorBox::SetRecording(true);
    SignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
