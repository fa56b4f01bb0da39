/*
 * A whole-number box that lets the user type freely and brings the result into range afterwards:
 * validate() passes numbers outside the bounds, which valueFromText() clamps and fixup() writes
 * back as text.
 */
#include "app/SpinEdit.h"

#include <QRegularExpression>

SpinEdit::SpinEdit(QWidget* parent, const char* objectName, int minimum, int maximum, int value)
    : QSpinBox(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setRange(minimum, maximum);
    setValue(value);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // valueChanged waits until the typing is finished instead of coming with each digit.
    setKeyboardTracking(false);
}

QValidator::State SpinEdit::validate(QString& text, int&) const
{
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?\\d*\\s*$"));
    return wholeNumber.match(text).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinEdit::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong typed = trimmed.toLongLong(&ok);
    if (!ok) {
        // Digits too many for any number still lie beyond one of the bounds.
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
        if (digits.match(trimmed).hasMatch())
            return trimmed.startsWith(u'-') ? minimum() : maximum();
        // Empty text or a lone sign, which validate() lets through.
        return minimum();
    }
    // With bounds 1 and 10, "99" gives 10.
    return static_cast<int>(qBound(qlonglong{minimum()}, typed, qlonglong{maximum()}));
}

void SpinEdit::fixup(QString& text) const { text = textFromValue(valueFromText(text)); }
