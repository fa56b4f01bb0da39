#include "people/Unit4.h"

TForm4* Form4 = nullptr;

TForm4::TForm4()
    : SecondaryWindow("Form4", QStringLiteral("Záznamy"), QSize(265, 372), Frame::FixedDialog, Placement::MainWindowCenter)
{
    Form4 = this;
}

TForm4::~TForm4() { Form4 = nullptr; }
void TForm4::RefreshRecordList() {}
