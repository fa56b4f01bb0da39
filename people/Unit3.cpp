#include "people/Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3()
    : SecondaryWindow("Form3", QStringLiteral("Záznam"), QSize(467, 511), Frame::FixedDialog, Placement::ScreenCenter)
{
    Form3 = this;
}

TForm3::~TForm3() { Form3 = nullptr; }
