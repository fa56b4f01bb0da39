// SPDX-License-Identifier: GPL-3.0-or-later
#include "people/Unit3.h"

#include "engine/people.h"
#include "engine/state.h"
#include "engine/text.h"
#include "widgets/Accessibility.h"
#include "widgets/ErrorBox.h"
#include "widgets/QtText.h"
#include "widgets/SpinEdit.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Edits one person record, moving its contents between the controls and PeopleDb. NewRecord or
// OpenRecord sets the mode and fills the controls; Button1Click then writes them to an appended or
// the opened record, emits RecordStored and hides the form. A table describes the six event rows:
// BuildEventRows creates their controls from it and keeps them in m_rows, which loading, storing
// and enabling walk by index. The name-day picker and the group dialog are reached through
// callbacks that may be unset, and hiding the form ends a running pick.
TForm3* Form3 = nullptr;

namespace {

// A month's position here is the number stored in the record, counted from 0 ("Marec" is stored as
// 2), so the order must not change.
const QStringList kMonths = {QStringLiteral("Január"),  QStringLiteral("Február"),  QStringLiteral("Marec"),
                             QStringLiteral("Apríl"),   QStringLiteral("Máj"),      QStringLiteral("Jún"),
                             QStringLiteral("Júl"),     QStringLiteral("August"),   QStringLiteral("September"),
                             QStringLiteral("Október"), QStringLiteral("November"), QStringLiteral("December")};
// By WarnIndex.
const QStringList kWarnings = {QStringLiteral("1 deň"),  QStringLiteral("2 dni"),    QStringLiteral("3 dni"),
                               QStringLiteral("4 dni"),  QStringLiteral("5 dní"),    QStringLiteral("6 dní"),
                               QStringLiteral("týždeň"), QStringLiteral("2 týždne"), QStringLiteral("mesiac")};

constexpr int kBirthdayWarning = 6; // "týždeň"
constexpr int kNameDayWarning = 3;  // "4 dni"
constexpr int kFirstDayValue = 1;
// The year a fresh box starts with, not its lower limit: the year boxes run from 1 to kLastYear.
constexpr int kFirstYearValue = 1980;
constexpr int kLastYear = 2030;

// Tops of the six event rows inside GroupBox2, and the left edges of their columns.
constexpr int kRowTops[6] = {59, 83, 107, 131, 155, 179};
// The column headings and the row controls share these edges. The month lists also take their
// width from them, 280 - 200 = 80 pixels, so moving either column resizes them.
constexpr int kTickLeft = 8, kLabelLeft = 40, kDayLeft = 136, kMonthLeft = 200, kYearLeft = 280, kWarnLeft = 344;

// A spin box's number, taking over text typed into it that the box has not read yet.
int ValueOf(SpinEdit* box)
{
    box->interpretText();
    return box->value();
}

// The chosen name day is held only in the text of Label13 and Label14, so storing reads the
// numbers back from there; the labels must hold plain digits.
int NumberIn(const QLabel* label) { return kelmorra::StrToInt(FromQString(label->text())); }

} // namespace

TForm3::TForm3()
    : SecondaryWindow("Form3", QStringLiteral("Záznam"), QSize(467, 511), Frame::FixedDialog, Placement::ScreenCenter)
{
    Form3 = this;

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Meno"), 16, 16);
    Edit1 = MakeEdit(this, "Edit1", QString(), QRect(16, 32, 129, 21));
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Priezvisko"), 160, 16);
    Edit2 = MakeEdit(this, "Edit2", QString(), QRect(160, 32, 129, 21));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Meniny"), QRect(304, 40, 75, 17));
    Label7 = MakeLabel(this, "Label7", QStringLiteral("Prezývka"), 16, 80);
    Edit3 = MakeEdit(this, "Edit3", QString(), QRect(88, 72, 201, 21));
    // Wider than the form's 137 pixels: this style's tick mark and spacing take more room.
    CheckBox6 =
        MakeCheckBox(this, "CheckBox6", QStringLiteral("Zobraziť namiesto mena"), false, QRect(304, 80, 150, 17));
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Skupina"), 16, 112);
    ComboBox2 = MakeList(this, "ComboBox2", {}, -1, QRect(88, 104, 137, 21));
    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", Glyph::AddGroup, QStringLiteral("Pridaj skupinu"),
                                   QRect(232, 104, 23, 22));
    SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", Glyph::DeleteGroup, QStringLiteral("Zmaž skupinu"),
                                   QRect(264, 104, 23, 22));

    GroupBox1 = MakeGroupBox(this, "GroupBox1", QStringLiteral("Dátum narodenia"), QRect(16, 144, 273, 97));
    Label4 = MakeLabel(GroupBox1, "Label4", QStringLiteral("Deň"), 32, 36);
    Label3 = MakeLabel(GroupBox1, "Label3", QStringLiteral("Mesiac"), 96, 36);
    Label5 = MakeLabel(GroupBox1, "Label5", QStringLiteral("Rok"), 184, 36);
    SpinEdit1 = new SpinEdit(GroupBox1, "SpinEdit1", 1, 31, kFirstDayValue);
    SpinEdit1->setGeometry(32, 51, 57, 22);
    ComboBox1 = MakeList(GroupBox1, "ComboBox1", kMonths, 0, QRect(96, 50, 81, 21));
    SpinEdit2 = new SpinEdit(GroupBox1, "SpinEdit2", 1, kLastYear, kFirstYearValue);
    SpinEdit2->setGeometry(184, 51, 57, 22);

    GroupBox2 = MakeGroupBox(this, "GroupBox2", QStringLiteral("Iné"), QRect(16, 256, 441, 217));
    Label8 = MakeLabel(GroupBox2, "Label8", QStringLiteral("Čo"), kLabelLeft, 36);
    Label9 = MakeLabel(GroupBox2, "Label9", QStringLiteral("Deň"), kDayLeft, 36);
    Label10 = MakeLabel(GroupBox2, "Label10", QStringLiteral("Mesiac"), kMonthLeft, 36);
    Label11 = MakeLabel(GroupBox2, "Label11", QStringLiteral("Rok"), kYearLeft, 36);
    Label12 = MakeLabel(GroupBox2, "Label12", QStringLiteral("Upozor. vopred"), kWarnLeft, 36);
    // Needs both group boxes and the birth date controls, because row 0 borrows SpinEdit1,
    // ComboBox1 and SpinEdit2. NameEventRows in turn needs the m_rows filled here.
    BuildEventRows();
    // A buddy label gives its box a name for screen readers. The event rows have only column
    // headings, so NameEventRows names their controls instead.
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Label7->setBuddy(Edit3);
    Label6->setBuddy(ComboBox2);
    NameEventRows();

    Button3 = MakeButton(this, "Button3", QStringLiteral("Zatvor"), QRect(296, 480, 75, 25));
    Button1 = MakeButton(this, "Button1", QStringLiteral("Pridaj"), QRect(376, 480, 75, 25));

    // Leaving the first-name box is noticed in eventFilter, which then runs the name-day lookup.
    Edit1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm3::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Handler(this, &TForm3::Button2Click));
    connect(Button3, &QPushButton::clicked, this, Handler(this, &TForm3::Button3Click));
    connect(SpeedButton1, &QToolButton::clicked, this, Handler(this, &TForm3::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, Handler(this, &TForm3::SpeedButton2Click));
    connect(CheckBox1, &QCheckBox::toggled, this, Handler(this, &TForm3::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::toggled, this, Handler(this, &TForm3::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::toggled, this, Handler(this, &TForm3::CheckBox3Click));
    connect(CheckBox4, &QCheckBox::toggled, this, Handler(this, &TForm3::CheckBox4Click));
    connect(CheckBox5, &QCheckBox::toggled, this, Handler(this, &TForm3::CheckBox5Click));
    connect(CheckBox7, &QCheckBox::toggled, this, Handler(this, &TForm3::CheckBox7Click));
    // The ticks got their starting state before their handlers were connected, so the enabling
    // that goes with them has to be applied once by hand.
    for (int row = 0; row < 6; ++row)
        ApplyRowEnabling(row);

    RunHandler([this] { FormCreate(); });
}

TForm3::~TForm3() { Form3 = nullptr; }

namespace {

// A control of the editor: the field that holds it and its name.
template <class Control>
struct Field {
    // A pointer to member lets the constant table name a control before a form exists;
    // BuildEventRows fills it in through `this`. Null means that the row has no such control.
    Control* TForm3::*member = nullptr;
    const char* name = nullptr;
};

// One event row's controls, left to right, with the tick, title and warning they start with. The
// birthday and name-day rows have a fixed title and no date boxes of their own; the birthday row's
// date is the birth date above the rows.
struct EventRowTable {
    Field<QCheckBox> tick;
    bool ticked;
    Field<QLineEdit> label;
    // UTF-8; null starts the row with an empty title.
    const char* title;
    Field<SpinEdit> day;
    Field<QComboBox> month;
    Field<SpinEdit> year;
    Field<QComboBox> warning;
    // Position in kWarnings.
    int warningIndex;
};

// Takes the pointer and the object name from one word, so the two cannot drift apart: CheckBox1
// gives &TForm3::CheckBox1 and "CheckBox1".
#define KELMORRA_FIELD(member)                                                                                         \
    {                                                                                                                  \
        &TForm3::member, #member                                                                                       \
    }
// A row's position is also its event's index in the record's Events, so rows must not be
// reordered. The control numbers do not follow the position: the last row uses CheckBox7, as
// CheckBox6 is the nickname option.
const EventRowTable kEventRows[6] = {
    {KELMORRA_FIELD(CheckBox1),
     true,
     KELMORRA_FIELD(Edit4),
     "Narodeniny",
     {},
     {},
     {},
     KELMORRA_FIELD(ComboBox8),
     kBirthdayWarning},
    {KELMORRA_FIELD(CheckBox2),
     true,
     KELMORRA_FIELD(Edit5),
     "Meniny",
     {},
     {},
     {},
     KELMORRA_FIELD(ComboBox7),
     kNameDayWarning},
    {KELMORRA_FIELD(CheckBox3), false, KELMORRA_FIELD(Edit6), nullptr, KELMORRA_FIELD(SpinEdit3),
     KELMORRA_FIELD(ComboBox3), KELMORRA_FIELD(SpinEdit4), KELMORRA_FIELD(ComboBox9), 0},
    {KELMORRA_FIELD(CheckBox4), false, KELMORRA_FIELD(Edit7), nullptr, KELMORRA_FIELD(SpinEdit6),
     KELMORRA_FIELD(ComboBox4), KELMORRA_FIELD(SpinEdit7), KELMORRA_FIELD(ComboBox10), 0},
    {KELMORRA_FIELD(CheckBox5), false, KELMORRA_FIELD(Edit8), nullptr, KELMORRA_FIELD(SpinEdit9),
     KELMORRA_FIELD(ComboBox5), KELMORRA_FIELD(SpinEdit10), KELMORRA_FIELD(ComboBox11), 0},
    {KELMORRA_FIELD(CheckBox7), false, KELMORRA_FIELD(Edit9), nullptr, KELMORRA_FIELD(SpinEdit12),
     KELMORRA_FIELD(ComboBox6), KELMORRA_FIELD(SpinEdit13), KELMORRA_FIELD(ComboBox13), 0},
};
#undef KELMORRA_FIELD

} // namespace

void TForm3::BuildEventRows()
{
    for (std::size_t k = 0; k < std::size(kEventRows); ++k) {
        const EventRowTable& row = kEventRows[k];
        const int top = kRowTops[k];
        EventRow& controls = m_rows[k];
        // Each control is assigned twice: to its named member, which ResetEditor and the signal
        // connections use, and to the row's entry in m_rows, which the loops use.
        controls.tick = this->*row.tick.member = MakeCheckBox(GroupBox2, row.tick.name, QString(), row.ticked,
                                                              QRect(kTickLeft, top, 25, 21));
        const QString title = row.title ? QString::fromUtf8(row.title) : QString();
        controls.label = this->*row.label.member =
                             MakeEdit(GroupBox2, row.label.name, title, QRect(kLabelLeft, top, 89, 21));
        // The day entry decides for all three date boxes, so a table row must give day, month and
        // year together or none of them.
        if (row.day.member) {
            controls.day = this->*row.day.member = new SpinEdit(GroupBox2, row.day.name, 1, 31, kFirstDayValue);
            controls.day->setGeometry(kDayLeft, top, 57, 22);
            // As wide as the gap to the year box allows, so that "September" fits.
            controls.month = this->*row.month.member = MakeList(GroupBox2, row.month.name, kMonths, 0,
                                                                QRect(kMonthLeft, top, kYearLeft - kMonthLeft, 21));
            controls.year = this->*row.year.member =
                                new SpinEdit(GroupBox2, row.year.name, 1, kLastYear, kFirstYearValue);
            controls.year->setGeometry(kYearLeft, top, 57, 22);
        } else {
            // A title disabled here stays so, because ApplyRowEnabling returns before the title
            // for rows 0 and 1.
            controls.label->setEnabled(false);
        }
        if (k == 1) {
            // The name day chosen in the picker.
            const QFont bold = FormFont(8, true);
            Label13 = MakeLabel(GroupBox2, "Label13", QStringLiteral("00"), kDayLeft, 88, bold, kMaroon);
            Label14 = MakeLabel(GroupBox2, "Label14", QStringLiteral("00"), kMonthLeft, 88, bold, kMaroon);
            // The day label reads the whole date; the month is not read on its own.
            HideFromScreenReaders(Label14);
            // Both labels must exist by now. The text "00" counts as 0, so the date is announced
            // as not set.
            ShowNameDay(Label13->text(), Label14->text());
        }
        controls.warning = this->*row.warning.member = MakeList(GroupBox2, row.warning.name, kWarnings,
                                                                row.warningIndex, QRect(kWarnLeft, top, 89, 21));
    }
    // The birthday row gets the birth date boxes after the loop. That leaves row 1 as the one row
    // without a day box, which is how LoadEditorRecord and StoreEditorRecord recognise the name
    // day.
    m_rows[0].day = SpinEdit1;
    m_rows[0].month = ComboBox1;
    m_rows[0].year = SpinEdit2;
}

void TForm3::NameEventRows()
{
    // The birthday row's date is the birth date above the rows.
    SpinEdit1->setAccessibleName(QStringLiteral("Dátum narodenia: deň"));
    ComboBox1->setAccessibleName(QStringLiteral("Dátum narodenia: mesiac"));
    SpinEdit2->setAccessibleName(QStringLiteral("Dátum narodenia: rok"));
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const EventRow& row = m_rows[k];
        // The number counts from 1, so the third row's day box is read as "Udalosť 3: deň".
        const QString event = QStringLiteral("Udalosť %1: ").arg(k + 1);
        row.tick->setAccessibleName(event + QStringLiteral("pripomínať"));
        row.label->setAccessibleName(event + QStringLiteral("názov"));
        row.warning->setAccessibleName(event + QStringLiteral("upozorniť vopred"));
        // Row 0's date boxes already have their birth date names, which would be overwritten
        // below; row 1 has no date boxes to name.
        if (k == 0 || !row.day)
            continue;
        row.day->setAccessibleName(event + QStringLiteral("deň"));
        row.month->setAccessibleName(event + QStringLiteral("mesiac"));
        row.year->setAccessibleName(event + QStringLiteral("rok"));
    }
}

void TForm3::ApplyRowEnabling(int row)
{
    const EventRow& r = m_rows[static_cast<std::size_t>(row)];
    const bool on = r.tick->isChecked();
    r.warning->setEnabled(on);
    // The birth date must stay editable when the birthday reminder is off, and row 1 has no date
    // boxes, so going on would follow null pointers.
    if (row < 2)
        return;
    r.label->setEnabled(on);
    r.day->setEnabled(on);
    r.month->setEnabled(on);
    r.year->setEnabled(on);
}

void TForm3::FormCreate()
{
    // Rebuilds the list from PeopleDb, where position i stands for the stored group number i + 1.
    // Between rebuilds AddGroupItem and SpeedButton2Click must keep that match, or records would
    // be stored under the wrong group.
    ComboBox2->clear();
    const auto& db = kelmorra::PeopleDb;
    for (std::size_t i = 0; i < db.GroupCount && i < kelmorra::kMaxGroups; ++i)
        ComboBox2->addItem(ToQString(db.Groups.names[i].view()));
    ComboBox2->setCurrentIndex(0);
}

void TForm3::ResetEditor()
{
    ShowNameDay(QStringLiteral("00"), QStringLiteral("00"));
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit6, Edit7, Edit8, Edit9})
        edit->clear();
    for (QComboBox* list : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox9, ComboBox10,
                            ComboBox11, ComboBox13})
        list->setCurrentIndex(0);
    // The birthday and name-day rows start with their own warnings, the same as in kEventRows,
    // while the other lists go back to their first entry.
    ComboBox7->setCurrentIndex(kNameDayWarning);
    ComboBox8->setCurrentIndex(kBirthdayWarning);
    for (SpinEdit* box : {SpinEdit1, SpinEdit3, SpinEdit6, SpinEdit9, SpinEdit12})
        box->setValue(kFirstDayValue);
    for (SpinEdit* box : {SpinEdit2, SpinEdit4, SpinEdit7, SpinEdit10, SpinEdit13})
        box->setValue(kFirstYearValue);
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    for (QCheckBox* box : {CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7})
        box->setChecked(false);
    // A tick emits toggled only when it changes, so the enabling is applied to all rows here
    // instead of being left to the handlers.
    for (int row = 0; row < 6; ++row)
        ApplyRowEnabling(row);
}

void TForm3::LoadEditorRecord(std::uint8_t n)
{
    // Records are numbered from 1 and 0 means none, so record n lies at Persons[n - 1].
    if (n == 0)
        return;
    const kelmorra::PersonRecord& record = kelmorra::PeopleDb.Persons[n - 1];
    Edit1->setText(ToQString(record.FirstName.view()));
    Edit2->setText(ToQString(record.Surname.view()));
    Edit3->setText(ToQString(record.Nickname.view()));
    CheckBox6->setChecked(record.ShowNickname != 0);

    // Group 0 is no group and leaves the box empty; a number past the list shows the first group.
    const int group = record.GroupNo;
    // With three groups, number 3 selects position 2, number 0 gives -1 and clears the selection,
    // and number 4 falls back to position 0.
    ComboBox2->setCurrentIndex(group > ComboBox2->count() ? 0 : group - 1);

    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const EventRow& row = m_rows[k];
        const kelmorra::PersonEvent& event = record.Events[k];
        if (row.day) {
            row.day->setValue(event.Day);
            // The stored month counts from 0, like the list's positions, so it needs no conversion
            // here.
            row.month->setCurrentIndex(event.Month);
            row.year->setValue(event.Year);
        } else {
            // The labels show months from 1, so a stored 4 appears as 5; StoreEditorRecord takes
            // the 1 off again.
            ShowNameDay(QString::number(event.Day), QString::number(event.Month + 1));
        }
        row.label->setText(ToQString(event.Label.view()));
        // A tick that changes runs its CheckBox handler, which sets the row's enabling; one that
        // does not change leaves an enabling that already fits. No call of ApplyRowEnabling is
        // needed here.
        row.tick->setChecked(event.Enabled != 0);
        row.warning->setCurrentIndex(event.WarnIndex);
    }
}

void TForm3::StoreEditorRecord(std::uint8_t n)
{
    if (n == 0)
        return;
    // Written in place through a reference, so PeopleDb changes field by field. Button1Click calls
    // this only once it has a record number.
    kelmorra::PersonRecord& record = kelmorra::PeopleDb.Persons[n - 1];
    record.FirstName.assign(FromQString(Edit1->text()));
    record.Surname.assign(FromQString(Edit2->text()));
    record.Nickname.assign(FromQString(Edit3->text()));
    record.ShowNickname = CheckBox6->isChecked() ? 1 : 0;
    // The list counts from 0 and the stored number from 1: the first group is stored as 1, which
    // keeps 0 free for no group.
    record.GroupNo = static_cast<std::uint8_t>(ListChoice(ComboBox2) + 1);

    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const EventRow& row = m_rows[k];
        kelmorra::PersonEvent& event = record.Events[k];
        if (row.day) {
            // ValueOf also takes in a number that was typed but not yet read by the box, so
            // storing does not lose the last entry.
            event.Day = static_cast<std::uint8_t>(ValueOf(row.day));
            event.Month = static_cast<std::uint8_t>(ListChoice(row.month));
            event.Year = static_cast<std::uint16_t>(ValueOf(row.year));
        } else {
            // The name day's year is not the form's: it keeps what the record held.
            event.Day = static_cast<std::uint8_t>(NumberIn(Label13));
            // Back from the label's count from 1 to the stored count from 0: a shown 5 is stored
            // as 4.
            event.Month = static_cast<std::uint8_t>(NumberIn(Label14) - 1);
        }
        event.Label.assign(FromQString(row.label->text()));
        event.Enabled = row.tick->isChecked() ? 1 : 0;
        event.WarnIndex = static_cast<std::uint8_t>(ListChoice(row.warning));
    }
}

void TForm3::Button1Click()
{
    std::uint8_t n = 0;
    // An opened record is overwritten in place. A new one is appended only now, so closing the
    // form without storing leaves no blank record behind.
    if (EditMode) {
        n = EditedRecordNo;
    } else {
        // The table is full (an import filled it while the form was open): nothing is written.
        n = kelmorra::AppendPerson(kelmorra::PeopleDb);
        // Returning before hide() keeps the form open with everything that was typed.
        if (n == 0)
            return;
    }
    StoreEditorRecord(n);
    // Emitted after the record is written, so a directly connected listener finds the new contents
    // in PeopleDb.
    emit RecordStored();
    hide();
}

void TForm3::Button2Click()
{
    // Looks up the name as typed, before anything is stored. The second argument differs from the
    // one in Edit1Exit, where the keyboard stays with the box the user moved to.
    if (FindNameDays)
        FindNameDays(Edit1->text(), true);
}

// Drops the edits, as only Button1Click writes the record; a group deleted in the meantime stays
// deleted. hide() passes through setVisible, which ends a running name-day pick.
void TForm3::Button3Click() { hide(); }

// Leaving the box brings the picker up beside the editor: the keyboard stays where the user moved.
void TForm3::Edit1Exit()
{
    if (FindNameDays)
        FindNameDays(Edit1->text(), false);
}

void TForm3::SpeedButton1Click()
{
    if (OpenGroupDialog)
        OpenGroupDialog();
}

void TForm3::SpeedButton2Click()
{
    const int i = ListChoice(ComboBox2);
    const int last = ComboBox2->count() - 1;
    // Neither the first group nor a missing choice can be deleted, so a list that has groups keeps
    // at least one.
    if (i <= 0)
        return;
    // The last name fills the gap instead of the rest moving up: deleting B from A, B, C, D leaves
    // A, D, C. The list must end in the same order as RemoveGroup leaves the groups, because
    // positions are stored as group numbers. When the chosen group is itself the last, it is
    // simply removed.
    ComboBox2->setItemText(i, ComboBox2->itemText(last));
    ComboBox2->removeItem(last);
    ComboBox2->setCurrentIndex(0);

    kelmorra::RemoveGroup(kelmorra::PeopleDb, i);
}

// Each handler passes its row's position in kEventRows, which is not always the number in the
// tick's name less one.
void TForm3::CheckBox1Click() { ApplyRowEnabling(0); }
void TForm3::CheckBox2Click() { ApplyRowEnabling(1); }
void TForm3::CheckBox3Click() { ApplyRowEnabling(2); }
void TForm3::CheckBox4Click() { ApplyRowEnabling(3); }
void TForm3::CheckBox5Click() { ApplyRowEnabling(4); }
void TForm3::CheckBox7Click() { ApplyRowEnabling(5); }

void TForm3::NewRecord()
{
    // The form may still be open on another record. Ending the pick first keeps a day chosen for
    // that record from arriving in this one.
    EndNameDayPick();
    EditMode = false;
    ResetEditor();
    ShowForm(this);
}

void TForm3::OpenRecord(std::uint8_t n)
{
    // Ends a pick begun for the previous contents before the controls are filled again.
    EndNameDayPick();
    EditMode = true;
    // Button1Click writes to this number later, so the record must keep its place in Persons while
    // the form is open.
    EditedRecordNo = n;
    LoadEditorRecord(EditedRecordNo);
    // Made visible, not brought to the front.
    show();
}

void TForm3::AddGroupItem(const QString& name)
{
    ComboBox2->addItem(name);
    // The group must already be in PeopleDb when this is called: with GroupCount at 4, the item
    // just added is at position 3.
    ComboBox2->setCurrentIndex(kelmorra::PeopleDb.GroupCount - 1);
}

// The month counts from 1 here, unlike the stored one: day 5 and month 3 show as "5" and "3", and
// storing makes the month 2.
void TForm3::SetNameDay(int day, int month) { ShowNameDay(QString::number(day), QString::number(month)); }

void TForm3::ShowNameDay(const QString& day, const QString& month)
{
    SetCaption(Label13, day);
    SetCaption(Label14, month);
    // Read after the caption is set, so it judges the new day. Day 0 is announced as not set, and
    // 5 with month 3 as "Meniny: 5. 3.".
    Label13->setAccessibleName(NumberIn(Label13) == 0 ? QStringLiteral("Meniny: nenastavené")
                                                      : QStringLiteral("Meniny: %1. %2.").arg(day, month));
}

void TForm3::EndNameDayPick()
{
    // The callback may be unset; the editor then works without a picker.
    if (EndNameDayPicking)
        EndNameDayPicking();
}

void TForm3::setVisible(bool visible)
{
    // The picker belongs to the editing it was opened for: storing, closing or hiding the editor
    // ends it.
    if (!visible)
        EndNameDayPick();
    // Each editable list builds its own edit box and completer: thirteen of them are a quarter of
    // the program's start-up, so they become editable only when the user first sees them.
    if (visible && !m_listsEditable) {
        // Set at the first showing, so that later showings do not set the lists up again.
        m_listsEditable = true;
        // findChildren also searches inside the group boxes, so the event rows' lists are found
        // without being named.
        for (QComboBox* list : findChildren<QComboBox*>())
            LetTypeIn(list);
    }
    // The base class comes last, so the lists are editable before the window first appears and a
    // pick has ended before it disappears.
    SecondaryWindow::setVisible(visible);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    // Every move of the focus out of the first-name box runs the lookup, changed or not; the
    // window losing the focus (another window, a menu) or being hidden is not leaving the box.
    if (watched == Edit1 && event->type() == QEvent::FocusOut && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunHandler([this] { Edit1Exit(); });
    }
    // The filter only watches: the event is passed on, since returning true here would keep the
    // box from handling its own loss of focus.
    return SecondaryWindow::eventFilter(watched, event);
}
