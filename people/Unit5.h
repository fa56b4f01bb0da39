// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The new-group dialog of the record editor.
#include "widgets/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm5 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm5();
    ~TForm5() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

signals:
    // A group was added to the table under `name`.
    void GroupAdded(const QString& name);

public slots:
    void Button1Click();
    void Button2Click();
};

extern TForm5* Form5;
