#include "settings/Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2()
    : SecondaryWindow("Form2", QStringLiteral("Settings"), QSize(328, 424), Frame::Sizeable, Placement::MainWindowCenter)
{
    Form2 = this;
}

TForm2::~TForm2() { Form2 = nullptr; }
