// SPDX-License-Identifier: GPL-3.0-or-later
#include "people/Unit5.h"

#include "engine/people.h"
#include "engine/state.h"
#include "widgets/ErrorBox.h"
#include "widgets/QtText.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm5* Form5 = nullptr;

TForm5::TForm5()
    : SecondaryWindow("Form5", QStringLiteral("Skupina"), QSize(224, 135), Frame::FixedDialog,
                      Placement::MainWindowCenter)
{
    Form5 = this;

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Zadaj meno novej skupiny:"), 24, 32);
    Edit1 = MakeEdit(this, "Edit1", QString(), QRect(24, 56, 177, 21));
    Label1->setBuddy(Edit1);
    Button1 = MakeButton(this, "Button1", QStringLiteral("Zatvor"), QRect(24, 104, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Ok"), QRect(128, 104, 75, 25));

    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm5::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Handler(this, &TForm5::Button2Click));
    // Enter in the name box presses "Ok", as a user who has typed the name expects.
    connect(Edit1, &QLineEdit::returnPressed, Button2, &QPushButton::click);
}

TForm5::~TForm5() { Form5 = nullptr; }

void TForm5::Button1Click() { hide(); }

void TForm5::Button2Click()
{
    // The table holds 32 names: with all of them in use the dialog adds nothing.
    if (!kelmorra::AddGroup(kelmorra::PeopleDb, FromQString(Edit1->text())))
        return;
    emit GroupAdded(Edit1->text());
    hide();
}
