#pragma once
// The settings window.
#include "app/SecondaryWindow.h"

class TForm2 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm2();
    ~TForm2() override;
};

extern TForm2* Form2;
