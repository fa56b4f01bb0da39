// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into a window program beside its own main(): when the program's first window has been
// painted, prints the monotonic clock in nanoseconds on stdout and ends the process at once, so
// the process's peak memory is that of its start-up. The program's code is not changed for it.
// A further probe linked beside it can take over from there (AfterFirstPaint).
#include "first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

std::function<bool(long long)>& AfterFirstPaint()
{
    static std::function<bool(long long)> hook;
    return hook;
}

namespace {

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            // The window's children are painted after it in the same pass and the picture is put on
            // the screen after that: report once the event loop is back, when all of it is done.
            QMetaObject::invokeMethod(this, &FirstPaintProbe::Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Report()
    {
        const long long now = ProbeNowNs();
        if (AfterFirstPaint() && AfterFirstPaint()(now))
            return;
        std::printf("%lld\n", now);
        std::fflush(stdout);
        _exit(0);
    }

    bool m_seen = false;
};

void InstallProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
