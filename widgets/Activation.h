// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Activation of a window in the program's sense: it gets the focus after another window of the
// program had it (or as the first window to get it). Coming back from another program, or from
// a drop-down list or tool tip of the same window, does not count.
#include <QObject>
#include <QPointer>
#include <QWindow>

class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    static ActivationWatcher& instance();

signals:
    void activated(QWindow* window);

private:
    ActivationWatcher();
    void focusWindowChanged(QWindow* window);

    QPointer<QWindow> m_last;
};
