// SPDX-License-Identifier: GPL-3.0-or-later
// A save that fails from the windows: the records list's "Zatvor" and the settings window's "Ok"
// when the file cannot be written whole (a file-size limit) or the folder cannot be written at all.
// The error box shows the platform's text, the files on disk are what they were, and nothing is
// left beside them.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "people/Unit4.h"
#include "settings/Unit2.h"

#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <cstring>
#include <new>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Fault { FileSizeLimit, ReadOnlyFolder };
enum class Save { RecordsListZatvor, SettingsOk };

// The fault, for as long as the object lives. `problem` says why it could not be made.
class FaultInFolder {
public:
    FaultInFolder(Fault fault, const QString& folder) : m_fault(fault), m_folder(QFile::encodeName(folder))
    {
        if (fault == Fault::FileSizeLimit) {
            ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
            const rlimit limit{100, m_previousLimit.rlim_max}; // less than either file
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                problem = QStringLiteral("cannot limit the file size");
        } else if (::geteuid() != 0) {
            if (::chmod(m_folder.constData(), 0555) != 0)
                problem = QStringLiteral("cannot take away the write permission");
        } else {
            // Root writes whatever the permission bits say: the folder is mounted read-only over
            // itself instead, in a mount namespace of this test program's own.
            const char* path = m_folder.constData();
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(path, path, nullptr, MS_BIND, nullptr) != 0) {
                problem = QStringLiteral("running as root without a mount namespace of its own: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)));
                return;
            }
            m_mounted = true;
            if (::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                problem = QStringLiteral("cannot make the folder read-only");
            // The current directory is still the folder below the mount: enter the mount.
            else if (::chdir(path) != 0)
                problem = QStringLiteral("cannot enter the read-only folder");
        }
    }
    ~FaultInFolder()
    {
        if (m_fault == Fault::FileSizeLimit) {
            ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        } else if (m_mounted) {
            [[maybe_unused]] const int left = ::chdir("/");
            ::umount2(m_folder.constData(), 0);
            [[maybe_unused]] const int back = ::chdir(m_folder.constData());
        } else {
            ::chmod(m_folder.constData(), 0700);
        }
    }
    FaultInFolder(const FaultInFolder&) = delete;
    FaultInFolder& operator=(const FaultInFolder&) = delete;

    QString problem;

private:
    Fault m_fault;
    QByteArray m_folder;
    rlimit m_previousLimit{};
    bool m_mounted = false;
};

QStringList FilesIn(const DataFolder& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What stands where start-up reads a data file.
enum class BadFile { FifoAsPeopleFile, DeviceAsPeopleFile, OversizedNameDayDb, OversizedGreatDays };

void MakeBadFile(BadFile kind, const DataFolder& folder)
{
    const QByteArray people = QFile::encodeName(folder.path() + QStringLiteral("/osobne.dat"));
    auto sparse = [&folder](const char* name) {
        QFile file(folder.path() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(qint64{2} << 30)); // 2 GB of zeros that take no room on the disk
    };
    switch (kind) {
    case BadFile::FifoAsPeopleFile:
        folder.remove(QStringLiteral("osobne.dat"));
        QCOMPARE(::mkfifo(people.constData(), 0644), 0);
        break;
    case BadFile::DeviceAsPeopleFile:
        folder.remove(QStringLiteral("osobne.dat"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QString::fromLocal8Bit(people)));
        break;
    case BadFile::OversizedNameDayDb: sparse("ndata.dat"); break;
    case BadFile::OversizedGreatDays: sparse("wdata.dat"); break;
    }
}

} // namespace

Q_DECLARE_METATYPE(BadFile)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Save)

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { StopProgram(); }

    void startUpRefusesWhatIsNoDataFileAndGoesOn_data()
    {
        QTest::addColumn<BadFile>("bad");
        QTest::addColumn<QString>("message");
        // A FIFO without a writer used to hang start-up before any window showed, /dev/zero to
        // read until memory ran out, and a 2 GB name-day file to take 2 GB.
        QTest::newRow("a FIFO as the people file") << BadFile::FifoAsPeopleFile << QStringLiteral("File access denied");
        QTest::newRow("/dev/zero as the people file")
            << BadFile::DeviceAsPeopleFile << QStringLiteral("File access denied");
        QTest::newRow("a 2 GB ndata.dat") << BadFile::OversizedNameDayDb << QStringLiteral("I/O error 27");
        QTest::newRow("a 2 GB wdata.dat") << BadFile::OversizedGreatDays << QStringLiteral("I/O error 27");
    }

    void startUpRefusesWhatIsNoDataFileAndGoesOn()
    {
        QFETCH(BadFile, bad);
        QFETCH(QString, message);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile({FixturePerson("Anna", "Prvá")}));
        MakeBadFile(bad, folder);

        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList{message});
        QVERIFY(Form1->isVisible());
    }

    void runningOutOfMemoryShowsNoLibraryName()
    {
        ErrorBox::TakeRecorded();
        RunHandler([] { throw std::bad_alloc(); });
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{QStringLiteral("Out of memory")});
    }

    void aFailedSaveShowsThePlatformsTextAndKeepsTheFiles_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("records list's Zatvor over a file size limit")
            << Save::RecordsListZatvor << Fault::FileSizeLimit << QStringLiteral("Disk full");
        QTest::newRow("records list's Zatvor in a read-only folder")
            << Save::RecordsListZatvor << Fault::ReadOnlyFolder << QStringLiteral("File access denied");
        QTest::newRow("settings' Ok over a file size limit")
            << Save::SettingsOk << Fault::FileSizeLimit << QStringLiteral("Disk full");
        QTest::newRow("settings' Ok in a read-only folder")
            << Save::SettingsOk << Fault::ReadOnlyFolder << QStringLiteral("File access denied");
    }

    void aFailedSaveShowsThePlatformsTextAndKeepsTheFiles()
    {
        QFETCH(Save, save);
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        DataFolder folder;
        // Group 0 has another name in the file than after start-up: a save would change the file.
        WritePeopleFixture(folder, FixturePeopleFile({FixturePerson("Anna", "Prvá"), FixturePerson("Boris", "Druhý")},
                                                     {"Ostatní", "Rodina"}));
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList());
        const QByteArray people = folder.read("osobne.dat");
        const QByteArray settings = folder.read("nastav.dat");
        const QStringList files = FilesIn(folder);
        const auto peopleBefore = std::make_unique<kelmorra::PeopleDatabase>(kelmorra::PeopleDb);

        if (save == Save::RecordsListZatvor) {
            Click(Child<QToolButton>(Form1, "SpeedButton2"));
            QVERIFY(Form4->isVisible());
        } else {
            Click(Child<QToolButton>(Form1, "SpeedButton1"));
            QVERIFY(Form2->isVisible());
            Child<QSlider>(Form2, "TrackBar1")->setValue(77);
        }
        ErrorBox::TakeRecorded();
        {
            FaultInFolder faulty(fault, folder.path());
            if (!faulty.problem.isEmpty())
                QSKIP(qPrintable(faulty.problem));
            QPushButton* button = save == Save::RecordsListZatvor ? Child<QPushButton>(Form4, "Button3")
                                                                  : Child<QPushButton>(Form2, "Button1");
            Click(button);
        }

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{message});
        QCOMPARE(folder.read("osobne.dat"), people);
        QCOMPARE(folder.read("nastav.dat"), settings);
        QCOMPARE(FilesIn(folder), files);
        QVERIFY2(std::memcmp(peopleBefore.get(), &kelmorra::PeopleDb, sizeof kelmorra::PeopleDb) == 0,
                 "the people database in memory changed");
        if (save == Save::RecordsListZatvor) {
            QVERIFY2(Form4->isVisible(), "the records list closed although its save failed");
        } else {
            // The record keeps what the window stored in it before the save failed.
            QCOMPARE(int(kelmorra::Settings.AlphaValue), 77);
        }
    }
};

KELMORRA_UI_TEST_MAIN(FaultsTest)
#include "engine/state.h"
#include "tst_faults.moc"
