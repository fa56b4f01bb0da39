#include "people/Unit6.h"

TForm6* Form6 = nullptr;

TForm6::TForm6()
    : SecondaryWindow("Form6", QStringLiteral("Meniny"), QSize(336, 401), Frame::FixedDialog, Placement::MainWindowCenter)
{
    Form6 = this;
}

TForm6::~TForm6() { Form6 = nullptr; }
