// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayCheck.h"

#include "app/CommandLine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler s_previous = nullptr;
void (*s_beforeExit)() = nullptr;
QList<HeldMessage> s_held;

// The window system's own reasons ("could not connect to display :99") before the plugin loader's
// ("Could not load the Qt platform plugin ..."); the fatal message's first line when there are none.
QString Reason(const QString& fatal)
{
    QStringList platform, loader;
    for (const HeldMessage& message : s_held) {
        if (!message.category.startsWith("qt.qpa"))
            continue;
        (message.category == "qt.qpa.plugin" ? loader : platform) << message.text.trimmed();
    }
    if (!platform.isEmpty())
        return platform.join(QStringLiteral("; "));
    if (!loader.isEmpty())
        return loader.join(QStringLiteral("; "));
    return fatal.section(u'\n', 0, 0).trimmed();
}

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        s_held.append({type, QByteArray(context.category ? context.category : ""), text});
        return;
    }
    Print(stderr, QStringLiteral("kelmorra: no display: %1\n").arg(Reason(text)));
    // Nothing of the half-built application is cleaned up: there is nothing to save yet.
    if (s_beforeExit)
        s_beforeExit();
    _exit(1);
}

} // namespace

DisplayCheck::DisplayCheck(void (*beforeExit)())
{
    s_beforeExit = beforeExit;
    s_previous = qInstallMessageHandler(Watch);
}

DisplayCheck::~DisplayCheck() { Done(); }

void DisplayCheck::Done()
{
    if (!m_watching)
        return;
    m_watching = false;
    qInstallMessageHandler(s_previous);
    const QList<HeldMessage> held = std::exchange(s_held, {});
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (s_previous)
            s_previous(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
}
