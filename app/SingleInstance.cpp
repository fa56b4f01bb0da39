// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "app/HandOver.h"
#include "app/Unit1.h"
#include "engine/claim.h"
#include "widgets/ErrorBox.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <charconv>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request line is at most this long (an add-vcard request names every file, a sync-pull request
// carries up to 255 records).
constexpr qsizetype kMaxRequest = qsizetype{1} << 20;
// How often a change that must wait looks again whether it may go on.
constexpr int kWaitStepMs = 50;

// Made by ClaimCurrentFolder() before there is an application to own it, then given to qApp by
// AnswerFromNowOn(); the destructor clears it, so it does not dangle once qApp has deleted the
// object.
SingleInstance* g_started = nullptr;

// The text must be a number from end to end: "250" gives 250, while "", "+5", "250 ms" and a value
// too large for long long give nothing.
std::optional<long long> WholeNumber(const std::string& text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One call: reads the request line, then answers it; a change waits while the program cannot take
// it. A caller that sends no whole line in time is dropped unanswered.
class Caller : public QObject {
public:
    // Takes over `fd`. The timer drops a caller whose request has not come by then; a change
    // already waiting has m_request set and lives on until its reply.
    Caller(int fd, QObject* parent) : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Caller::read);
        QTimer::singleShot(kelmorra::kAnswerWaitMs, this, [this] {
            if (!m_request)
                deleteLater();
        });
    }
    ~Caller() override
    {
        // The notifier is a member and outlives this body, so it is switched off before its
        // descriptor closes.
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

private:
    void read()
    {
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n > 0)
            m_line.append(buffer, n);
        const qsizetype end = m_line.indexOf('\n');
        // Reading goes on while the line is unfinished and below the limit. A closed connection (n
        // is 0), an error or an overlong line gets past this and, without a newline, ends the
        // caller.
        if (n > 0 && end < 0 && m_line.size() < kMaxRequest)
            return;
        // From here on nothing more is read: one connection carries one request, and bytes after
        // its newline are ignored.
        m_notifier.setEnabled(false);
        if (end < 0) {
            deleteLater();
            return;
        }
        const std::optional<kelmorra::HandOverLine> request =
            kelmorra::ParseHandOverLine(std::string_view(m_line.constData(), static_cast<std::size_t>(end + 1)));
        if (request && request->kind == "raise") {
            SingleInstance::Raise();
            reply(kelmorra::HandOverLine{"raised", {}});
        } else if (request && (request->kind == "add-vcard" || request->kind == "sync-pull")) {
            m_request = request;
            // The caller may name the moment, on the SteadyMilliseconds() clock, from which a
            // waiting change is answered "busy"; without a readable number the wait is counted
            // from now.
            const std::optional<long long> busyAt = WholeNumber(request->value("busy-at").value_or(std::string()));
            m_busyAt =
                busyAt ? *busyAt
                       : kelmorra::SteadyMilliseconds() + kelmorra::kChangeReplyWaitMs - kelmorra::kBusyReplyMarginMs;
            change();
        } else {
            reply(kelmorra::HandOverLine{"unknown", {}});
        }
    }

    void change()
    {
        // Asked before the deadline is looked at, so a change that has become possible is still
        // made at the last look. The looks come 50 ms apart: with 120 ms left they fall at about
        // 0, 50, 100 and 150 ms, and the last one answers "busy".
        if (HandOverMustWait()) {
            if (kelmorra::SteadyMilliseconds() >= m_busyAt)
                reply(kelmorra::HandOverLine{"busy", {}});
            else
                QTimer::singleShot(kWaitStepMs, this, [this] { change(); });
            return;
        }
        reply(m_request->kind == "sync-pull" ? AnswerSyncPull(*m_request) : AnswerAddVCard(*m_request));
    }

    void reply(const kelmorra::HandOverLine& line)
    {
        // A reply line fits into the socket's buffer whole.
        const std::string text = kelmorra::FormatHandOverLine(line);
        // MSG_NOSIGNAL keeps a caller that has hung up from ending the program with SIGPIPE.
        [[maybe_unused]] const ssize_t sent = ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL);
        // Deferred, because this may run inside the notifier's own signal; the destructor then
        // closes the connection.
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    long long m_busyAt = 0;
    QByteArray m_line;
    std::optional<kelmorra::HandOverLine> m_request;
};

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_claim(std::make_unique<kelmorra::ProgramClaim>(QFile::encodeName(folder).toStdString()))
{
}

SingleInstance::~SingleInstance()
{
    if (g_started == this)
        g_started = nullptr;
    // Let go of the folders while the watchers of their sockets are still there: letting go of a
    // socket removes its watcher (watch()).
    m_claim.reset();
}

QString SingleInstance::SocketPath(const QString& folder)
{
    const std::string canonical = kelmorra::CanonicalFolder(QFile::encodeName(folder).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(kelmorra::SocketPathOf(canonical)));
}

QString SingleInstance::LockFileName(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    // canonicalPath() is empty for a folder that does not exist; the absolute path stands in then.
    return QDir(canonical.isEmpty() ? QDir(folder).absolutePath() : canonical)
        .filePath(QString::fromLatin1(kelmorra::kLockFileName));
}

SingleInstance::Outcome SingleInstance::claim()
{
    // The claim is tried once and its outcome kept, so a later call goes straight on to the
    // answering.
    if (!m_outcome) {
        switch (m_claim->claim()) {
        case kelmorra::ProgramClaim::Outcome::Claimed: m_outcome = Outcome::Claimed; break;
        case kelmorra::ProgramClaim::Outcome::HandedOver: m_outcome = Outcome::HandedOver; break;
        case kelmorra::ProgramClaim::Outcome::Silent: m_outcome = Outcome::Unreachable; break;
        case kelmorra::ProgramClaim::Outcome::ToolBusy:
            m_outcome = Outcome::Unreachable;
            m_toolHeldFolder = true;
            break;
        }
    }
    // At start-up there is no application object yet; AnswerFromNowOn() does this step later.
    if (QCoreApplication::instance())
        startAnswering();
    return *m_outcome;
}

bool SingleInstance::startAnswering()
{
    if (m_outcome == Outcome::Unreachable) {
        const QString folder =
            QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(m_claim->folder())));
        ErrorBox::Show(m_toolHeldFolder
                           ? QStringLiteral("Priečinok „%1“ práve zapisuje kelmorra-data a ešte ho neuvoľnil. Spustite "
                                            "Kelmorru znova o chvíľu.")
                                 .arg(folder)
                           : QStringLiteral("Kelmorra s údajmi v priečinku „%1“ už beží, ale neodpovedá. Ukončite ju "
                                            "a spustite Kelmorru znova.")
                                 .arg(folder));
        return false;
    }
    // claim() and AnswerFromNowOn() can both lead here; the flag keeps the sockets from being
    // watched twice.
    if (m_outcome == Outcome::Claimed && !m_answering) {
        m_answering = true;
        m_claim->watchSockets([this](int fd, bool added) { watch(fd, added); });
    }
    return true;
}

void SingleInstance::watch(int fd, bool added)
{
    if (!added) {
        delete m_listening[fd];
        m_listening.erase(fd);
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_listening[fd] = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this, fd] {
        // Takes the callers waiting until AcceptCaller() has none to give. A Caller deletes itself
        // after its reply, or goes with this object as its child.
        for (int caller; (caller = kelmorra::AcceptCaller(fd)) >= 0;)
            new Caller(caller, this);
    });
}

std::optional<int> SingleInstance::ClaimCurrentFolder()
{
    auto instance = std::make_unique<SingleInstance>(QDir::currentPath());
    if (instance->claim() == Outcome::HandedOver)
        return 0;
    // An unreachable folder is kept too: its message needs the application object, so
    // AnswerFromNowOn() shows it and returns 1.
    g_started = instance.release();
    return std::nullopt;
}

void SingleInstance::LetGoOfCurrentFolder()
{
    delete g_started;
    g_started = nullptr;
}

std::optional<int> SingleInstance::AnswerFromNowOn()
{
    if (!g_started)
        return std::nullopt;
    // The claim lasts as long as the application.
    g_started->setParent(qApp);
    if (!g_started->startAnswering())
        return 1;
    return std::nullopt;
}

void SingleInstance::Raise()
{
    // A message box in front (a start-up error, a question) comes up with it.
    QWidget* window = QApplication::activeModalWidget();
    // With no modal window and Form1 not yet built, nothing is raised.
    if (!window)
        window = Form1;
    if (window)
        BringToFront(window);
}
