// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Unit2.h"

#include "engine/display.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/text.h"
#include "engine/today.h"
#include "widgets/ErrorBox.h"
#include "widgets/PeopleSave.h"
#include "widgets/QtText.h"
#include "widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

// Lets the user change the program's settings and see the transparency on the main window while
// choosing it. FormCreate fills the two calendar lists once, FormActivate loads the controls from
// kelmorra::Settings, and StoreSettings writes them back and saves the record. Ok runs
// StoreSettings directly when the people file name is unchanged, otherwise as a step handed to the
// database save. The slider and the number box mirror each other through their change signals, and
// both write AlphaValue into the record as they move, before Ok.
TForm2* Form2 = nullptr;

namespace {

// The main window, which shows the transparency chosen here.
kelmorra::MainDisplay& MainWindowDisplay()
{
    kelmorra::MainDisplay* display = kelmorra::AttachedMainDisplay();
    // Raising an error here lets callers use the reference without a null test. The pointer is
    // fetched anew for each use, not kept.
    if (!display)
        throw std::logic_error("the main window is not there");
    return *display;
}

} // namespace

TForm2::TForm2()
    : SecondaryWindow("Form2", QStringLiteral("Settings"), QSize(328, 424), Frame::Sizeable,
                      Placement::MainWindowCenter)
{
    Form2 = this;

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Hlavný kalendár:"), 8, 24);
    ComboBox1 = MakeDropDown(this, "ComboBox1", QRect(160, 16, 145, 21));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Osobné údaje sú v súbore"), 8, 56);
    Edit2 = MakeEdit(this, "Edit2", QStringLiteral("osobne.dat"), QRect(160, 48, 145, 21));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Veľké dni:"), 8, 88);
    ComboBox2 = MakeDropDown(this, "ComboBox2", QRect(160, 80, 145, 21));
    ComboBox2->addItems({QStringLiteral("Wiccanské"), QStringLiteral("Staroslovanské")});
    ComboBox2->setCurrentIndex(0);
    Bevel2 = MakeBevel(this, "Bevel2", QRect(8, 124, 297, 2));
    Label1->setBuddy(ComboBox1);
    Label3->setBuddy(Edit2);
    Label4->setBuddy(ComboBox2);

    // The display mode is not offered yet: the group stays disabled on its first item.
    RadioGroup1 = MakeGroupBox(this, "RadioGroup1", QStringLiteral(" Ukazuj "), QRect(8, 148, 145, 61));
    // The ids given to the buttons, 0 and 1, are the values StoreSettings writes as ShowMode and
    // Button3Click looks up again.
    m_showModes = new QButtonGroup(RadioGroup1);
    auto* textMode = new QRadioButton(QStringLiteral("Textové informácie"), RadioGroup1);
    textMode->setGeometry(8, 17, 133, 17);
    auto* graphicMode = new QRadioButton(QStringLiteral("Grafiký náhľad"), RadioGroup1);
    graphicMode->setGeometry(8, 37, 133, 17);
    m_showModes->addButton(textMode, 0);
    m_showModes->addButton(graphicMode, 1);
    // With no button checked, checkedId() would return -1, which StoreSettings would narrow to
    // 255.
    textMode->setChecked(true);
    RadioGroup1->setEnabled(false);

    Label5 = MakeLabel(this, "Label5", QStringLiteral("Ukazuj jazyky:"), 160, 128);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(160, 152, 145, 97);
    Bevel1 = MakeBevel(this, "Bevel1", QRect(8, 268, 297, 2));
    Label5->setBuddy(CheckListBox1);
    CheckListBox1->setAccessibleName(QStringLiteral("Ukazuj jazyky"));

    CheckBox1 = MakeCheckBox(this, "CheckBox1", QStringLiteral("Alpha blending [iba pre Win 2000/XP]"), false,
                             QRect(8, 272, 209, 17));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The range of one byte, so casting a slider position to std::uint8_t loses nothing.
    TrackBar1->setRange(0, 255);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setValue(0);
    TrackBar1->setGeometry(8, 304, 233, 33);
    Edit1 = MakeEdit(this, "Edit1", QString(), QRect(256, 304, 49, 21));
    TrackBar1->setAccessibleName(QStringLiteral("Priehľadnosť"));
    Edit1->setAccessibleName(QStringLiteral("Priehľadnosť (0 až 255)"));

    Button3 = MakeButton(this, "Button3", QStringLiteral("Default"), QRect(16, 360, 65, 17));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Zruš"), QRect(152, 352, 75, 25));
    Button1 = MakeButton(this, "Button1", QStringLiteral("Ok"), QRect(232, 352, 75, 25));

    // Each call places its second control right after its first, so the pairs form one chain and
    // must stay in this order.
    setTabOrder(ComboBox1, Edit2);
    setTabOrder(Edit2, CheckBox1);
    setTabOrder(CheckBox1, TrackBar1);
    setTabOrder(TrackBar1, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, CheckListBox1);
    setTabOrder(CheckListBox1, ComboBox2);
    setTabOrder(ComboBox2, textMode);
    setTabOrder(textMode, graphicMode);
    setTabOrder(graphicMode, Button3);

    // Connected only after the starting values are set, so building the form does not run the
    // handlers. toggled also fires when code ticks the box, which SetAlphaBlendingBox allows for.
    connect(CheckBox1, &QCheckBox::toggled, this, Handler(this, &TForm2::CheckBox1Click));
    connect(TrackBar1, &QSlider::valueChanged, this, Handler(this, &TForm2::TrackBar1Change));
    connect(Edit1, &QLineEdit::textChanged, this, Handler(this, &TForm2::Edit1Change));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm2::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Handler(this, &TForm2::Button2Click));
    connect(Button3, &QPushButton::clicked, this, Handler(this, &TForm2::Button3Click));

    RunHandler([this] { FormCreate(); });
}

TForm2::~TForm2() { Form2 = nullptr; }

void TForm2::activated() { FormActivate(); }

void TForm2::FormCreate()
{
    // Emptied first, so that a repeated call does not list the calendars twice.
    ComboBox1->clear();
    CheckListBox1->clear();
    // The settings record has a language flag for the first 128 offered calendars only; listing no
    // more keeps entry i of both lists, MainCalendar i and flag i the same calendar.
    const std::vector<int> offered = kelmorra::OfferedCalendars();
    const std::size_t listed = std::min(offered.size(), kelmorra::kLanguageFlags);
    for (std::size_t i = 0; i < listed; ++i) {
        const QString title = ToQString(kelmorra::CalendarTitle(offered[i]));
        ComboBox1->addItem(title);
        // Constructing the item with the list as its parent also appends it there.
        auto* line = new QListWidgetItem(title, CheckListBox1);
        line->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        line->setCheckState(Qt::Unchecked);
    }
    ComboBox1->setCurrentIndex(0);
}

void TForm2::FormActivate()
{
    const kelmorra::SettingsRecord& settings = kelmorra::Settings;
    TrackBar1->setValue(settings.AlphaValue);
    // Needed besides the slider's own signal: setValue emits nothing when the position stays the
    // same. With slider and stored value both 0 on first showing, the number box would otherwise
    // stay empty.
    SetNumberText(QString::number(settings.AlphaValue));
    // Comes after the number box is filled, because a changed tick runs CheckBox1Click, which
    // reads the level from that box.
    SetAlphaBlendingBox(settings.AlphaOn != 0);
    ComboBox1->setCurrentIndex(settings.MainCalendar);
    ComboBox2->setCurrentIndex(settings.GreatDaySet);
    // Both lists were filled in pairs by FormCreate, so the count of one is valid for the other.
    for (int i = 0; i < ComboBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(settings.ShowLanguage[i] != 0 ? Qt::Checked : Qt::Unchecked);
    Edit2->setText(ToQString(settings.PeopleFile.view()));
    // Button1Click compares against this text to tell whether the user entered another file name.
    ActivationFileName = Edit2->text();
}

void TForm2::CheckBox1Click()
{
    const std::int32_t value = kelmorra::StrToInt(FromQString(Edit1->text()));
    kelmorra::MainDisplay& main = MainWindowDisplay();
    // The level goes before the switch, so that blending starts at the chosen level and not at an
    // earlier one.
    main.SetAlphaBlendValue(static_cast<std::uint8_t>(value));
    main.SetAlphaBlend(CheckBox1->isChecked());
}

void TForm2::TrackBar1Change()
{
    const int position = TrackBar1->value();
    // The signals end by themselves: position 90 puts "90" in the box, Edit1Change sets the slider
    // to 90 again, and an unchanged position emits nothing.
    SetNumberText(QString::number(position));
    kelmorra::Settings.AlphaValue = static_cast<std::uint8_t>(position);
    MainWindowDisplay().SetAlphaBlendValue(static_cast<std::uint8_t>(position));
}

void TForm2::Edit1Change()
{
    // An empty box is a stage of retyping: the slider and the record keep the last value.
    if (Edit1->text().isEmpty())
        return;
    std::int32_t value = kelmorra::StrToInt(FromQString(Edit1->text()));
    if (value > 255) {
        value = 255;
        // Changing the text re-enters this handler. Typing 300 puts "255" in the box, the inner
        // call moves the slider to 255, and the outer call then finds it already there.
        SetNumberText(QStringLiteral("255"));
    }
    if (value < 0) {
        value = 0;
        SetNumberText(QStringLiteral("0"));
    }
    TrackBar1->setValue(value);
    const auto position = static_cast<std::uint8_t>(TrackBar1->value());
    kelmorra::Settings.AlphaValue = position;
    MainWindowDisplay().SetAlphaBlendValue(position);
}

void TForm2::Button1Click()
{
    // The name as it would be stored, cut to its field.
    kelmorra::PStr<32> name;
    name.assign(FromQString(Edit2->text()));
    if (name.empty()) {
        ErrorBox::Inform(QStringLiteral("Políčko s menom súboru je prázdne!"));
        return;
    }
    // With the same name only the settings are stored; the people database is not written.
    if (Edit2->text() == ActivationFileName) {
        close();
        StoreSettings();
    } else {
        // A new name writes the database there: it must not destroy a file by accident.
        const QString shown = ToQString(name.view());
        // One of the program's own files is refused by the save itself, before any question.
        switch (kelmorra::CheckNewPeopleFile(name.view(), kelmorra::Settings.PeopleFile.view())) {
        // Leaves the switch without asking, so the save below is still called and does the
        // refusing.
        case kelmorra::NewPeopleFile::ProgramFile: break;
        case kelmorra::NewPeopleFile::ExistingFile:
            if (ErrorBox::Ask(QStringLiteral("Súbor „%1“ už existuje. Prepísať ho databázou osôb?").arg(shown),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
            break;
        case kelmorra::NewPeopleFile::Empty:
        case kelmorra::NewPeopleFile::Free: break;
        }
        // StoreSettings puts the new name into the record, so it is passed to the save instead of
        // being run before it. A false result returns without refreshing.
        if (!SavePeopleFromWindows(name.view(), [this] {
                close();
                StoreSettings();
            }))
            return;
    }
    // Both successful paths end here, after the settings are stored, so the refresh works from the
    // new values.
    kelmorra::RefreshToday();
}

void TForm2::Button2Click()
{
    if (Edit2->text().isEmpty()) {
        ErrorBox::Inform(QStringLiteral("Políčko s menom súboru je prázdne!"));
        return;
    }
    close();
}

void TForm2::Button3Click()
{
    // Only the controls are reset, and the language ticks stay as they are. Apart from the
    // transparency, which follows at once, nothing reaches the record until Ok.
    ComboBox1->setCurrentIndex(kelmorra::kDefaultMainCalendar);
    Edit2->setText(ToQString(kelmorra::kDefaultPeopleFile));
    ComboBox2->setCurrentIndex(kelmorra::kDefaultGreatDaySet);
    SetAlphaBlendingBox(kelmorra::kDefaultAlphaOn != 0);
    m_showModes->button(kelmorra::kDefaultShowMode)->setChecked(true);
    TrackBar1->setValue(kelmorra::kDefaultAlphaValue);
    // Covers a slider already at the default while the box was emptied: setValue then emits
    // nothing, and the number would stay missing.
    SetNumberText(QString::number(kelmorra::kDefaultAlphaValue));
}

void TForm2::StoreSettings()
{
    kelmorra::SettingsRecord& settings = kelmorra::Settings;
    settings.AlphaOn = CheckBox1->isChecked() ? 1 : 0;
    settings.AlphaValue = static_cast<std::uint8_t>(kelmorra::StrToInt(FromQString(Edit1->text())));
    settings.MainCalendar = ListChoice(ComboBox1);
    settings.ShowMode = static_cast<std::uint8_t>(m_showModes->checkedId());
    settings.PeopleFile.assign(FromQString(Edit2->text()));
    settings.GreatDaySet = ListChoice(ComboBox2);
    // Flags beyond the listed calendars keep what they held.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        settings.ShowLanguage[i] = CheckListBox1->item(i)->checkState() == Qt::Checked ? 1 : 0;
    kelmorra::SaveSettings();
}

void TForm2::SetAlphaBlendingBox(bool ticked)
{
    if (CheckBox1->isChecked() == ticked)
        return;
    {
        // Silences toggled, so that CheckBox1Click runs once, by the direct call below, and not a
        // second time through the signal.
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(ticked);
    }
    CheckBox1Click();
}

void TForm2::SetNumberText(const QString& text)
{
    // Setting equal text would still move the cursor to the end. When the user types inside the
    // number, the slider sends the same text back, and this test leaves the cursor in place.
    if (Edit1->text() != text)
        Edit1->setText(text);
}
