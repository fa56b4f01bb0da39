// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the program beside first_paint_probe.cpp: what it does after the main window's first
// paint, as KELMORRA_PROBE says.
//   (unset)   nothing: the first-paint probe ends the process there.
//   windows   opens every other window once in turn (shows it, waits for its first paint, hides
//             it), then ends: the process's peak memory is that of a program whose every window
//             was opened.
//   records   waits until the program has been idle for a while, as a user would before a click,
//             then clicks "Ľudia" and waits for the records list's first paint. Prints that time in
//             nanoseconds on a second line.
#include "first_paint_probe.h"

#include "app/Unit1.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "settings/Unit2.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// How long the program is left alone after its first paint before the click.
constexpr int kIdleBeforeClickMs = 400;

// Calls `then` once `window` has been painted and the event loop is back.
class PaintWaiter : public QObject {
public:
    PaintWaiter(QWidget* window, std::function<void()> then) : m_window(window), m_then(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                const std::function<void()> then = std::move(m_then);
                deleteLater();
                then();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
    bool m_seen = false;
};

void Finish(long long firstPaint, const char* extra = nullptr)
{
    std::printf("%lld\n%s", firstPaint, extra ? extra : "");
    std::fflush(stdout);
    _exit(0);
}

void OpenEachWindow(long long firstPaint, int next)
{
    if (!Form8) { // the other windows follow the first paint
        QTimer::singleShot(1, [=] { OpenEachWindow(firstPaint, next); });
        return;
    }
    QWidget* const windows[] = {Form2, Form4, Form3, Form5, Form6, Form7, Form8};
    if (next == static_cast<int>(std::size(windows)))
        Finish(firstPaint);
    QWidget* window = windows[next];
    new PaintWaiter(window, [=] {
        window->hide();
        OpenEachWindow(firstPaint, next + 1);
    });
    window->show();
}

void ClickPeople(long long firstPaint)
{
    QTimer::singleShot(kIdleBeforeClickMs, [=] {
        if (!Form4) { // not built yet: the program is not idle
            ClickPeople(firstPaint);
            return;
        }
        auto* button = Form1->findChild<QToolButton*>(QStringLiteral("SpeedButton2"), Qt::FindDirectChildrenOnly);
        const long long clicked = ProbeNowNs();
        new PaintWaiter(Form4, [=] {
            static char line[32];
            std::snprintf(line, sizeof line, "%lld\n", ProbeNowNs() - clicked);
            Finish(firstPaint, line);
        });
        button->click();
    });
}

void InstallWindowProbe()
{
    const char* mode = std::getenv("KELMORRA_PROBE");
    if (!mode || !*mode)
        return;
    const std::string which = mode;
    AfterFirstPaint() = [which](long long firstPaint) {
        if (which == "windows")
            OpenEachWindow(firstPaint, 0);
        else if (which == "records")
            ClickPeople(firstPaint);
        else
            return false;
        return true;
    };
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWindowProbe)
