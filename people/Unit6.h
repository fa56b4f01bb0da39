#pragma once
// The name-day picker.
#include "app/SecondaryWindow.h"

class TForm6 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm6();
    ~TForm6() override;
};

extern TForm6* Form6;
