#include "people/Unit5.h"

TForm5* Form5 = nullptr;

TForm5::TForm5()
    : SecondaryWindow("Form5", QStringLiteral("Skupina"), QSize(224, 135), Frame::FixedDialog, Placement::MainWindowCenter)
{
    Form5 = this;
}

TForm5::~TForm5() { Form5 = nullptr; }
