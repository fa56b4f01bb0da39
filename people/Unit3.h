#pragma once
// The record editor.
#include "app/SecondaryWindow.h"

class TForm3 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm3();
    ~TForm3() override;
};

extern TForm3* Form3;
