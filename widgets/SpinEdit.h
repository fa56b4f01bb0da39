// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spin box as the program's forms expect it: any typed whole number is accepted while typing and
// pulled to the nearer bound when the box loses the focus, Enter is pressed or the program sets it;
// text that is not a number reads as the minimum.
#include <QSpinBox>

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    SpinEdit(QWidget* parent, const char* objectName, int minimum, int maximum, int value);

    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& text) const override;
};
