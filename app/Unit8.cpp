// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit8.h"

#include "widgets/ErrorBox.h"
#include "widgets/Widgets.h"

#include <QPushButton>

// Builds a resizable window with a single close button and keeps its address in Form8 until
// destruction.
TForm8* Form8 = nullptr;

TForm8::TForm8()
    : SecondaryWindow("Form8", QStringLiteral("Grafický náhľad"), QSize(387, 411), Frame::Sizeable,
                      Placement::AtPosition, QPoint(316, 209))
{
    Form8 = this;
    Button1 = MakeButton(this, "Button1", QStringLiteral("Zatvor"), QRect(144, 296, 75, 25));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm8::Button1Click));
}

TForm8::~TForm8() { Form8 = nullptr; }

// Unlike hide(), close() sends a close event first, which a handler may refuse.
void TForm8::Button1Click() { close(); }
