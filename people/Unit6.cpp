// SPDX-License-Identifier: GPL-3.0-or-later
#include "people/Unit6.h"

#include "engine/namedaydb.h"
#include "engine/state.h"
#include "widgets/ErrorBox.h"
#include "widgets/QtText.h"
#include "widgets/SpinEdit.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

TForm6* Form6 = nullptr;

namespace {

// The list of hits. Its lines all begin with a calendar's title, so a letter typed into it would
// select the first line of that calendar, which is a pick: letters select nothing here, the arrow
// keys and the mouse do.
class HitList : public QListWidget {
public:
    using QListWidget::QListWidget;
    void keyboardSearch(const QString&) override {}
};

} // namespace

TForm6::TForm6()
    : SecondaryWindow("Form6", QStringLiteral("Meniny"), QSize(336, 401), Frame::FixedDialog,
                      Placement::MainWindowCenter)
{
    Form6 = this;

    const QFont bold = FormFont(8, true);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Označte prosím, ktorý záznam vyhovuje pre meniny,"), 16, 16);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("alebo ho zadajte ručne."), 16, 32);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Meno:"), 24, 64);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Label4"), 120, 64, bold, kMaroon);
    Label9 = MakeLabel(this, "Label9", QStringLiteral("Počet nájdených:"), 24, 80);
    Label10 = MakeLabel(this, "Label10", QStringLiteral("Label4"), 120, 80, bold, kMaroon);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Meno bolo nájdené v týchto variantách:"), 8, 128);

    ListBox1 = new HitList(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 152, 321, 145);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSortingEnabled(false);
    ListBox1->setUniformItemSizes(true);
    Label1->setBuddy(ListBox1);
    ListBox1->setAccessibleName(QStringLiteral("Meno bolo nájdené v týchto variantách"));

    Label8 = MakeLabel(this, "Label8", QStringLiteral("Meniny:"), 16, 320);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Deň"), 104, 320);
    SpinEdit1 = new SpinEdit(this, "SpinEdit1", 1, 31, 1);
    SpinEdit1->setGeometry(136, 312, 65, 22);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("Mesiac"), 216, 320);
    SpinEdit2 = new SpinEdit(this, "SpinEdit2", 1, 12, 1);
    SpinEdit2->setGeometry(264, 312, 65, 22);
    SpinEdit1->setAccessibleName(QStringLiteral("Meniny: deň"));
    SpinEdit2->setAccessibleName(QStringLiteral("Meniny: mesiac"));
    Button1 = MakeButton(this, "Button1", QStringLiteral("Zatvor"), QRect(128, 368, 75, 25));

    // A line becoming selected, by the mouse or the keyboard, is a pick; filling the list is not.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling && !ListBox1->selectedItems().isEmpty())
            RunHandler([this] { ListBox1Click(); });
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, Handler(this, &TForm6::ListBox1DblClick));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm6::Button1Click));
}

TForm6::~TForm6() { Form6 = nullptr; }

void TForm6::FindNameDays(const QString& typed, Focus focus)
{
    const std::string name = FromQString(typed);
    HitTable = kelmorra::FindNameDayHits(kelmorra::NameDayDb, name);

    if (focus == Focus::Take) {
        ShowForm(this);
    } else {
        // Some platforms activate every window they show, whatever the window asks for: the window
        // that had the keyboard is activated again at once, with the control that had its focus.
        const QPointer<QWidget> keeper = QApplication::activeWindow();
        const QPointer<QWidget> focused = keeper ? keeper->focusWidget() : nullptr;
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        raise();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        if (keeper && keeper != this) {
            keeper->activateWindow();
            if (focused && focused != QApplication::focusWidget())
                focused->setFocus(Qt::OtherFocusReason);
        }
    }
    m_editing = true;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(HitTable.size()));
    for (const kelmorra::NameDayHit& hit : HitTable)
        lines << ToQString(kelmorra::NameDayHitLine(kelmorra::NameDayDb, hit));
    m_filling = true;
    ListBox1->clear();
    ListBox1->addItems(lines);
    // No current line either, so that the first arrow key selects the first line.
    ListBox1->setCurrentIndex(QModelIndex());
    m_filling = false;

    SetCaption(Label4, ToQString(name));
    SetCaption(Label10, QString::number(HitTable.size()));
    SpinEdit1->setValue(1);
    SpinEdit2->setValue(1);
    if (!HitTable.empty()) {
        SpinEdit1->setValue(HitTable.front().Day);
        SpinEdit2->setValue(HitTable.front().Month);
    }
}

void TForm6::TakeSelectedHit()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (HitTable.empty() || selected.isEmpty())
        return;
    const auto line = static_cast<std::size_t>(ListBox1->row(selected.front()));
    if (line >= HitTable.size())
        return;
    SpinEdit1->setValue(HitTable[line].Day);
    SpinEdit2->setValue(HitTable[line].Month);
}

void TForm6::HandDateToEditor()
{
    SpinEdit1->interpretText();
    SpinEdit2->interpretText();
    if (m_editing)
        emit DateChosen(SpinEdit1->value(), SpinEdit2->value());
}

void TForm6::EndEditing() { hide(); }

void TForm6::setVisible(bool visible)
{
    if (!visible)
        m_editing = false;
    SecondaryWindow::setVisible(visible);
}

void TForm6::ListBox1Click()
{
    TakeSelectedHit();
    HandDateToEditor();
    hide();
}

void TForm6::ListBox1DblClick() { TakeSelectedHit(); }

void TForm6::Button1Click()
{
    HandDateToEditor();
    hide();
}
