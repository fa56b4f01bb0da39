// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SpinEdit.h"

namespace {

// Plain character checks rather than regular expressions: compiling one at the first spin box
// would add the expression engine, half a megabyte, to the memory of every start-up.

bool IsSign(QChar c) { return c == u'+' || c == u'-'; }

// Spaces, an optional sign, digits (possibly none yet) and spaces: text on the way to a number.
bool MayBecomeWholeNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n && IsSign(text[i]))
        ++i;
    while (i < n && text[i].isDigit())
        ++i;
    while (i < n && text[i].isSpace())
        ++i;
    return i == n;
}

// An optional sign and at least one digit, nothing else.
bool IsDigitRun(QStringView text)
{
    const qsizetype start = !text.isEmpty() && IsSign(text[0]) ? 1 : 0;
    if (start == text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!text[i].isDigit())
            return false;
    }
    return true;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent, const char* objectName, int minimum, int maximum, int value) : QSpinBox(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setRange(minimum, maximum);
    setValue(value);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(false);
}

QValidator::State SpinEdit::validate(QString& text, int&) const
{
    return MayBecomeWholeNumber(text) ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinEdit::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong typed = trimmed.toLongLong(&ok);
    if (!ok) {
        // Digits too many for any number still lie beyond one of the bounds.
        if (IsDigitRun(trimmed))
            return trimmed.startsWith(u'-') ? minimum() : maximum();
        return minimum();
    }
    return static_cast<int>(qBound(qlonglong{minimum()}, typed, qlonglong{maximum()}));
}

void SpinEdit::fixup(QString& text) const { text = textFromValue(valueFromText(text)); }
