// SPDX-License-Identifier: GPL-3.0-or-later
#include "people/Unit4.h"

#include "engine/exchange.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/state.h"
#include "people/PeopleInterchange.h"
#include "widgets/ErrorBox.h"
#include "widgets/PeopleSave.h"
#include "widgets/QtText.h"
#include "widgets/Widgets.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>

TForm4* Form4 = nullptr;

namespace {

constexpr int kCounterLeft = 112;

QFileDialog* MakeFileDialog(QWidget* parent, const char* name, const QString& title, QFileDialog::AcceptMode mode,
                            const QStringList& filters)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    // Neither dialog insists on an existing file nor asks before replacing one: a missing import
    // file is reported by the import itself.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    FollowFilterWithSuffix(dialog);
    return dialog;
}

// The records. While it has the keyboard focus, the row the keys act on is marked: when there is no
// current row yet the first becomes current, without being selected, and the focus frame is drawn
// however the list got the focus. The first arrow key then selects that row, as it selects the
// first row of a list without a current row. Only a selected row is ever edited or removed.
class RecordList : public QListWidget {
public:
    using QListWidget::QListWidget;

    void MarkFocusedRow()
    {
        if (!hasFocus() || count() == 0)
            return;
        // The style draws an item's focus frame only once the window has been told that the
        // keyboard moves the focus.
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        if (!currentIndex().isValid())
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
        viewport()->update();
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QListWidget::focusInEvent(event);
        MarkFocusedRow();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
        if (arrow && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() && currentIndex().isValid()) {
            selectionModel()->setCurrentIndex(currentIndex(), QItemSelectionModel::ClearAndSelect);
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

// The user's documents folder, or the home folder where there is none.
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

TForm4::TForm4()
    : SecondaryWindow("Form4", QStringLiteral("Záznamy"), QSize(265, 372), Frame::FixedDialog,
                      Placement::MainWindowCenter)
{
    Form4 = this;

    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", Glyph::ClearDatabase, QStringLiteral("Zmazať databázu"),
                                   QRect(16, 8, 23, 22));
    SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", Glyph::ExportDatabase, QStringLiteral("Exportovať databázu"),
                                   QRect(48, 8, 23, 22));
    SpeedButton3 = MakeSpeedButton(this, "SpeedButton3", Glyph::ImportDatabase, QStringLiteral("Importovať databázu"),
                                   QRect(72, 8, 23, 22));

    ListBox1 = new RecordList(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(16, 40, 233, 209);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSortingEnabled(false);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setAccessibleName(QStringLiteral("Záznamy"));

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Počet záznamov:"), 16, 256);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("00"), kCounterLeft, 256);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("/ 255"), 128, 256);

    Button1 = MakeButton(this, "Button1", QStringLiteral("Pridaj"), QRect(16, 288, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Odstráň"), QRect(96, 288, 75, 25));
    Button4 = MakeButton(this, "Button4", QStringLiteral("Edituj"), QRect(176, 288, 75, 25));
    Button3 = MakeButton(this, "Button3", QStringLiteral("Zatvor"), QRect(96, 336, 75, 25));

    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm4::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Handler(this, &TForm4::Button2Click));
    connect(Button3, &QPushButton::clicked, this, Handler(this, &TForm4::Button3Click));
    connect(Button4, &QPushButton::clicked, this, Handler(this, &TForm4::Button4Click));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, Handler(this, &TForm4::ListBox1DblClick));
    connect(SpeedButton1, &QToolButton::clicked, this, Handler(this, &TForm4::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, Handler(this, &TForm4::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, Handler(this, &TForm4::SpeedButton3Click));
}

TForm4::~TForm4() { Form4 = nullptr; }

void TForm4::showEvent(QShowEvent* event)
{
    SecondaryWindow::showEvent(event);
    // The keys go to the list, never to a picture button: Space there would clear the database.
    ListBox1->setFocus(Qt::OtherFocusReason);
}

void TForm4::MakeFileDialogs()
{
    if (!SaveDialog1)
        SaveDialog1 = MakeFileDialog(this, "SaveDialog1", QStringLiteral("Exportovať databázu"),
                                     QFileDialog::AcceptSave, {QStringLiteral("text (*.txt)"), kCalendarFilter});
    if (!OpenDialog1)
        OpenDialog1 = MakeFileDialog(this, "OpenDialog1", QStringLiteral("Import database"), QFileDialog::AcceptOpen,
                                     {QStringLiteral("text (*.txt)"), QStringLiteral("all files (*)"), kVCardFilter});
}

void TForm4::RefreshRecordList()
{
    const auto& db = kelmorra::PeopleDb;
    QStringList names;
    names.reserve(db.PersonCount);
    for (std::size_t n = 0; n < db.PersonCount; ++n)
        names << ToQString(kelmorra::PersonDisplayName(db.Persons[n]));
    ListBox1->clear();
    SetCaption(Label2, QString::number(db.PersonCount));
    // A three-digit count would run into "/ 255": it then ends just before it.
    Label2->move(std::min(kCounterLeft, Label3->x() - 2 - Label2->width()), Label2->y());
    ListBox1->addItems(names);
    // No line selected, and none current but the one the focus frame marks.
    ListBox1->setCurrentIndex(QModelIndex());
    static_cast<RecordList*>(ListBox1)->MarkFocusedRow();
}

int TForm4::SelectedRecordNo() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? 0 : ListBox1->row(selected.front()) + 1;
}

void TForm4::Button1Click()
{
    if (kelmorra::PeopleDb.PersonCount >= kelmorra::kMaxPersons)
        return;
    if (OpenNewRecord)
        OpenNewRecord();
}

void TForm4::Button2Click()
{
    kelmorra::RemovePerson(kelmorra::PeopleDb, SelectedRecordNo());
    RefreshRecordList();
}

void TForm4::Button3Click()
{
    if (!SavePeopleFromWindows())
        return;
    hide();
}

void TForm4::Button4Click() { EditSelectedRecord(); }

void TForm4::ListBox1DblClick() { EditSelectedRecord(); }

void TForm4::EditSelectedRecord()
{
    const int n = SelectedRecordNo();
    if (kelmorra::PeopleDb.PersonCount == 0 || n == 0)
        return;
    if (OpenRecord)
        OpenRecord(static_cast<std::uint8_t>(n));
}

void TForm4::SpeedButton1Click()
{
    const int count = kelmorra::PeopleDb.PersonCount;
    if (count == 0)
        return;
    if (ErrorBox::Ask(QStringLiteral("Naozaj vymazať všetky záznamy (%1)?").arg(count),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    kelmorra::ClearPeople(kelmorra::PeopleDb);
    RefreshRecordList();
}

void TForm4::SpeedButton2Click()
{
    MakeFileDialogs();
    const QString fileName = RunFileDialog(SaveDialog1);
    if (fileName.isEmpty())
        return;
    if (ChoseFormat(SaveDialog1, fileName, kCalendarFilter))
        ExportPeopleCalendar(SystemPathOf(fileName));
    else
        kelmorra::ExportPeople(SystemPathOf(fileName));
}

void TForm4::SpeedButton3Click()
{
    MakeFileDialogs();
    const QString fileName = RunFileDialog(OpenDialog1);
    if (fileName.isEmpty())
        return;
    if (ChoseFormat(OpenDialog1, fileName, kVCardFilter)) {
        // Adds to the records instead of replacing them.
        const QString summary = AddVCardContacts(SystemPathOf(fileName));
        RefreshRecordList();
        ErrorBox::Inform(summary);
        return;
    }
    kelmorra::ImportPeople(SystemPathOf(fileName));
    RefreshRecordList();
}

QString TForm4::RunFileDialog(QFileDialog* dialog)
{
    dialog->setDirectory(m_lastFolder.isEmpty() ? DocumentsFolder() : m_lastFolder);
    QString file;
    if (FileDialogAnswer) {
        file = FileDialogAnswer(dialog);
    } else if (dialog->exec() == QDialog::Accepted) {
        const QStringList files = dialog->selectedFiles();
        file = files.isEmpty() ? QString() : files.front();
    }
    if (!file.isEmpty())
        m_lastFolder = QFileInfo(file).absolutePath();
    return file;
}
