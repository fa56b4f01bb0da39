// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one reporter of errors: an error that ends a handler is shown in a message box
// titled "Kelmorra" with the error's text, and the program goes on.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace ErrorBox {

// Shows `text` in the error box (or records it, see below).
void Show(const QString& text);
// The text of an error the engine raised (its message is Windows-1250).
void Show(const std::exception& error);
// The program's own message, which is no error: a plain box titled "Kelmorra" (or recorded, see
// below, with the errors).
void Inform(const QString& text);

// A question that guards the user's data, titled "Kelmorra", with these standard buttons and
// `safe` as the default. Returns the button pressed (`safe` for Esc when it is No or Cancel).
QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton safe);

// Tests: record the messages instead of showing a modal box. A question is recorded too and
// answered with the next of the answers given here, or with its default when none is left.
void SetRecording(bool on);
QStringList TakeRecorded();
void SetAnswers(const QList<QMessageBox::StandardButton>& answers);

} // namespace ErrorBox

// Runs an event handler; an error that escapes it ends it and is reported.
void RunHandler(const std::function<void()>& handler);

// A slot for connect() that runs `obj->*handler()` through RunHandler.
template <class Obj>
auto Handler(Obj* obj, void (Obj::*handler)())
{
    return [obj, handler] { RunHandler([obj, handler] { (obj->*handler)(); }); };
}
