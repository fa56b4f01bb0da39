#include "app/SingleInstance.h"

#include "app/Unit1.h"
#include "widgets/ErrorBox.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView kRequest = "raise\n";
constexpr QByteArrayView kReply = "raised\n";
// A program that has accepted the request answers at once, unless it is hung.
constexpr int kAnswerMs = 3000;
// Between taking the lock and listening the first program does nothing else, so a lock without a
// socket means a program that hangs, or one a moment from listening.
constexpr int kLockedTries = 20;
constexpr int kLockedPauseMs = 100;

QString CanonicalFolder(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
}

// The socket is a file of that name in the temporary folder, where Qt's local sockets put theirs.
// The program talks on it through the system's own calls: the network library would only cost
// start-up time for this one socket.
QByteArray SocketPath(const QString& serverName) { return QFile::encodeName(QDir::tempPath() + u'/' + serverName); }

bool FillAddress(const QByteArray& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// One call to the running program: reads up to a line, then answers when it asked to be raised.
class Caller : public QObject {
public:
    Caller(int fd, std::function<void()> raise, QObject* parent)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read, this), m_raise(std::move(raise))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Caller::read);
    }
    ~Caller() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

private:
    void read()
    {
        char buffer[256];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n > 0)
            m_line.append(buffer, n);
        const qsizetype end = m_line.indexOf('\n');
        if (n > 0 && end < 0 && m_line.size() < 4096)
            return;
        m_notifier.setEnabled(false);
        if (end >= 0 && QByteArrayView(m_line).first(end + 1) == kRequest) {
            m_raise();
            ::send(m_fd, kReply.data(), static_cast<std::size_t>(kReply.size()), MSG_NOSIGNAL);
        }
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    std::function<void()> m_raise;
    QByteArray m_line;
};

} // namespace

// The folder's lock: a lock the system holds on the lock file for as long as the program keeps it
// open, and lets go of when the program ends in any way, so a lock is never stale. The file holds
// the process number, the program's name and the host, as Qt's lock files do, so that a program
// that locks with those (an earlier Kelmorra) sees the folder as taken. Nothing is synced to disk:
// that would make every start wait on the disk, for a lock that lives only while the program runs.
class SingleInstance::FolderLock {
public:
    enum class Result { Taken, Held, Impossible };

    explicit FolderLock(QByteArray path) : m_path(std::move(path)) {}
    ~FolderLock()
    {
        if (m_fd < 0)
            return;
        // Removed while still locked: a program waiting on this file finds it gone and locks the
        // next one instead.
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Result tryLock()
    {
        if (m_fd >= 0)
            return Result::Taken;
        for (int attempt = 0; attempt < 5; ++attempt) {
            Descriptor file(::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
            if (file.get() < 0)
                return Result::Impossible;
            int locked;
            do
                locked = ::flock(file.get(), LOCK_EX | LOCK_NB);
            while (locked != 0 && errno == EINTR);
            if (locked != 0)
                return errno == EWOULDBLOCK ? Result::Held : Result::Impossible;
            // The file may have been removed by the program that held it, between opening and
            // locking: then the lock is on a file nobody else will look at.
            struct stat opened {};
            struct stat named {};
            if (::fstat(file.get(), &opened) != 0 || ::lstat(m_path.constData(), &named) != 0 ||
                opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
                continue;
            const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                     QCoreApplication::applicationName().toUtf8() + '\n' +
                                     QSysInfo::machineHostName().toUtf8() + '\n';
            // Written over from the front and cut only when the old text was longer: cutting a file
            // that a killed program wrote a moment ago makes the file system wait on it.
            const auto length = static_cast<off_t>(owner.size());
            if (::pwrite(file.get(), owner.constData(), static_cast<std::size_t>(length), 0) == length &&
                opened.st_size > length) {
                [[maybe_unused]] const int cut = ::ftruncate(file.get(), length);
            }
            m_fd = file.release();
            return Result::Taken;
        }
        return Result::Held;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(CanonicalFolder(folder)), m_serverName(ServerName(folder)),
      m_lock(std::make_unique<FolderLock>(QFile::encodeName(LockFileName(folder))))
{
}

SingleInstance::~SingleInstance()
{
    if (m_listening >= 0) {
        ::close(m_listening);
        ::unlink(SocketPath(m_serverName).constData());
    }
}

QString SingleInstance::ServerName(const QString& folder)
{
    const QByteArray path = QFile::encodeName(CanonicalFolder(folder));
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("kelmorra-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

QString SingleInstance::LockFileName(const QString& folder)
{
    return QDir(CanonicalFolder(folder)).filePath(QStringLiteral(".kelmorra.lock"));
}

SingleInstance::Outcome SingleInstance::claim()
{
    for (int attempt = 0; attempt < kLockedTries; ++attempt) {
        const Answer answered = askRunningProgram();
        if (answered == Answer::Done)
            return Outcome::HandedOver;
        if (answered == Answer::Silent)
            break;
        const FolderLock::Result locked = m_lock->tryLock();
        if (locked == FolderLock::Result::Taken) {
            listen();
            return Outcome::Claimed;
        }
        if (locked == FolderLock::Result::Impossible) {
            // No lock can be made here (a read-only folder, say): the socket alone keeps a second
            // program out.
            listen();
            return Outcome::Claimed;
        }
        QThread::msleep(kLockedPauseMs);
    }
    ErrorBox::Show(QStringLiteral("Kelmorra s údajmi v priečinku „%1“ už beží, ale neodpovedá. Ukončite ju "
                                  "a spustite Kelmorru znova.")
                       .arg(QDir::toNativeSeparators(m_folder)));
    return Outcome::Unreachable;
}

std::optional<int> SingleInstance::ClaimCurrentFolder()
{
    auto* instance = new SingleInstance(QDir::currentPath(), qApp);
    switch (instance->claim()) {
    case Outcome::Claimed: return std::nullopt;
    case Outcome::HandedOver: return 0;
    case Outcome::Unreachable: return 1;
    }
    return 1;
}

SingleInstance::Answer SingleInstance::askRunningProgram()
{
    sockaddr_un address;
    if (!FillAddress(SocketPath(m_serverName), address))
        return Answer::None;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return Answer::None;
    // Every wait, the connection's included, ends after kAnswerMs.
    const timeval timeout{kAnswerMs / 1000, (kAnswerMs % 1000) * 1000};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int connected;
    do
        connected = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    if (connected != 0)
        return Answer::None;
    if (::send(socket.get(), kRequest.data(), static_cast<std::size_t>(kRequest.size()), MSG_NOSIGNAL) !=
        kRequest.size())
        return Answer::Silent;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < 4096) {
        char buffer[64];
        const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    return reply == kReply ? Answer::Done : Answer::Silent;
}

void SingleInstance::listen()
{
    const QByteArray path = SocketPath(m_serverName);
    sockaddr_un address;
    if (!FillAddress(path, address))
        return;
    // A socket left by a program that ended without closing it.
    ::unlink(path.constData());
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return;
    // Only the user may call: the socket is made with the owner's permissions alone, by the mask
    // that bind() applies, so that no other user can connect even for a moment. The mask belongs to
    // the whole process; while the program starts, no other thread of it makes files.
    const mode_t mask = ::umask(S_IRWXG | S_IRWXO);
    const bool bound = ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound)
        return;
    if (::listen(socket.get(), 50) != 0) {
        ::unlink(path.constData());
        return;
    }
    m_listening = socket.release();
    auto* notifier = new QSocketNotifier(m_listening, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        for (int fd; (fd = ::accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
            new Caller(
                fd, [this] { answer(); }, this);
    });
}

void SingleInstance::answer()
{
    // A message box in front (a start-up error, a question) comes up with it.
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = Form1;
    if (window)
        BringToFront(window);
}
