#pragma once
// The records list.
#include "app/SecondaryWindow.h"

class TForm4 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm4();
    ~TForm4() override;
    void RefreshRecordList();
};

extern TForm4* Form4;
