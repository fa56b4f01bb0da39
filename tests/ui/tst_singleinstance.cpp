// One program per data folder, with real processes: a second start in a folder where the program
// runs hands over to it (which comes to the front) and ends with status 0; a folder whose lock is
// held by a program that does not answer gets a message and no file is touched.
#include "support/UiTest.h"

#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "settings/Unit2.h"

#include <QDir>
#include <QDirIterator>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <csignal>
#include <map>

#include <sys/stat.h>

namespace {

// A started program, ended when the object goes.
class Program {
public:
    explicit Program(const QString& folder) : m_folder(folder)
    {
        m_process.setProgram(QStringLiteral(KELMORRA_PROGRAM));
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start();
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
            // A killed program leaves its socket behind.
            QLocalServer::removeServer(SingleInstance::ServerName(m_folder));
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QProcess& process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QString m_folder;
    QProcess m_process;
};

// Every file below the folder with its bytes, and the lock file's presence.
std::map<QString, QByteArray> Snapshot(const DataFolder& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[QFileInfo(path).fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return files;
}

void CopyBundledData(const DataFolder& folder)
{
    for (const char* name : {"ndata.dat", "wdata.dat", "sdata.dat", "readme.txt", "nastav.dat", "osobne.dat"})
        folder.copyBundled(QString::fromLatin1(name));
}

// Whether a program answers for the folder: the lock file is there and the socket takes a call.
bool Listening(const DataFolder& folder)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::ServerName(folder.path()));
    return QFile::exists(SingleInstance::LockFileName(folder.path())) && socket.waitForConnected(100);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { StopProgram(); }

    void aSecondStartHandsOverToTheRunningProgram()
    {
        DataFolder folder;
        CopyBundledData(folder);
        Program first(folder.path());
        QVERIFY(first.process().waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(Listening(folder), 20000);
        const auto files = Snapshot(folder);

        Program second(folder.path());
        QVERIFY(second.process().waitForFinished(20000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(first.running(), "the first program ended");
        QVERIFY(Snapshot(folder) == files);

        // A program that was killed leaves its lock and its socket: the next start takes over
        // both, and is then the one a further start hands over to.
        ::kill(static_cast<pid_t>(first.process().processId()), SIGKILL);
        QVERIFY(first.process().waitForFinished());
        QVERIFY(QFile::exists(SingleInstance::LockFileName(folder.path())));
        Program third(folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(Listening(folder), 20000);
        QVERIFY(third.running());
        Program fourth(folder.path());
        QVERIFY(fourth.process().waitForFinished(20000));
        QCOMPARE(fourth.process().exitCode(), 0);
        QVERIFY(third.running());
    }

    void theRunningProgramComesToTheFront()
    {
        // This test program is the running one here, so that its windows can be looked at.
        DataFolder folder;
        CopyBundledData(folder);
        QCOMPARE(StartProgram(), QStringList());
        SingleInstance instance(folder.path());
        QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
        Form2->show();
        Form2->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form2));

        Program second(folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(second.process().state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.process().exitCode(), 0);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
        QVERIFY(Form1->isVisible());
    }

    void aLockedFolderWithoutAnAnswerGetsAMessageAndIsLeftAlone()
    {
        DataFolder folder;
        CopyBundledData(folder);
        // Held by this program, which is alive but does not listen.
        QLockFile held(SingleInstance::LockFileName(folder.path()));
        QVERIFY(held.tryLock(0));
        const auto files = Snapshot(folder);
        ErrorBox::TakeRecorded();

        SingleInstance instance(folder.path());
        QCOMPARE(instance.claim(), SingleInstance::Outcome::Unreachable);

        const QStringList messages = ErrorBox::TakeRecorded();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(QStringLiteral("neodpovedá")), qPrintable(messages.front()));
        QVERIFY(Snapshot(folder) == files);
    }

    void theLockLastsAsLongAsTheClaimAndKeepsQtLocksOut()
    {
        DataFolder folder;
        const QString lockFile = SingleInstance::LockFileName(folder.path());
        QLockFile qtLock(lockFile);
        // A longer one left by a program that was killed is written over whole.
        QFile left(lockFile);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("4000000\nKelmorra\na-host-with-a-long-name.example\n");
        left.close();
        {
            SingleInstance instance(folder.path());
            QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
            QVERIFY(QFile::exists(lockFile));
            // A program that locks with Qt's lock files (an earlier release) finds the folder taken
            // and does not take the file for stale.
            QVERIFY(!qtLock.tryLock(0));
            QCOMPARE(qtLock.error(), QLockFile::LockFailedError);
            qint64 pid = 0;
            QString host;
            QVERIFY(qtLock.getLockInfo(&pid, &host, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
            QCOMPARE(host, QSysInfo::machineHostName());
        }
        // Let go of at the end, and the file with it.
        QVERIFY(!QFile::exists(lockFile));
        QVERIFY(qtLock.tryLock(0));
    }

    void onlyTheUserMayCallAndTheFileMaskIsKept()
    {
        DataFolder folder;
        const mode_t before = ::umask(S_IWGRP | S_IWOTH);
        SingleInstance instance(folder.path());
        QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
        QCOMPARE(::umask(before), mode_t{S_IWGRP | S_IWOTH});
        struct stat socket {};
        const QByteArray path = QFile::encodeName(QDir::tempPath() + u'/' + SingleInstance::ServerName(folder.path()));
        QCOMPARE(::lstat(path.constData(), &socket), 0);
        QVERIFY(S_ISSOCK(socket.st_mode));
        QCOMPARE(socket.st_mode & (S_IRWXG | S_IRWXO), mode_t{0});
    }

    void eachFolderHasItsOwnName()
    {
        DataFolder one;
        DataFolder other;
        QCOMPARE(SingleInstance::ServerName(one.path()), SingleInstance::ServerName(one.path() + QStringLiteral("/.")));
        QVERIFY(SingleInstance::ServerName(one.path()) != SingleInstance::ServerName(other.path()));
        // A link to the folder is the same folder.
        const QString link = other.path() + QStringLiteral("/link");
        QVERIFY(QFile::link(one.path(), link));
        QCOMPARE(SingleInstance::ServerName(link), SingleInstance::ServerName(one.path()));
    }
};

KELMORRA_UI_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
