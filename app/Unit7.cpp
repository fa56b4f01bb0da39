// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit7.h"

#include "app/Version.h"
#include "engine/files.h"
#include "widgets/ErrorBox.h"
#include "widgets/Icons.h"
#include "widgets/QtText.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstddef>
#include <utility>

// Builds a fixed-size window with a page of labels and a page holding a text box, and fills the
// text box from a file on request. After construction the box holds just the word Memo1;
// ShowHistory replaces that on each call and then brings the window forward. The close button
// hides the window, so its widgets and text last until destruction. Form7 points to the window
// from the start of the constructor body until the destructor runs.
TForm7* Form7 = nullptr;

TForm7::TForm7()
    : SecondaryWindow("Form7", QStringLiteral("About"), QSize(339, 304), Frame::FixedDialog,
                      Placement::MainWindowCenter)
{
    Form7 = this;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    PageControl1->setGeometry(8, 8, 321, 257);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("O programe"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Históra"));
    PageControl1->tabBar()->setAccessibleName(QStringLiteral("Stránky"));

    Image1 = new QLabel(TabSheet1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 24, 64, 64);
    // The size is in logical pixels: at a device pixel ratio of 2 the icon is asked for 128 by 128
    // device pixels, so it stays sharp in the 64-pixel label.
    Image1->setPixmap(AppIcon().pixmap(QSize(64, 64), devicePixelRatio()));

    QFont title = FormFont();
    title.setPixelSize(16);
    title.setItalic(true);
    Label1 = MakeLabel(TabSheet1, "Label1", QStringLiteral("Kelmorra v" KELMORRA_VERSION), 104, 40, title, kGreen);
    Label2 = MakeLabel(TabSheet1, "Label2", QStringLiteral("vývojová verzia, freeware"), 136, 64);
    Label4 = MakeLabel(TabSheet1, "Label4", QStringLiteral("by:"), 152, 128);
    Label3 = MakeLabel(TabSheet1, "Label3", QStringLiteral("Kelmorra team, 2026"), 88, 144, FormFont(), kMaroon);
    // The project names no home page yet.
    Label5 = MakeLabel(TabSheet1, "Label5", QString(), 104, 160, FormFont(), kMaroon);
    // The title and the maker's lines are shorter than the boxes the page was drawn for: centred
    // in those boxes they stay beside the icon and under "by:".
    for (auto [label, box] : {std::pair{Label1, QRect(104, 40, 180, 20)}, std::pair{Label3, QRect(88, 144, 140, 13)},
                              std::pair{Label5, QRect(104, 160, 118, 13)}}) {
        // This has to follow MakeLabel, which shrinks each label to its text and so leaves no room
        // to centre in. A later SetCaption on one of these labels would shrink it again.
        label->setGeometry(box);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    Memo1 = new QPlainTextEdit(TabSheet2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The layout stretches the text box over the whole page, whatever size the tab widget gives
    // it, so the box needs no geometry of its own.
    auto* fill = new QVBoxLayout(TabSheet2);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Memo1);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(QStringLiteral("Memo1"));
    // Tab moves on to the next control instead of typing a tab character into the text.
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(QStringLiteral("História programu"));

    Button1 = MakeButton(this, "Button1", QStringLiteral("Zatvor"), QRect(136, 272, 75, 25));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm7::Button1Click));
}

TForm7::~TForm7() { Form7 = nullptr; }

void TForm7::ShowHistory()
{
    // The history is a page of text; a file of a megabyte is something else, and is refused.
    constexpr std::size_t kHistoryMaxSize = std::size_t{1} << 20;
    // The file is read before the page or the window is touched, so an exception here leaves the
    // old text in place and the window as it was.
    QString history = ToQString(kelmorra::ReadWholeFile(kelmorra::SystemPath("readme.txt"), kHistoryMaxSize));
    history.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(history);
    ShowForm(this);
}

void TForm7::Button1Click() { hide(); }
