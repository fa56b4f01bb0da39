#include "app/SingleInstance.h"

#include "app/Unit1.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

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

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(CanonicalFolder(folder)), m_serverName(ServerName(folder)),
      m_lock(std::make_unique<QLockFile>(LockFileName(folder)))
{
    // The lock lasts as long as the program; only a lock whose program has ended is stale.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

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
        if (m_lock->tryLock(0)) {
            listen();
            return Outcome::Claimed;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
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
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kAnswerMs))
        return Answer::None;
    socket.write(kRequest.data(), kRequest.size());
    if (!socket.waitForBytesWritten(kAnswerMs))
        return Answer::Silent;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(kAnswerMs))
        reply += socket.readAll();
    return reply == kReply ? Answer::Done : Answer::Silent;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that ended without closing it.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kRequest.toByteArray()) {
                    answer();
                    socket->write(kReply.data(), kReply.size());
                }
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::answer()
{
    // A message box in front (a start-up error, a question) comes up with it.
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = Form1;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
