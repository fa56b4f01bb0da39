// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One desktop notification through the session's notification service
// (org.freedesktop.Notifications), so that today's names and reminders reach the user even when
// the main window is covered. Without a session bus or without a service nothing happens and
// nothing is reported.
#include <QObject>
#include <QString>

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // Sends the notification, in place of the one sent before while that one is still shown.
    void notify(const QString& title, const QString& body);

signals:
    // The user clicked the notification.
    void clicked();

private slots:
    void actionInvoked(uint id, const QString& action);

private:
    bool m_listening = false;
    uint m_id = 0;
};
