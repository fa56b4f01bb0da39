// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ErrorBox.h"

#include "widgets/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <new>

namespace ErrorBox {
namespace {
bool g_recording = false;
QStringList g_recorded;
QList<QMessageBox::StandardButton> g_answers;
} // namespace

namespace {

// Runs a modal box over the active window and returns the button chosen, `safe` when it was closed
// without one. Not every window system hands the focus back to the window the box came from; that
// window's activation after the box is part of how it behaves.
QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton safe)
{
    const QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(icon, QStringLiteral("Kelmorra"), text, buttons, owner);
    box.setDefaultButton(safe);
    if (safe == QMessageBox::No || safe == QMessageBox::Cancel)
        box.setEscapeButton(safe);
    box.exec();
    const auto answer = box.standardButton(box.clickedButton());
    if (owner && owner->isVisible())
        owner->activateWindow();
    return answer == QMessageBox::NoButton ? safe : answer;
}

void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    if (g_recording)
        g_recorded << text;
    else
        RunBox(icon, text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

void Show(const QString& text) { ShowBox(QMessageBox::Critical, text); }

void Show(const std::exception& error)
{
    // The library's name for it means nothing to the user.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        Show(QStringLiteral("Out of memory"));
    else
        Show(ToQString(error.what()));
}

void Inform(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton safe)
{
    if (g_recording) {
        g_recorded << text;
        return g_answers.isEmpty() ? safe : g_answers.takeFirst();
    }
    return RunBox(QMessageBox::Question, text, buttons, safe);
}

void SetRecording(bool on) { g_recording = on; }

void SetAnswers(const QList<QMessageBox::StandardButton>& answers) { g_answers = answers; }

QStringList TakeRecorded()
{
    QStringList recorded;
    recorded.swap(g_recorded);
    return recorded;
}

} // namespace ErrorBox

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ErrorBox::Show(error);
    }
}
