// SPDX-License-Identifier: GPL-3.0-or-later
// The record editor and the group dialog, driven through their controls.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

using kelmorra::PeopleDb;

namespace {

// "Jana" has her name day on 24 May (day 144) in the only calendar.
const std::vector<FixtureCalendar> kCalendars = {{"Slovenský", 1, {{144, "Jana"}}}};

// Months are stored counted from 0, so 24 May is written as day 24, month 4. The label is assigned
// as raw bytes without conversion, so text with accents would have to pass through Cp1250FromUtf8
// first, as the surname of the expected record does. Values wider than the field are cut by the
// casts.
void SetEvent(kelmorra::PersonEvent& event, int day, int month0, int year, const char* label, int enabled, int warn)
{
    event.Day = static_cast<std::uint8_t>(day);
    event.Month = static_cast<std::uint8_t>(month0);
    event.Year = static_cast<std::uint16_t>(year);
    event.Label.assign(label);
    event.Enabled = static_cast<std::uint8_t>(enabled);
    event.WarnIndex = static_cast<std::uint8_t>(warn);
}

// Makes a deep copy of the record's memory, so the result can serve as a snapshot taken before the
// record changes. Comparing two such copies compares the full object, including the bytes behind
// the end of a short text, and not just what the fields read as.
QByteArray BytesOf(const kelmorra::PersonRecord& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

// Opens the records list from the main window and a blank editor from the list.
void OpenBlankEditor()
{
    // The records list has to be open first, because the button that opens a blank editor sits in
    // it.
    Click(Child<QToolButton>(Form1, "SpeedButton2"));
    Click(Child<QPushButton>(Form4, "Button1"));
    // A failed QVERIFY in a helper returns from the helper alone. The calling test is marked as
    // failed but carries on with its next line.
    QVERIFY(Form3->isVisible());
}

// `line` counts from 0 in the order of the list. The line is clicked before Button4 because
// editing works on the selected row. Tests also call this right after storing a record, to read
// back what was stored.
void OpenEditorOnLine(int line)
{
    Click(Child<QToolButton>(Form1, "SpeedButton2"));
    ClickLine(Child<QListWidget>(Form4, "ListBox1"), line);
    Click(Child<QPushButton>(Form4, "Button4"));
    QVERIFY(Form3->isVisible());
}

// The same button stores in both modes: after OpenBlankEditor it appends a record, after
// OpenEditorOnLine it overwrites the opened one and leaves the count as it was.
void PressPridaj() { Click(Child<QPushButton>(Form3, "Button1")); }

// Splitting into lines makes contains() compare whole lines, so a name counts as reported when it
// fills a line of its own, not when it is part of a longer one.
QStringList ReportLines() { return Child<QTextEdit>(Form1, "RichEdit1")->toPlainText().split(u'\n'); }

} // namespace

// Each test writes its own data folder, starts the program on a fixed date, works the global
// forms, and then checks PeopleDb, the controls or the file.
class PeopleEditorTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also when a failed check left
    // the function early, so the next test can start the program anew.
    void cleanup() { StopProgram(); }

    void addingAPersonWithANameDayPickReachesTheFileAndTheReport()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(), kCalendars);
        // The fixed date matters for the end of this test: 20 May lies four days before the name
        // day on 24 May.
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList());
        OpenBlankEditor();

        TypeInto(Child<QLineEdit>(Form3, "Edit1"), QStringLiteral("Jana"));
        // Typing alone does not open the picker. It opens when the focus leaves the first name
        // box, which Tab brings about here.
        QTest::keyClick(Child<QLineEdit>(Form3, "Edit1"), Qt::Key_Tab);
        Settle();
        QVERIFY(Form6->isVisible());
        auto* hits = Child<QListWidget>(Form6, "ListBox1");
        // Day 144 counted from 1 January as day 1, without a leap day, leaves 144 - (31 + 28 + 31
        // + 30) = 24, hence 24 May. The picker shows the month counted from 1.
        QCOMPARE(Lines(hits), QStringList({"Slovenský 24. 5"}));
        // One click on a hit closes the picker and hands its day and month to the editor's two
        // labels.
        ClickLine(hits, 0);
        QVERIFY(!Form6->isVisible());
        QCOMPARE(TextOf(Form3, "Label13"), QStringLiteral("24"));
        QCOMPARE(TextOf(Form3, "Label14"), QStringLiteral("5"));

        TypeInto(Child<QLineEdit>(Form3, "Edit2"), QStringLiteral("Nová"));
        PressPridaj();
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Lines(Child<QListWidget>(Form4, "ListBox1")), QStringList({"Jana Nová"}));
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("1"));
        // Storing updates the list window at once, but the report in the main window does not show
        // the person until the list is closed with Button3.
        QVERIFY(!ReportLines().contains(QStringLiteral("Jana Nová")));

        Click(Child<QPushButton>(Form4, "Button3"));
        QVERIFY(!Form4->isVisible());
        const QByteArray file = folder.read("osobne.dat");
        // 1058 bytes is the size of a file without records, and 284 is one PersonRecord. The byte
        // comparison below would fail on a record of another size.
        QCOMPARE(file.size(), 1058 + 284);
        QCOMPARE(file.at(0), '\1');
        // Fields not set here keep the values of a fresh PersonRecord, so the comparison also
        // proves that the editor left them at those values.
        kelmorra::PersonRecord expected;
        expected.FirstName.assign("Jana");
        expected.Surname.assign(kelmorra::Cp1250FromUtf8("Nová"));
        expected.GroupNo = 1;
        SetEvent(expected.Events[0], 1, 0, 1980, "Narodeniny", 1, 6);
        // The pick supplies just the day and month. The year stays 0, and the tick and warning
        // index 3 are the same as for a name day that was not looked up.
        SetEvent(expected.Events[1], 24, 4, 0, "Meniny", 1, 3);
        // Rows that are not ticked are still stored, with 1 January 1980 and an empty label.
        for (int k = 2; k < 6; ++k)
            SetEvent(expected.Events[k], 1, 0, 1980, "", 0, 0);
        QCOMPARE(file.mid(1058), BytesOf(expected));

        // Back in the main window, the name day four days ahead is inside its four-day window.
        QTRY_VERIFY(ReportLines().contains(QStringLiteral("Jana Nová")));
        // 24 - 20 gives the 4 days. The leading space belongs to the line, as whole lines are
        // compared.
        QVERIFY(ReportLines().contains(QStringLiteral(" bude mať sviatok \"Meniny\" už o 4 dni.  (24.5)")));
    }

    void aNameDayNeverLookedUpIsStoredAsDayZeroMonth255()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenBlankEditor();
        TypeInto(Child<QLineEdit>(Form3, "Edit2"), QStringLiteral("Bez mena"));
        PressPridaj();
        QCOMPARE(PeopleDb.PersonCount, 1);
        // Events[1] is the name day and Events[0] the birthday; the remaining four are the free
        // rows.
        const kelmorra::PersonEvent& nameDay = PeopleDb.Persons[0].Events[1];
        QCOMPARE(nameDay.Day, 0);
        // The stored month is one less than the shown one, and 0 - 1 in an unsigned byte wraps
        // round to 255.
        QCOMPARE(nameDay.Month, 255);
        QCOMPARE(nameDay.Enabled, 1);
        QCOMPARE(nameDay.WarnIndex, 3);

        OpenEditorOnLine(0);
        QCOMPARE(TextOf(Form3, "Label13"), QStringLiteral("0"));
        // Loading adds the 1 back in a wider type, so 255 shows as 256 and not as 0. Storing takes
        // it off again, 256 - 1 = 255, so opening and saving such a record does not change it.
        QCOMPARE(TextOf(Form3, "Label14"), QStringLiteral("256"));
        PressPridaj();
        QCOMPARE(PeopleDb.PersonCount, 1);
        QCOMPARE(PeopleDb.Persons[0].Events[1].Day, 0);
        QCOMPARE(PeopleDb.Persons[0].Events[1].Month, 255);
    }

    void freeRowsFollowTheirTickBoxesAndYearsArePulledIntoRange()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenBlankEditor();
        // These five controls make up the last free row, which is stored in Events[5] and ruled by
        // CheckBox7. The loops print the object name, since one line checks all five.
        const QList<QWidget*> row6 = {Child<QWidget>(Form3, "Edit9"), Child<QWidget>(Form3, "SpinEdit12"),
                                      Child<QWidget>(Form3, "ComboBox6"), Child<QWidget>(Form3, "SpinEdit13"),
                                      Child<QWidget>(Form3, "ComboBox13")};
        for (QWidget* control : row6)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));

        Click(Child<QCheckBox>(Form3, "CheckBox7"));
        for (QWidget* control : row6)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        // In the birthday's row only the warning list follows the tick box.
        Click(Child<QCheckBox>(Form3, "CheckBox1"));
        QVERIFY(!Child<QComboBox>(Form3, "ComboBox8")->isEnabled());
        QVERIFY(!Child<QLineEdit>(Form3, "Edit4")->isEnabled());
        // The birthday's date stays editable with its box unticked, so its year can still be typed
        // below and is stored along with Enabled 0.
        QVERIFY(Child<SpinEdit>(Form3, "SpinEdit1")->isEnabled());

        TypeInto(Child<QLineEdit>(Form3, "Edit9"), QStringLiteral("Svadba"));
        // The values typed from here on lie outside what is stored: the year 2031 becomes 2030 in
        // both rows, and the day 0 becomes 1.
        TypeInto(Child<SpinEdit>(Form3, "SpinEdit2"), QStringLiteral("2031"));
        TypeInto(Child<SpinEdit>(Form3, "SpinEdit13"), QStringLiteral("2031"));
        TypeInto(Child<SpinEdit>(Form3, "SpinEdit12"), QStringLiteral("0"));
        TypeInto(Child<QLineEdit>(Form3, "Edit3"), QStringLiteral("Prezývka dlhšia než pole"));
        PressPridaj();

        const kelmorra::PersonRecord& record = PeopleDb.Persons[0];
        // The year is limited even though this event is switched off.
        QCOMPARE(record.Events[0].Year, 2030);
        QCOMPARE(record.Events[0].Enabled, 0);
        const kelmorra::PersonEvent& free = record.Events[5];
        QCOMPARE(free.Enabled, 1);
        QCOMPARE(free.Label.str(), std::string("Svadba"));
        QCOMPARE(free.Day, 1);
        QCOMPARE(free.Year, 2030);
        // 15 characters remain of the longer text: eight, a space and six. In the one-byte code
        // page that is also 15 bytes.
        QCOMPARE(record.Nickname.str(), kelmorra::Cp1250FromUtf8("Prezývka dlhšia"));

        // Loading a record sets the tick boxes, and the rows follow.
        OpenEditorOnLine(0);
        QVERIFY(Child<QWidget>(Form3, "SpinEdit13")->isEnabled());
        QVERIFY(!Child<QComboBox>(Form3, "ComboBox8")->isEnabled());
        Click(Child<QPushButton>(Form3, "Button3"));
        // A blank editor opened after a loaded record must start from the defaults again, not from
        // that record's tick boxes.
        Click(Child<QPushButton>(Form4, "Button1"));
        QVERIFY(!Child<QWidget>(Form3, "SpinEdit13")->isEnabled());
        QVERIFY(Child<QComboBox>(Form3, "ComboBox8")->isEnabled());
    }

    // `index` is the expected place in the group box and `storedAgain` the number written when the
    // record is saved untouched. GroupNo counts from 1 and the box from 0, so 2 gives index 1. The
    // number 9 exceeds the three groups, falls back to index 0 and is saved as 1, so saving alone
    // changes such a record.
    void groupNumberOpensAsStored_data()
    {
        QTest::addColumn<int>("groupNo");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("storedAgain");
        QTest::newRow("0 is no group: the box stays empty") << 0 << -1 << QString() << 0;
        QTest::newRow("2 is the second group") << 2 << 1 << QStringLiteral("Priatelia") << 2;
        QTest::newRow("3 is the last group") << 3 << 2 << QStringLiteral("Rodina") << 3;
        QTest::newRow("above the count shows the first group") << 9 << 0 << QStringLiteral("* nezaradene") << 1;
    }

    void groupNumberOpensAsStored()
    {
        QFETCH(int, groupNo);
        QFETCH(int, index);
        QFETCH(QString, shown);
        QFETCH(int, storedAgain);
        DataFolder folder;
        kelmorra::PersonRecord person = FixturePerson("Eva", "Malá");
        person.GroupNo = static_cast<std::uint8_t>(groupNo);
        // The first group is written as "x", yet the box is expected to show "* nezaradene": the
        // first name in the file gives way to the fixed one.
        WritePeopleFixture(folder, FixturePeopleFile({person}, {"x", "Priatelia", "Rodina"}), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenEditorOnLine(0);
        auto* groups = Child<QComboBox>(Form3, "ComboBox2");
        QCOMPARE(groups->count(), 3);
        QCOMPARE(groups->currentIndex(), index);
        QCOMPARE(groups->currentText(), shown);
        PressPridaj();
        QCOMPARE(PeopleDb.Persons[0].GroupNo, storedAgain);
    }

    void addingAGroupSelectsItUntilTheTableIsFull()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile({}, {"* nezaradene", "Priatelia"}), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenBlankEditor();
        auto* groups = Child<QComboBox>(Form3, "ComboBox2");
        QCOMPARE(groups->currentIndex(), 0);

        Click(Child<QToolButton>(Form3, "SpeedButton1"));
        QVERIFY(Form5->isVisible());
        TypeInto(Child<QLineEdit>(Form5, "Edit1"), QStringLiteral("Rodina"));
        Click(Child<QPushButton>(Form5, "Button2"));
        QVERIFY(!Form5->isVisible());
        QCOMPARE(groups->count(), 3);
        // The new group comes last and is selected at once: index 2 in the box, stored as GroupNo
        // 3.
        QCOMPARE(groups->currentIndex(), 2);
        QCOMPARE(groups->currentText(), QStringLiteral("Rodina"));
        QCOMPARE(PeopleDb.GroupCount, 3);
        QCOMPARE(PeopleDb.Groups.names[2].str(), std::string("Rodina"));
        PressPridaj();
        QCOMPARE(PeopleDb.Persons[0].GroupNo, 3);

        // "Zatvor" adds nothing; the box keeps the last name typed.
        Click(Child<QPushButton>(Form4, "Button1"));
        Click(Child<QToolButton>(Form3, "SpeedButton1"));
        QCOMPARE(TextOf(Form5, "Edit1"), QStringLiteral("Rodina"));
        Click(Child<QPushButton>(Form5, "Button1"));
        QVERIFY(!Form5->isVisible());
        QCOMPARE(PeopleDb.GroupCount, 3);

        // Raising the count directly reaches the limit without adding 29 groups. The box is not
        // refilled by this and keeps its three items, so an unwanted addition would show in either
        // number.
        PeopleDb.GroupCount = 32;
        Click(Child<QToolButton>(Form3, "SpeedButton1"));
        Click(Child<QPushButton>(Form5, "Button2"));
        QCOMPARE(PeopleDb.GroupCount, 32);
        QCOMPARE(groups->count(), 3);
    }

    void deletingAGroupMovesTheLastOneIntoItsPlace()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile({}, {"* nezaradene", "Priatelia", "Rodina", "Škola"}), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenBlankEditor();
        auto* groups = Child<QComboBox>(Form3, "ComboBox2");
        auto* remove = Child<QToolButton>(Form3, "SpeedButton2");
        // Reads the names from the box, so the order on screen is checked apart from the order in
        // PeopleDb.Groups.
        auto items = [&] {
            QStringList names;
            for (int i = 0; i < groups->count(); ++i)
                names << groups->itemText(i);
            return names;
        };

        // Removing index 1 of four moves "Škola" from index 3 to index 1, while "Rodina" keeps
        // index 2. The selection then returns to the first group.
        groups->setCurrentIndex(1);
        Click(remove);
        QCOMPARE(items(), QStringList({"* nezaradene", "Škola", "Rodina"}));
        QCOMPARE(groups->currentIndex(), 0);
        QCOMPARE(PeopleDb.GroupCount, 3);
        QCOMPARE(PeopleDb.Groups.names[1].str(), kelmorra::Cp1250FromUtf8("Škola"));

        // The first group stays.
        Click(remove);
        QCOMPARE(items(), QStringList({"* nezaradene", "Škola", "Rodina"}));
        QCOMPARE(PeopleDb.GroupCount, 3);

        // The last group has no successor to move, so the table just gets shorter.
        groups->setCurrentIndex(2);
        Click(remove);
        QCOMPARE(items(), QStringList({"* nezaradene", "Škola"}));
        QCOMPARE(PeopleDb.GroupCount, 2);
    }

    void everyMoveOutOfTheFirstNameBoxLooksTheNameUp()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenBlankEditor();
        auto* first = Child<QLineEdit>(Form3, "Edit1");
        TypeInto(first, QStringLiteral("Jana"));
        Click(Child<QLineEdit>(Form3, "Edit2"));
        QVERIFY(Form6->isVisible());
        // Label10 shows the number of hits: 1 here, and 0 for the unknown name at the end.
        QCOMPARE(TextOf(Form6, "Label10"), QStringLiteral("1"));

        // Closed by its close box, the picker leaves the editor active; leaving the unchanged box
        // again looks it up again.
        Form6->close();
        // Closing a window hands the activation back through events, which have to be processed
        // before the active window can be checked.
        Settle();
        QVERIFY(!Form6->isVisible());
        QVERIFY(Form3->isActiveWindow());
        // Returns the focus to the box without typing, so the next move out of it happens with
        // unchanged text.
        Click(first);
        Click(Child<QLineEdit>(Form3, "Edit3"));
        QVERIFY(Form6->isVisible());
        Form6->close();
        Settle();

        // Another window taking the focus is not leaving the box.
        Click(first);
        Form1->activateWindow();
        Settle();
        QVERIFY(!Form6->isVisible());

        // "Meniny" looks up whatever the box holds.
        first->setText(QStringLiteral("Nikto"));
        Click(Child<QPushButton>(Form3, "Button2"));
        // The picker also opens for a name without a hit.
        QVERIFY(Form6->isVisible());
        QCOMPARE(TextOf(Form6, "Label4"), QStringLiteral("Nikto"));
        QCOMPARE(TextOf(Form6, "Label10"), QStringLiteral("0"));
    }

    void aFullTableTakesNoFurtherRecord()
    {
        DataFolder folder;
        // 254 records leave one place free. With 255 the list would refuse to open a blank editor
        // and the check made while storing would not be reached.
        std::vector<kelmorra::PersonRecord> persons(254, FixturePerson("Ján", "Plný"));
        WritePeopleFixture(folder, FixturePeopleFile(persons), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenBlankEditor();
        // The table fills while the editor is open, as an import would fill it.
        PeopleDb.PersonCount = 255;
        PeopleDb.Persons[254] = FixturePerson("Posledný", "Záznam");
        // Taken before the button is pressed. It reveals a store that leaves the count at 255 but
        // overwrites the last record.
        const QByteArray last = BytesOf(PeopleDb.Persons[254]);
        TypeInto(Child<QLineEdit>(Form3, "Edit2"), QStringLiteral("Navyše"));
        PressPridaj();
        QCOMPARE(PeopleDb.PersonCount, 255);
        QCOMPARE(BytesOf(PeopleDb.Persons[254]), last);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// below it.
KELMORRA_UI_TEST_MAIN(PeopleEditorTest)
#include "engine/state.h"
#include "tst_people_editor.moc"
