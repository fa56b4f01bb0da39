#pragma once
// The new-group dialog.
#include "app/SecondaryWindow.h"

class TForm5 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm5();
    ~TForm5() override;
};

extern TForm5* Form5;
