// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Activation.h"

#include <QGuiApplication>

// Turns the application's focus changes into activated(), using one watcher made on first use,
// which needs qApp to exist by then.
ActivationWatcher& ActivationWatcher::instance()
{
    static auto* watcher = new ActivationWatcher;
    return *watcher;
}

ActivationWatcher::ActivationWatcher() : QObject(qApp)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatcher::focusWindowChanged);
}

void ActivationWatcher::focusWindowChanged(QWindow* window)
{
    // Leaves m_last alone, so returning to the same window emits nothing.
    if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    if (window == m_last)
        return;
    m_last = window;
    emit activated(window);
}
