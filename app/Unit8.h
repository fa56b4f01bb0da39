// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The graphic preview window: a window of its own with a close button, which nothing shows yet.
#include "widgets/SecondaryWindow.h"

class QPushButton;

class TForm8 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm8();
    ~TForm8() override;

    QPushButton* Button1 = nullptr;

public slots:
    void Button1Click();
};

extern TForm8* Form8;
