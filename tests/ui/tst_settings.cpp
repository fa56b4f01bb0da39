// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window, driven through its controls, with the program started in a data folder of its
// own.
#include "support/UiTest.h"

#include "app/Unit1.h"
#include "engine/people.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/text.h"
#include "settings/Unit2.h"
#include "widgets/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

using kelmorra::SettingsRecord;

// The settings file is the record's memory image, so this string serves both as file content and
// as a way to compare two records byte by byte.
std::string Image(const SettingsRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The defaults with the first language ticked, changed by `change`.
std::string SettingsFile(const std::function<void(SettingsRecord&)>& change = {})
{
    // The callback runs last and can override anything set here, the ticked first language
    // included. An empty callback is skipped, because calling an empty std::function throws.
    SettingsRecord record;
    kelmorra::ApplyDefaultSettings(record);
    record.ShowLanguage[0] = 1;
    if (change)
        change(record);
    return Image(record);
}

// Reads the settings file back as a record. Only the bytes that both have are copied: a shorter
// file leaves the tail as constructed, and a longer one is cut at the record's size.
SettingsRecord StoredSettings(const DataFolder& folder)
{
    SettingsRecord record;
    const QByteArray bytes = folder.read("nastav.dat");
    const auto size = std::min<std::size_t>(sizeof record, static_cast<std::size_t>(bytes.size()));
    std::memcpy(&record, bytes.constData(), size);
    return record;
}

// One person, and a group 0 name that start-up replaces: writing the database back changes the file.
std::string PeopleFile()
{
    auto db = std::make_unique<kelmorra::PeopleDatabase>();
    db->GroupCount = 1;
    // Names are stored in code page 1250, so text with accents is converted from the UTF-8 of this
    // source. "Jana" is plain ASCII and needs no conversion.
    db->Groups.names[0].assign(kelmorra::Cp1250FromUtf8("stará skupina"));
    db->PersonCount = 1;
    db->Persons[0].FirstName.assign("Jana");
    db->Persons[0].Surname.assign(kelmorra::Cp1250FromUtf8("Nová"));
    return kelmorra::SerializePeople(*db);
}

// The length is passed explicitly, since the binary files contain zero bytes that would end a C
// string.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// 1 May is day 121.
void WriteFixture(const DataFolder& folder)
{
    // "Skrytý" has flag 0 and is not offered in the settings window. The offered calendars are
    // therefore numbered 0 Slovenský, 1 Český and 2 Poľský, and both MainCalendar and ShowLanguage
    // count that way.
    folder.write("ndata.dat", FixtureNameDayDb({
                                  {"Slovenský", 1, {{121, "Žigmund"}}},
                                  {"Skrytý", 0, {{121, "Nikto"}}},
                                  {"Český", 1, {{121, "Svátek práce"}}},
                                  {"Poľský", 1, {{121, "Józef"}}},
                              }));
    // The two files feed the two great-day sets: this one is set 0, the next is set 1. On 1 May
    // set 0 has a day of its own, Beltane, while set 1 lies between 21 March and 21 June.
    folder.write("wdata.dat", std::string("01.05.00.00.Beltane-ohne\r\n21.06.00.00.Litha-slnovrat\r\n"));
    folder.write("sdata.dat", kelmorra::Cp1250FromUtf8("21.03.00.00.Jarovít-jar\r\n21.06.00.00.Kupadlo-oheň\r\n"));
    folder.write("nastav.dat", SettingsFile());
    folder.write("osobne.dat", PeopleFile());
}

// Looks a control of the settings window up by object name and type. A missing name or a wrong
// type ends the run through qFatal, so callers use the result without a null check.
template <class T>
T* Control(const char* name)
{
    T* control = Form2->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// windowHandle() is null until the widget has a native window, so it is checked before the
// comparison.
bool IsFocusWindow(const QWidget* window)
{
    return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
}

// Opens the settings as the main window's "Nastavenia" does and waits for the activation.
void OpenSettings()
{
    Form1->findChild<QToolButton*>("SpeedButton1")->click();
    // The activation fills the controls from the settings record. A change made before it arrives
    // would be overwritten, so the helper polls for the focus and then lets pending events finish.
    QTRY_VERIFY(IsFocusWindow(Form2));
    Settle();
}

// Returning to the settings window counts as a new activation and resets its controls, so the wait
// is needed here as well.
void SwitchTo(QWidget* window)
{
    window->activateWindow();
    QTRY_VERIFY(IsFocusWindow(window));
    Settle();
}

// click() runs the connected handler before it returns, so the files and the record can be checked
// straight afterwards.
void ClickOk() { Control<QPushButton>("Button1")->click(); }

// The ticks in list order. Position i corresponds to ShowLanguage[i] of the record.
QVector<bool> Ticks()
{
    QVector<bool> ticks;
    auto* list = Control<QListWidget>("CheckListBox1");
    for (int i = 0; i < list->count(); ++i)
        ticks << (list->item(i)->checkState() == Qt::Checked);
    return ticks;
}

QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Toggles a line of the language list as the Space key does.
void ToggleLanguage(int row)
{
    auto* list = Control<QListWidget>("CheckListBox1");
    // Space acts on the current line, so the row is made current first.
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

// Opacity reads back in steps of 1/255.
bool OpacityIs(double expected) { return qAbs(Form1->windowOpacity() - expected) < 0.003; }

// The report is split so that contains() compares whole lines and not parts of them.
QStringList ReportLines() { return Form1->findChild<QTextEdit*>("RichEdit1")->toPlainText().split(u'\n'); }

} // namespace

// A case that needs other files writes them over the fixture's before StartProgram. The error list
// is emptied by TakeRecorded(), so each call returns only what has been reported since the last
// one.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Every case starts in a data folder of its own that holds the fixture's files.
    void init()
    {
        m_folder.emplace();
        WriteFixture(*m_folder);
    }

    void cleanup()
    {
        // One case turns recording off to get a real message box. It is switched on again here
        // before the program stops, so that no box can wait for a click.
        ErrorBox::SetRecording(true);
        StopProgram();
        m_folder.reset();
    }

    void showsTheStoredSettings()
    {
        const DataFolder& folder = *m_folder;
        // The values differ from what "Default" sets, so a control that is not filled from the
        // file shows up. MainCalendar 2 is Poľský, the third offered calendar but the fourth in
        // the file.
        folder.write("nastav.dat", SettingsFile([](SettingsRecord& r) {
                         r.MainCalendar = 2;
                         r.GreatDaySet = 1;
                         r.ShowLanguage[0] = 0;
                         r.ShowLanguage[1] = r.ShowLanguage[2] = 1;
                         r.AlphaOn = 1;
                         r.AlphaValue = 90;
                         r.ShowMode = 1;
                         r.PeopleFile.assign("moji.dat");
                     }));
        // The settings name this people file, so it has to exist for the start to report nothing.
        folder.write("moji.dat", PeopleFile());
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 1}), QStringList());
        QVERIFY(!Form2->isVisible());
        OpenSettings();

        QCOMPARE(Form2->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(Form2->size(), QSize(320, 397));
        // The centres are rounded to whole pixels, so a combined offset of up to 2 still counts as
        // centred.
        QVERIFY((Form2->frameGeometry().center() - Form1->frameGeometry().center()).manhattanLength() <= 2);
        // "Skrytý" is missing from both lists. They must have the same order, as their rows are
        // stored as indexes of the same calendars.
        const QStringList titles{"Slovenský", "Český", "Poľský"};
        QCOMPARE(Entries(Control<QComboBox>("ComboBox1")), titles);
        QCOMPARE(Lines(Control<QListWidget>("CheckListBox1")), titles);
        QCOMPARE(Control<QComboBox>("ComboBox1")->currentIndex(), 2);
        QCOMPARE(Ticks(), QVector<bool>({false, true, true}));
        QCOMPARE(Entries(Control<QComboBox>("ComboBox2")), QStringList({"Wiccanské", "Staroslovanské"}));
        QCOMPARE(Control<QComboBox>("ComboBox2")->currentIndex(), 1);
        QCOMPARE(TextOf(Form2, "Edit2"), QStringLiteral("moji.dat"));
        // "Ok" compares the file name box with this name to decide whether the people file is
        // written.
        QCOMPARE(Form2->ActivationFileName, QStringLiteral("moji.dat"));
        QVERIFY(Control<QCheckBox>("CheckBox1")->isChecked());
        QCOMPARE(Control<QSlider>("TrackBar1")->value(), 90);
        QCOMPARE(TextOf(Form2, "Edit1"), QStringLiteral("90"));
        // 90 of 255 is an opacity of about 0.35.
        QVERIFY(OpacityIs(90 / 255.0));
        // The display mode is not offered: whatever is stored, the group stays on its first item.
        auto* group = Control<QGroupBox>("RadioGroup1");
        QVERIFY(!group->isEnabled());
        QCOMPARE(group->title(), QStringLiteral(" Ukazuj "));
        const auto modes = group->findChildren<QRadioButton*>();
        QCOMPARE(modes.size(), 2);
        QCOMPARE(modes[0]->text(), QStringLiteral("Textové informácie"));
        QCOMPARE(modes[1]->text(), QStringLiteral("Grafiký náhľad"));
        QVERIFY(modes[0]->isChecked());

        const std::pair<const char*, const char*> captions[] = {
            {"Label1", "Hlavný kalendár:"},
            {"Label3", "Osobné údaje sú v súbore"},
            {"Label4", "Veľké dni:"},
            {"Label5", "Ukazuj jazyky:"},
            {"CheckBox1", "Alpha blending [iba pre Win 2000/XP]"},
            {"Button3", "Default"},
            {"Button2", "Zruš"},
            {"Button1", "Ok"},
        };
        for (const auto& [name, caption] : captions)
            QCOMPARE(TextOf(Form2, name), QString::fromUtf8(caption));
    }

    void tabVisitsTheControlsInTheFormsOrder()
    {
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        const QStringList designerNames{"ComboBox1", "Edit2",   "CheckBox1",     "TrackBar1", "Edit1",
                                        "Button1",   "Button2", "CheckListBox1", "ComboBox2", "Button3"};
        auto focused = [&] {
            // The focus may sit on an inner widget such as the line edit of a combo box. The walk
            // goes up the parents until it meets one of the form's own control names.
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (designerNames.contains(w->objectName()))
                    return w->objectName();
            return QStringLiteral("<none>");
        };
        Control<QComboBox>("ComboBox1")->setFocus();
        QStringList visited{focused()};
        // Ten key presses give eleven names with the starting one, and the eleventh must be the
        // first control again.
        for (int i = 0; i < designerNames.size(); ++i) {
            // The key goes to whatever has the focus at that moment, not to a fixed control.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focused();
        }
        // The disabled show-mode group is passed over; after the last control the order starts again.
        QCOMPARE(visited, designerNames + QStringList{"ComboBox1"});
    }

    void okWritesThePeopleFileUnderANewName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // clang-format off
        QTest::newRow("another name") << "rodina.dat" << "rodina.dat";
        // 6 + 30 + 4 characters make 40. The first 32 are "ľudia-" and 26 letters, so the
        // extension is cut off as well.
        const QString longName = QStringLiteral("ľudia-") + QString(30, u'a') + QStringLiteral(".dat");
        QTest::newRow("40 characters are cut to 32") << longName << longName.left(32);
        // The name differs from "osobne.dat" in case only and must still count as a new name, so
        // the people file is written.
        QTest::newRow("letter case counts") << "Osobne.dat" << "Osobne.dat";
        // clang-format on
    }

    void okWritesThePeopleFileUnderANewName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const DataFolder& folder = *m_folder;
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        Control<QLineEdit>("Edit2")->setText(typed);
        ClickOk();

        QVERIFY(!Form2->isVisible());
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        // The file and the record in memory must both hold the name as cut, and the people file
        // must be found under that same name.
        QCOMPARE(ToQString(StoredSettings(folder).PeopleFile.view()), stored);
        QCOMPARE(ToQString(kelmorra::Settings.PeopleFile.view()), stored);
        const QByteArray written = folder.read(stored);
        QCOMPARE(written, Bytes(kelmorra::SerializePeople(kelmorra::PeopleDb)));
        QVERIFY(written.contains("Jana"));
        // The start replaced the name of group 0. Finding the new name here shows that the
        // database in memory was written and not a copy of the old file.
        QVERIFY(written.contains("* nezaradene"));
        // The old file still has the old group name, so it was neither renamed nor rewritten.
        QCOMPARE(folder.read("osobne.dat"), Bytes(PeopleFile()));
    }

    void okWithTheSameNameWritesNoPeopleFile()
    {
        const DataFolder& folder = *m_folder;
        folder.write("nastav.dat", SettingsFile([](SettingsRecord& r) { r.PeopleFile.assign("moji.dat"); }));
        folder.write("moji.dat", PeopleFile());
        // With the default file gone, a write under the default name would show as an additional
        // entry in the listing below.
        folder.remove("osobne.dat");
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // The listing is taken after the start, so files the start itself creates do not count as
        // a difference.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);
        OpenSettings();
        // Typed and typed back: the box holds the name it had at the activation.
        Control<QLineEdit>("Edit2")->setText(QStringLiteral("iny.dat"));
        Control<QLineEdit>("Edit2")->setText(QStringLiteral("moji.dat"));
        ClickOk();

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
        // A rewrite would have changed the group 0 name, so equal bytes show that the file was
        // left alone.
        QCOMPARE(folder.read("moji.dat"), Bytes(PeopleFile()));
        QCOMPARE(StoredSettings(folder).PeopleFile.view(), std::string_view("moji.dat"));
    }

    void okStoresEveryControlAndRendersTodayAgain()
    {
        const DataFolder& folder = *m_folder;
        // A longer file loads normally and is written back at its 176 bytes.
        folder.write("nastav.dat", SettingsFile() + std::string(20, '\x7F'));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QCOMPARE(TextOf(Form1, "Label12"), QStringLiteral("Beltane"));
        OpenSettings();

        // Index 1 is Český. Only the control changes for now; the record is checked below before
        // "Ok" is clicked.
        Control<QComboBox>("ComboBox1")->setCurrentIndex(1);
        auto* traditions = Control<QComboBox>("ComboBox2");
        traditions->setFocus();
        // The text is selected so that the typed letters replace it. Return then settles the
        // completed entry as the current one.
        traditions->lineEdit()->selectAll();
        QTest::keyClicks(traditions->lineEdit(), QStringLiteral("staro")); // completed to the entry
        QTest::keyClick(traditions->lineEdit(), Qt::Key_Return);
        QCOMPARE(traditions->currentIndex(), 1);
        // Flag 0 goes from 1 to 0 and, on the next line, flag 2 from 0 to 1. The first four flags
        // become 0, 0, 1, 0.
        ToggleLanguage(0);
        ToggleLanguage(2);
        Control<QCheckBox>("CheckBox1")->click();
        Control<QLineEdit>("Edit1")->setText(QStringLiteral("77"));
        // Nothing but the transparency acts before "Ok".
        QCOMPARE(kelmorra::Settings.MainCalendar, 0);
        QCOMPARE(TextOf(Form1, "Label9"), QStringLiteral("Slovenský"));
        ClickOk();

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(folder.read("nastav.dat").size(), 176);
        const SettingsRecord stored = StoredSettings(folder);
        QCOMPARE(stored.AlphaOn, 1);
        QCOMPARE(stored.AlphaValue, 77);
        QCOMPARE(stored.MainCalendar, 1);
        QCOMPARE(stored.ShowMode, 0);
        QCOMPARE(stored.PeopleFile.view(), std::string_view("osobne.dat"));
        QCOMPARE(stored.GreatDaySet, 1);
        const QByteArray firstFlags(reinterpret_cast<const char*>(stored.ShowLanguage), 4);
        // The length is given because the expected bytes begin with a zero.
        QCOMPARE(firstFlags, QByteArray("\0\0\1\0", 4));
        // The file must hold exactly what the program goes on working with.
        QCOMPARE(Image(stored), Image(kelmorra::Settings));

        // RefreshToday ran with the new settings: the main calendar, the ticked languages and the
        // great days of the Old Slavic year.
        QCOMPARE(TextOf(Form1, "Label9"), QStringLiteral("Český"));
        QCOMPARE(TextOf(Form1, "Label7"), QStringLiteral("Svátek práce"));
        // 1 May is no great day of set 1. The label falls back to the last one, of 21 March, and
        // the next labels show that of 21 June with its text from behind the hyphen.
        QCOMPARE(TextOf(Form1, "Label12"), QStringLiteral("Jarovít"));
        QCOMPARE(TextOf(Form1, "Label14"), QStringLiteral("Kupadlo"));
        QCOMPARE(TextOf(Form1, "Label16"), QStringLiteral("oheň"));
        // The report may be filled after the click has returned, so it is polled for. Once the
        // Polish line is there, the absence of the Slovak one can be checked at once.
        QTRY_VERIFY(ReportLines().contains(QStringLiteral("Poľský: Józef")));
        QVERIFY(!ReportLines().contains(QStringLiteral("Slovenský: Žigmund")));
        QVERIFY(OpacityIs(77 / 255.0));
    }

    void mainCalendarBeyondTheListSelectsNothing()
    {
        const DataFolder& folder = *m_folder;
        // Only indexes 0 to 2 exist. The stored 7 selects nothing, and "Ok" then stores the combo
        // box's -1 in its place.
        folder.write("nastav.dat", SettingsFile([](SettingsRecord& r) { r.MainCalendar = 7; }));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        QCOMPARE(Control<QComboBox>("ComboBox1")->currentIndex(), -1);
        ClickOk();

        QCOMPARE(StoredSettings(folder).MainCalendar, -1);
        // With -1 stored, the main window shows the first calendar and its name for the day.
        QCOMPARE(TextOf(Form1, "Label9"), QStringLiteral("Slovenský"));
        QCOMPARE(TextOf(Form1, "Label7"), QStringLiteral("Žigmund"));
    }

    void typedTextOfNoEntryStoresNothingSelected()
    {
        const DataFolder& folder = *m_folder;
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        auto* main = Control<QComboBox>("ComboBox1");
        // The text is set without Return. A text that matches no entry is stored as -1, while one
        // that equals an entry is stored as that entry's index, here 1.
        main->lineEdit()->setText(QStringLiteral("Klingonský"));
        Control<QComboBox>("ComboBox2")->lineEdit()->setText(QStringLiteral("Staroslovanské"));
        ClickOk();

        QCOMPARE(StoredSettings(folder).MainCalendar, -1);
        QCOMPARE(StoredSettings(folder).GreatDaySet, 1);
    }

    void listsTheFirst128OfferedCalendars()
    {
        const DataFolder& folder = *m_folder;
        // The hidden calendar comes first, so list row i is calendar i + 1 of the file. A mix-up
        // of the two numberings would show in the names K0 and K127.
        std::vector<FixtureCalendar> calendars{{"Skrytý", 0, {}}};
        for (int i = 0; i < 130; ++i)
            calendars.push_back({"K" + std::to_string(i), 1, {}});
        folder.write("ndata.dat", FixtureNameDayDb(calendars));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        auto* list = Control<QListWidget>("CheckListBox1");
        // 130 calendars are offered and 128 are listed, so the last row is 127. Its tick must
        // reach the record as well.
        QCOMPARE(list->count(), 128);
        QCOMPARE(Control<QComboBox>("ComboBox1")->count(), 128);
        QCOMPARE(list->item(0)->text(), QStringLiteral("K0"));
        QCOMPARE(list->item(127)->text(), QStringLiteral("K127"));
        ToggleLanguage(127);
        ClickOk();
        QCOMPARE(StoredSettings(folder).ShowLanguage[127], 1);
        // Still ticked from the settings file: storing the last flag leaves the first as it was.
        QCOMPARE(StoredSettings(folder).ShowLanguage[0], 1);
    }

    // Every row starts at position 60. A row that ends at 60 therefore shows that the text did not
    // move the track bar.
    void numberBoxMovesTheTrackBar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("errors");
        // clang-format off
        QTest::newRow("a number in range") << "128" << "128" << 128 << QStringList();
        // The bar stops at its end, and its new position is written back into the box, which is
        // why the shown text differs from the typed one.
        QTest::newRow("300 is pulled to 255") << "300" << "255" << 255 << QStringList();
        QTest::newRow("-5 is pulled to 0") << "-5" << "0" << 0 << QStringList();
        QTest::newRow("the track bar rewrites a sign") << "+7" << "7" << 7 << QStringList();
        QTest::newRow("an empty box is ignored") << "" << "" << 60 << QStringList();
        // Text that cannot be converted reports an error and stays in the box. The position and
        // the setting keep their last value.
        QTest::newRow("a lone minus") << "-" << "-" << 60 << QStringList{"'-' is not a valid integer value"};
        QTest::newRow("a letter") << "1a" << "1a" << 60 << QStringList{"'1a' is not a valid integer value"};
        // clang-format on
    }

    void numberBoxMovesTheTrackBar()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, position);
        QFETCH(QStringList, errors);
        const DataFolder& folder = *m_folder;
        const std::string settings = SettingsFile([](SettingsRecord& r) {
            r.AlphaOn = 1;
            r.AlphaValue = 60;
        });
        folder.write("nastav.dat", settings);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();

        Control<QLineEdit>("Edit1")->setText(text);
        QCOMPARE(ErrorBox::TakeRecorded(), errors);
        QCOMPARE(TextOf(Form2, "Edit1"), shown);
        QCOMPARE(Control<QSlider>("TrackBar1")->value(), position);
        // The value reaches the record in memory at once, but the file keeps its old bytes until
        // "Ok".
        QCOMPARE(int(kelmorra::Settings.AlphaValue), position);
        // Never shown below 20 %, whatever is stored.
        QVERIFY(OpacityIs(std::max(position, 51) / 255.0));
        QCOMPARE(folder.read("nastav.dat"), Bytes(settings));
    }

    void trackBarAndCheckBoxActOnTheMainWindow()
    {
        const DataFolder& folder = *m_folder;
        folder.write("nastav.dat", SettingsFile([](SettingsRecord& r) {
                         r.AlphaOn = 1;
                         r.AlphaValue = 60;
                     }));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        auto* trackBar = Control<QSlider>("TrackBar1");
        auto* number = Control<QLineEdit>("Edit1");

        // One step of the bar, 60 to 61, goes to the number box, the record and the window's
        // opacity together.
        QTest::keyClick(trackBar, Qt::Key_Right);
        QCOMPARE(number->text(), QStringLiteral("61"));
        QCOMPARE(int(kelmorra::Settings.AlphaValue), 61);
        QVERIFY(OpacityIs(61 / 255.0));
        QTest::keyClick(trackBar, Qt::Key_Home);
        QCOMPARE(number->text(), QStringLiteral("0"));
        QCOMPARE(int(kelmorra::Settings.AlphaValue), 0);
        // The record holds 0, but the window stays at the lowest opacity it is ever shown with, so
        // it cannot vanish.
        QVERIFY(OpacityIs(0.2));

        // Typed key by key: 3, 30, then 300 pulled down to 255.
        number->selectAll();
        // The old text is selected first, so the "3" replaces it. The third key makes 300, which
        // is out of range and is rewritten at once.
        QTest::keyClicks(number, QStringLiteral("300"));
        QCOMPARE(number->text(), QStringLiteral("255"));
        QCOMPARE(trackBar->value(), 255);
        QCOMPARE(int(kelmorra::Settings.AlphaValue), 255);

        auto* blending = Control<QCheckBox>("CheckBox1");
        number->setText(QStringLiteral("100"));
        // Unticking makes the window opaque but keeps the value 100, so the second click can bring
        // the same transparency back.
        blending->click();
        QVERIFY(OpacityIs(1.0));
        QCOMPARE(int(kelmorra::Settings.AlphaValue), 100);
        QCOMPARE(kelmorra::Settings.AlphaOn, 1); // stored only by "Ok"
        blending->click();
        QVERIFY(OpacityIs(100 / 255.0));

        // The check box converts the number box too: an error leaves the main window as it was.
        number->setText(QStringLiteral("x"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"'x' is not a valid integer value"});
        blending->click();
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"'x' is not a valid integer value"});
        // The box stays unticked although its handler failed. Control and window therefore
        // disagree: unticked, but still at 100 of 255.
        QVERIFY(!blending->isChecked());
        QVERIFY(OpacityIs(100 / 255.0));
    }

    void defaultThenCancel()
    {
        const DataFolder& folder = *m_folder;
        const std::string settings = SettingsFile([](SettingsRecord& r) {
            r.AlphaOn = 1;
            r.AlphaValue = 128;
            r.MainCalendar = 2;
            r.GreatDaySet = 1;
            r.PeopleFile.assign("moji.dat");
        });
        folder.write("nastav.dat", settings);
        folder.write("moji.dat", PeopleFile());
        // The name "osobne.dat" comes into the box through "Default". With the file removed, any
        // write under that name can be noticed.
        folder.remove("osobne.dat");
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QVERIFY(OpacityIs(128 / 255.0));
        OpenSettings();
        // An unsaved tick, made to show that "Default" leaves the language list as the user has
        // it.
        ToggleLanguage(1);
        Control<QPushButton>("Button3")->click();

        QCOMPARE(Control<QComboBox>("ComboBox1")->currentIndex(), 0);
        QCOMPARE(TextOf(Form2, "Edit2"), QStringLiteral("osobne.dat"));
        QCOMPARE(Control<QComboBox>("ComboBox2")->currentIndex(), 0);
        QVERIFY(!Control<QCheckBox>("CheckBox1")->isChecked());
        QCOMPARE(Control<QSlider>("TrackBar1")->value(), 201);
        QCOMPARE(TextOf(Form2, "Edit1"), QStringLiteral("201"));
        QCOMPARE(Ticks(), QVector<bool>({true, true, false})); // the language list is not touched
        QVERIFY(OpacityIs(1.0));
        // The transparency value goes into the record straight away through the track bar, while
        // the main calendar remains 2 until "Ok" would store it.
        QCOMPARE(int(kelmorra::Settings.AlphaValue), 201);
        QCOMPARE(kelmorra::Settings.MainCalendar, 2);

        Control<QPushButton>("Button2")->click();
        QVERIFY(!Form2->isVisible());
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        // Cancelling writes no file, but it does not take the transparency back either: the window
        // stays opaque and the record keeps 201 until the program loads its settings again.
        QCOMPARE(folder.read("nastav.dat"), Bytes(settings));
        QVERIFY(!folder.exists("osobne.dat"));
        QVERIFY(OpacityIs(1.0));
        QCOMPARE(int(kelmorra::Settings.AlphaValue), 201);
    }

    void cancelRefusesAnEmptyFileName()
    {
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        Control<QLineEdit>("Edit2")->clear();
        Control<QPushButton>("Button2")->click();
        // The empty name is refused even when cancelling: the message is reported and the window
        // stays open.
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"Políčko s menom súboru je prázdne!"});
        QVERIFY(Form2->isVisible());
    }

    void theMessageOfCancelCountsAsAnotherWindow()
    {
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        ToggleLanguage(1);
        Control<QLineEdit>("Edit2")->clear();

        // With recording off the message is a real modal box. It takes the activation away from
        // the settings window, which a recorded message does not do.
        ErrorBox::SetRecording(false);
        QString title, message;
        QTimer closer;
        // click() does not return while the box is open, so the timer closes it from within the
        // box's own event loop. It fires every 20 ms until a modal message box is found, and
        // qobject_cast gives null as long as there is none.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                message = box->text();
                box->accept();
            }
        });
        closer.start(20);
        Control<QPushButton>("Button2")->click();
        closer.stop();
        ErrorBox::SetRecording(true);

        QCOMPARE(title, QStringLiteral("Kelmorra"));
        QCOMPARE(message, QStringLiteral("Políčko s menom súboru je prázdne!"));
        QVERIFY(Form2->isVisible());
        // Back in the settings window its activation resets the controls from the record.
        QTRY_COMPARE(TextOf(Form2, "Edit2"), QStringLiteral("osobne.dat"));
        // The tick on the second language was never confirmed, so the new activation has dropped
        // it.
        QCOMPARE(Ticks(), QVector<bool>({true, false, false}));
    }

    void activationDropsUnconfirmedChanges()
    {
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        // Two unconfirmed changes, a tick and a combo box entry. Both must survive the drop-down
        // list and both must be gone after the change of window.
        ToggleLanguage(1);
        Control<QComboBox>("ComboBox1")->setCurrentIndex(2);

        // A drop-down list of the window is no other window.
        auto* traditions = Control<QComboBox>("ComboBox2");
        traditions->showPopup();
        Settle();
        traditions->hidePopup();
        Settle();
        QCOMPARE(Ticks(), QVector<bool>({true, true, false}));

        SwitchTo(Form1);
        SwitchTo(Form2);
        QCOMPARE(Ticks(), QVector<bool>({true, false, false}));
        QCOMPARE(Control<QComboBox>("ComboBox1")->currentIndex(), 0);
    }

    void okWithABadNumberStopsAfterStoringTheCheckBox()
    {
        const DataFolder& folder = *m_folder;
        const std::string settings = SettingsFile();
        folder.write("nastav.dat", settings);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        Control<QLineEdit>("Edit1")->setText(QStringLiteral("abc"));
        Control<QCheckBox>("CheckBox1")->click();
        Control<QComboBox>("ComboBox1")->setCurrentIndex(2);
        Control<QLineEdit>("Edit2")->setText(QStringLiteral("rodina.dat"));
        // Typing "abc" and clicking the check box have each reported an error. They are dropped
        // here so that the next check sees only the one from "Ok".
        ErrorBox::TakeRecorded();
        ClickOk();

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"'abc' is not a valid integer value"});
        QVERIFY(!Form2->isVisible());
        // "Ok" stores the check box first and then converts the number. The error ends it there:
        // AlphaOn is 1 in memory, the calendar is not stored and no file is written, yet the
        // window is closed.
        QCOMPARE(kelmorra::Settings.AlphaOn, 1);
        QCOMPARE(kelmorra::Settings.MainCalendar, 0);
        QCOMPARE(folder.read("nastav.dat"), Bytes(settings));
        QVERIFY(!folder.exists("rodina.dat"));
    }

    void defaultStopsWhereTheCheckBoxMeetsABadNumber()
    {
        const DataFolder& folder = *m_folder;
        folder.write("nastav.dat", SettingsFile([](SettingsRecord& r) {
                         r.AlphaOn = 1;
                         r.AlphaValue = 60;
                         r.GreatDaySet = 1;
                     }));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        Control<QLineEdit>("Edit1")->setText(QStringLiteral("x"));
        // Removes the error reported for the typed "x", so that exactly one remains from "Default"
        // itself.
        ErrorBox::TakeRecorded();
        Control<QPushButton>("Button3")->click();

        // Unticking the box runs its handler, whose error ends "Default" there.
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"'x' is not a valid integer value"});
        // The great-day box is reset before the check box, so it already shows entry 0. The track
        // bar comes later and stays at 60 instead of going to 201.
        QCOMPARE(Control<QComboBox>("ComboBox2")->currentIndex(), 0);
        QVERIFY(!Control<QCheckBox>("CheckBox1")->isChecked());
        // The handler failed before it could make the window opaque, so the opacity is still 60 of
        // 255.
        QVERIFY(OpacityIs(60 / 255.0));
        QCOMPARE(Control<QSlider>("TrackBar1")->value(), 60);
        QCOMPARE(TextOf(Form2, "Edit1"), QStringLiteral("x"));
    }

    void okRefusesAnEmptyFileName()
    {
        const DataFolder& folder = *m_folder;
        const std::string settings = SettingsFile();
        folder.write("nastav.dat", settings);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenSettings();
        Control<QLineEdit>("Edit2")->clear();
        // A second change next to the empty name. It must stay out of the record, which shows that
        // the name is checked before anything is stored.
        Control<QComboBox>("ComboBox2")->setCurrentIndex(1);
        ClickOk();

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"Políčko s menom súboru je prázdne!"});
        QVERIFY(Form2->isVisible());
        QCOMPARE(folder.read("nastav.dat"), Bytes(settings));
        QCOMPARE(kelmorra::Settings.PeopleFile.str(), std::string("osobne.dat"));
        QCOMPARE(kelmorra::Settings.GreatDaySet, 0);
        // The old group 0 name is still in the file, so the people database was not written
        // either.
        QCOMPARE(folder.read("osobne.dat"), Bytes(PeopleFile()));
    }

private:
    // An optional, so that init can build a new folder for each case and cleanup can remove it
    // while the test object lives on.
    std::optional<DataFolder> m_folder;
};

KELMORRA_UI_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
