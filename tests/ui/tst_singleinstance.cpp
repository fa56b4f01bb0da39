// SPDX-License-Identifier: GPL-3.0-or-later
// One program per data folder, with real processes: a second start in a folder where the program
// runs hands over to it (which comes to the front) and ends with status 0; a folder whose lock is
// held by a program that does not answer gets a message and no file is touched.
#include "support/UiTest.h"

#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "settings/Unit2.h"

#include "engine/claim.h"
#include "engine/folderlock.h"
#include "engine/handover.h"
#include "support/PeopleFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A started program, ended when the object goes.
class Program {
public:
    explicit Program(const QString& folder, const QString& platform = {}) : m_folder(folder)
    {
        if (!platform.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            m_process.setProcessEnvironment(environment);
        }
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

// Whether a program of this user answers for the folder: the lock file is there and the socket
// takes a call.
bool Listening(const DataFolder& folder)
{
    return QFile::exists(SingleInstance::LockFileName(folder.path())) &&
           kelmorra::ProgramListensAt(QFile::encodeName(SingleInstance::SocketPath(folder.path())).toStdString());
}

// A socket at `path` served by a child process: made by root and given to `fileOwner`, listened
// on as `serverUid`. It answers every call with `reply`, or, without one, sends a byte every 200 ms
// and never a whole line.
class Squatter {
public:
    Squatter(const QByteArray& path, uid_t fileOwner, uid_t serverUid, const QByteArray& reply)
    {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
            ::unlink(path.constData());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::chown(path.constData(), fileOwner, fileOwner) != 0)
                ::_exit(1);
            // The system notes who listens when listen() is called.
            if (serverUid != ::geteuid() && ::setresuid(serverUid, serverUid, serverUid) != 0)
                ::_exit(1);
            if (::listen(fd, 5) != 0 || ::write(ready[1], "x", 1) != 1)
                ::_exit(1);
            for (;;) {
                const int caller = ::accept(fd, nullptr, nullptr);
                if (caller < 0)
                    continue;
                if (!reply.isEmpty()) {
                    [[maybe_unused]] const ssize_t sent =
                        ::send(caller, reply.constData(), static_cast<std::size_t>(reply.size()), MSG_NOSIGNAL);
                    ::close(caller);
                    continue;
                }
                while (::send(caller, "k", 1, MSG_NOSIGNAL) == 1)
                    ::usleep(200 * 1000);
                ::close(caller);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        m_ready = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        QVERIFY(m_ready);
    }
    ~Squatter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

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

        // The second start hands over before it builds its application: with a window system it
        // cannot load it still ends well.
        Program second(folder.path(), QStringLiteral("no-such-platform"));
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

    void theSocketIsInTheUsersPrivateFolder_data()
    {
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("in the runtime folder") << true;
        QTest::newRow("without one, in the temporary folder") << false;
    }
    void theSocketIsInTheUsersPrivateFolder()
    {
        QFETCH(bool, runtimeFolder);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir own;
        if (runtimeFolder)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString expected = runtimeFolder ? own.path() + QStringLiteral("/kelmorra")
                                               : QStringLiteral("/tmp/kelmorra-%1").arg(::geteuid());
        DataFolder folder;
        const mode_t mask = ::umask(S_IWGRP | S_IWOTH);
        {
            SingleInstance instance(folder.path());
            QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
            // The program leaves the file mask alone.
            QCOMPARE(::umask(mask), mode_t{S_IWGRP | S_IWOTH});
            const QString socket = SingleInstance::SocketPath(folder.path());
            QCOMPARE(QFileInfo(socket).absolutePath(), expected);
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(socket).constData(), &st), 0);
            QVERIFY(S_ISSOCK(st.st_mode));
            QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(st.st_mode & 0777, mode_t{0700});
            QCOMPARE(st.st_uid, ::geteuid());
            QVERIFY(Listening(folder));
        }
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    }

    void aSocketFolderThatIsNotPrivateIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to others") << QStringLiteral("0755");
        QTest::newRow("a link to a folder") << QStringLiteral("link");
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("another user's") << QStringLiteral("owner");
    }
    void aSocketFolderThatIsNotPrivateIsRefused()
    {
        QFETCH(QString, kind);
        if (kind == QStringLiteral("owner") && ::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir own;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own.path()));
        const QByteArray sockets = QFile::encodeName(own.path() + QStringLiteral("/kelmorra"));
        const QByteArray elsewhere = QFile::encodeName(own.path() + QStringLiteral("/elsewhere"));
        QCOMPARE(::mkdir(elsewhere.constData(), 0700), 0);
        if (kind == QStringLiteral("0755")) {
            QCOMPARE(::mkdir(sockets.constData(), 0700), 0);
            QCOMPARE(::chmod(sockets.constData(), 0755), 0);
        } else if (kind == QStringLiteral("link")) {
            QCOMPARE(::symlink(elsewhere.constData(), sockets.constData()), 0);
        } else if (kind == QStringLiteral("file")) {
            QFile file(QFile::decodeName(sockets));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QCOMPARE(::mkdir(sockets.constData(), 0700), 0);
            QCOMPARE(::chown(sockets.constData(), 65534, 65534), 0);
        }
        DataFolder folder;
        {
            // The program runs as in a folder where no socket can be made: the lock alone.
            SingleInstance instance(folder.path());
            QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
            QCOMPARE(SingleInstance::SocketPath(folder.path()), QString());
            QVERIFY(QDir(QFile::decodeName(elsewhere)).isEmpty());
            QVERIFY(QFile::exists(SingleInstance::LockFileName(folder.path())));
        }
        qputenv("XDG_RUNTIME_DIR", runtime);
    }

    // A socket at the folder's path that is not this user's: made by root and given away, or run
    // by a program of another user. It answers "raised" to anything.
    void aSocketOfAnotherUserIsNotTrusted_data()
    {
        QTest::addColumn<bool>("fileGivenAway");
        QTest::addColumn<bool>("serverOfAnotherUser");
        QTest::newRow("the socket belongs to another user") << true << false;
        QTest::newRow("the program behind it is another user's") << false << true;
    }
    void aSocketOfAnotherUserIsNotTrusted()
    {
        QFETCH(bool, fileGivenAway);
        QFETCH(bool, serverOfAnotherUser);
        if (::geteuid() != 0)
            QSKIP("needs root to make a socket of another user");
        DataFolder folder;
        CopyBundledData(folder);
        const QByteArray path = QFile::encodeName(SingleInstance::SocketPath(folder.path()));
        QVERIFY(!path.isEmpty());
        Squatter squatter(path, fileGivenAway ? 65534 : 0, serverOfAnotherUser ? 65534 : 0, "kelmorra/1 raised\n");

        // The real program claims the folder, replaces the socket and shows its window.
        QElapsedTimer timer;
        timer.start();
        Program program(folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(Listening(folder), 4000);
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        struct stat st {};
        QCOMPARE(::lstat(path.constData(), &st), 0);
        QCOMPARE(st.st_uid, ::geteuid());
        QVERIFY(program.running());
        // And a further start hands over to it, not to the squatter.
        Program second(folder.path());
        QVERIFY(second.process().waitForFinished(20000));
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(program.running());
    }

    void aCallerThatTricklesBytesGetsThreeSeconds()
    {
        DataFolder folder;
        // A program of this user that holds the lock and sends a byte every 200 ms, never a line.
        kelmorra::FolderLock held(QFile::encodeName(QDir(folder.path()).canonicalPath()).toStdString(),
                                  kelmorra::kProgramLockName);
        QCOMPARE(held.tryLock(), kelmorra::FolderLock::State::Held);
        const QByteArray path = QFile::encodeName(SingleInstance::SocketPath(folder.path()));
        Squatter trickler(path, ::geteuid(), ::geteuid(), {});
        ErrorBox::TakeRecorded();
        QElapsedTimer timer;
        timer.start();
        SingleInstance instance(folder.path());
        QCOMPARE(instance.claim(), SingleInstance::Outcome::Unreachable);
        QVERIFY2(timer.elapsed() >= 2900 && timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        const QStringList messages = ErrorBox::TakeRecorded();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(QStringLiteral("neodpovedá")), qPrintable(messages.front()));
    }

    void aStartWaitsForTheDataTool_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("held for a second and a half: the start goes on") << 1500;
        QTest::newRow("held for longer than a start waits") << 6500;
    }
    void aStartWaitsForTheDataTool()
    {
        QFETCH(int, heldMs);
        DataFolder folder;
        const std::string canonical = QFile::encodeName(QDir(folder.path()).canonicalPath()).toStdString();
        auto tool = std::make_unique<kelmorra::FolderLock>(canonical, kelmorra::kDataToolLockName);
        QCOMPARE(tool->tryLock(), kelmorra::FolderLock::State::Held);
        std::thread release([&tool, heldMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
            tool.reset();
        });
        ErrorBox::TakeRecorded();
        QElapsedTimer timer;
        timer.start();
        SingleInstance instance(folder.path());
        const SingleInstance::Outcome outcome = instance.claim();
        const qint64 waited = timer.elapsed();
        release.join();
        const QStringList messages = ErrorBox::TakeRecorded();
        if (heldMs < kelmorra::kToolLockWaitMs) {
            QCOMPARE(outcome, SingleInstance::Outcome::Claimed);
            QVERIFY2(waited >= heldMs - 100, qPrintable(QString::number(waited)));
            QCOMPARE(messages, QStringList());
        } else {
            QCOMPARE(outcome, SingleInstance::Outcome::Unreachable);
            QVERIFY2(waited >= kelmorra::kToolLockWaitMs - 100 && waited < heldMs, qPrintable(QString::number(waited)));
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.front().contains(QStringLiteral("kelmorra-data")) &&
                         !messages.front().contains(QStringLiteral("neodpovedá")),
                     qPrintable(messages.front()));
        }
    }

    void anUnusableLockFileIsNeverWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("locked");
        QTest::newRow("a hard link to the people file") << QStringLiteral("hard link") << true;
        QTest::newRow("a symbolic link to the people file") << QStringLiteral("symbolic link") << false;
        QTest::newRow("another user's file") << QStringLiteral("owner") << true;
    }
    void anUnusableLockFileIsNeverWritten()
    {
        QFETCH(QString, kind);
        QFETCH(bool, locked);
        if (kind == QStringLiteral("owner") && ::geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        DataFolder folder;
        CopyBundledData(folder);
        folder.write(QStringLiteral("osobne.dat"), FixturePeopleFile({FixturePerson("Jan", "Novak")}));
        const QString lockFile = SingleInstance::LockFileName(folder.path());
        const QString people = folder.path() + QStringLiteral("/osobne.dat");
        if (kind == QStringLiteral("hard link")) {
            QVERIFY(::link(QFile::encodeName(people).constData(), QFile::encodeName(lockFile).constData()) == 0);
        } else if (kind == QStringLiteral("symbolic link")) {
            QVERIFY(QFile::link(people, lockFile));
        } else {
            folder.write(QStringLiteral(".kelmorra.lock"), QByteArray("someone else's\n"));
            QCOMPARE(::chown(QFile::encodeName(lockFile).constData(), 65534, 65534), 0);
        }
        const auto files = Snapshot(folder);
        const std::string canonical = QFile::encodeName(QDir(folder.path()).canonicalPath()).toStdString();
        {
            SingleInstance instance(folder.path());
            QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
            QVERIFY(Snapshot(folder) == files);
            // The folder is still locked when the lock file can be opened at all.
            kelmorra::FolderLock other(canonical, kelmorra::kDataToolLockName);
            QCOMPARE(other.tryLock() == kelmorra::FolderLock::State::Busy, locked);
        }
        QVERIFY(Snapshot(folder) == files);
    }

    void eachFolderHasItsOwnSocket()
    {
        DataFolder one;
        DataFolder other;
        QVERIFY(!SingleInstance::SocketPath(one.path()).isEmpty());
        QCOMPARE(SingleInstance::SocketPath(one.path()), SingleInstance::SocketPath(one.path() + QStringLiteral("/.")));
        QVERIFY(SingleInstance::SocketPath(one.path()) != SingleInstance::SocketPath(other.path()));
        // A link to the folder is the same folder.
        const QString link = other.path() + QStringLiteral("/link");
        QVERIFY(QFile::link(one.path(), link));
        QCOMPARE(SingleInstance::SocketPath(link), SingleInstance::SocketPath(one.path()));
    }
};

KELMORRA_UI_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
