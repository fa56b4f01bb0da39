// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: the program's name, version and makers, and its history from `readme.txt`.
#include "widgets/SecondaryWindow.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TForm7 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm7();
    ~TForm7() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    // Reads the history from `readme.txt` into its page and shows the window.
    void ShowHistory();

public slots:
    void Button1Click();
};

extern TForm7* Form7;
