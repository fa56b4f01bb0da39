// SPDX-License-Identifier: GPL-3.0-or-later
// The name-day picker, started from the record editor.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit6.h"
#include "widgets/QtText.h"
#include "widgets/SpinEdit.h"

#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Day numbers: 5 = 5.1, 10 = 10.1, 60 = 1.3, 200 = 19.7, 300 = 27.10, 358 = 24.12.
const std::vector<FixtureCalendar> kCalendars = {
    {"Slovenský", 1, {{358, "Adam"}, {10, "Adam"}, {60, "Eva, Zuzana"}, {70, "adam"}}},
    {"Maďarský", 1, {{300, "Adam"}}},
    {"Český", 1, {{5, "Adam"}, {6, "Adam  "}}},
    {"Slovenský", 0, {{200, "Zuzana"}}},
};

// Opens the people window from the main form and then the record editor from there. The later
// helpers need Form3 open. A failed QVERIFY in a helper returns from that helper only, so the
// calling case goes on.
void StartWithEditor()
{
    Click(Child<QToolButton>(Form1, "SpeedButton2"));
    Click(Child<QPushButton>(Form4, "Button1"));
    QVERIFY(Form3->isVisible());
}

// Looks `name` up with the editor's "Meniny" button, which gives the picker the keyboard.
void LookUp(const QString& name)
{
    // setText fills the box without key events and without moving the focus, so the search comes
    // from the button click that follows.
    Child<QLineEdit>(Form3, "Edit1")->setText(name);
    Click(Child<QPushButton>(Form3, "Button2"));
    QVERIFY(Form6->isVisible());
    // Visible is not enough here: the picker must also be the active window and hold the focus
    // widget, in contrast to the way it comes up when the first-name box is left.
    QVERIFY(Form6->isActiveWindow());
    QVERIFY(Form6->isAncestorOf(QApplication::focusWidget()));
}

// Types `text` wherever the keyboard focus is, key by key, as a user does.
void TypeAtFocus(const QString& text)
{
    for (const QChar c : text) {
        // The target is looked up again for each character, because a key may move the focus or
        // close a window. The next character then goes where a user's key would go.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        // The character travels in the event's text and the key code stays unknown, so letters
        // such as "č" can be sent as well.
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    Settle();
}

QListWidget* Hits() { return Child<QListWidget>(Form6, "ListBox1"); }
int DayBox() { return Child<SpinEdit>(Form6, "SpinEdit1")->value(); }
int MonthBox() { return Child<SpinEdit>(Form6, "SpinEdit2")->value(); }
// Day and month as the editor shows them. Both read "00" until a date has been taken over.
QStringList EditorNameDay() { return {TextOf(Form3, "Label13"), TextOf(Form3, "Label14")}; }

} // namespace

class PeopleLookupTest : public QObject {
    Q_OBJECT
private:
    // The folder must outlive the running program, so cleanup stops the program before it resets
    // this pointer.
    std::unique_ptr<DataFolder> m_folder;

private slots:
    // The files are written before the program starts, since the start reads them. A case that
    // needs other data has to stop the program, write again and restart.
    void init()
    {
        m_folder = std::make_unique<DataFolder>();
        WritePeopleFixture(*m_folder, FixturePeopleFile(), kCalendars);
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList());
        StartWithEditor();
    }

    void cleanup()
    {
        StopProgram();
        m_folder.reset();
    }

    void findsEveryCalendarInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        // Hits go calendar by calendar and by day within one, so 5. 1 comes last although it is
        // the earliest date. Day 70 ("adam") and day 6 (two trailing spaces) are left out because
        // the comparison is exact. The boxes take the first hit, 10 and 1.
        QTest::newRow("three calendars, two days in the first, in day order")
            << "Adam" << QStringList({"Slovenský 10. 1", "Slovenský 24. 12", "Maďarský 27. 10", "Český 5. 1"}) << 10
            << 1;
        // The fourth calendar carries flag 0 and is still searched. It shares its name with the
        // first, so the line looks as if it came from there. Day 200 is 19 July, as 181 days end
        // with June.
        QTest::newRow("a supplementary calendar is searched too")
            << "Zuzana" << QStringList({"Slovenský 19. 7"}) << 19 << 7;
        // Without a hit the list is empty and both boxes show 1.
        QTest::newRow("another letter case does not match") << "ADAM" << QStringList() << 1 << 1;
        // One trailing space equals neither "Adam" nor the entry of day 6, which ends in two.
        QTest::newRow("a trailing space does not match") << "Adam " << QStringList() << 1 << 1;
        QTest::newRow("one name of several in an entry does not match") << "Eva" << QStringList() << 1 << 1;
        QTest::newRow("the whole entry matches") << "Eva, Zuzana" << QStringList({"Slovenský 1. 3"}) << 1 << 3;
    }

    void findsEveryCalendarInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(int, day);
        QFETCH(int, month);
        LookUp(name);
        QCOMPARE(Lines(Hits()), lines);
        QCOMPARE(TextOf(Form6, "Label4"), name);
        QCOMPARE(TextOf(Form6, "Label10"), QString::number(lines.size()));
        // The list, the label and HitCount() must agree on the number of hits.
        QCOMPARE(Form6->HitCount(), std::size_t(lines.size()));
        QCOMPARE(DayBox(), day);
        QCOMPARE(MonthBox(), month);
        // The boxes already show the first hit, yet no line may be selected: selecting a line is
        // what picks a date and closes the picker.
        QVERIFY(Hits()->selectedItems().isEmpty());
        // Nothing is taken over until the user picks.
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
    }

    void clickingALinePicksItsDate()
    {
        LookUp(QStringLiteral("Adam"));
        // Row 2 is "Maďarský 27. 10", the third of the four hits for "Adam".
        ClickLine(Hits(), 2);
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"27", "10"}));

        // A new search fills the list without picking anything.
        LookUp(QStringLiteral("Adam"));
        QVERIFY(Hits()->selectedItems().isEmpty());
        // The earlier pick stays in the editor while the new search is open, although the boxes
        // have gone back to the first hit.
        QCOMPARE(EditorNameDay(), QStringList({"27", "10"}));
        // Row 3 is "Český 5. 1". A double click has to end with the same result as a single one.
        DoubleClickLine(Hits(), 3);
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"5", "1"}));
    }

    void movingTheSelectionWithTheKeyboardPicks()
    {
        // The first arrow key selects the first line: the picker comes up with no current line.
        LookUp(QStringLiteral("Adam"));
        Hits()->setFocus(Qt::TabFocusReason);
        // Letters select no line ("M" would be the first line of "Maďarský").
        TypeAtFocus(QStringLiteral("Ma"));
        // Had a letter selected a line, the picker would have closed and the editor would no
        // longer show "00".
        QVERIFY(Form6->isVisible());
        QVERIFY(Hits()->selectedItems().isEmpty());
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
        QTest::keyClick(Hits(), Qt::Key_Down);
        Settle();
        QVERIFY(!Form6->isVisible());
        // Row 0 is "Slovenský 10. 1", so the Down key picked the first line and did not skip to
        // the second.
        QCOMPARE(EditorNameDay(), QStringList({"10", "1"}));
    }

    void zatvorTakesOverTheDateInTheBoxes()
    {
        // No entry holds this name, so the boxes stay at 1 and 1, and the button takes over
        // exactly that.
        LookUp(QStringLiteral("Nikto"));
        QCOMPARE(Hits()->count(), 0);
        Click(Child<QPushButton>(Form6, "Button1"));
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"1", "1"}));

        LookUp(QStringLiteral("Adam"));
        // The search has put 10 and 1 into the boxes. The typed values replace them: 40 arrives in
        // the editor as 31, while 3 is within range and arrives unchanged.
        TypeInto(Child<SpinEdit>(Form6, "SpinEdit1"), QStringLiteral("40"));
        TypeInto(Child<SpinEdit>(Form6, "SpinEdit2"), QStringLiteral("3"));
        Click(Child<QPushButton>(Form6, "Button1"));
        QCOMPARE(EditorNameDay(), QStringList({"31", "3"}));
    }

    void theCloseBoxTakesNothingOver()
    {
        LookUp(QStringLiteral("Adam"));
        // The 7 differs from the 10 found by the search, and neither may reach the editor when the
        // window is closed this way.
        TypeInto(Child<SpinEdit>(Form6, "SpinEdit1"), QStringLiteral("7"));
        Form6->close();
        Settle();
        QVERIFY(!Form6->isVisible());
        QVERIFY(Form3->isActiveWindow());
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
    }

    // Leaving the first-name box brings the picker up, but the keyboard stays in the editor: the
    // surname typed next lands in its box, and a line clicked afterwards is what "Pridaj" stores.
    void leavingTheFirstNameBoxKeepsTheKeyboardInTheEditor_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("Tab") << true;
        QTest::newRow("a click on Priezvisko") << false;
    }
    void leavingTheFirstNameBoxKeepsTheKeyboardInTheEditor()
    {
        QFETCH(bool, byTab);
        // Both rows end with the focus in the surname box: Tab moves there from the first-name
        // box, and the click lands on it directly.
        auto* first = Child<QLineEdit>(Form3, "Edit1");
        auto* surname = Child<QLineEdit>(Form3, "Edit2");
        TypeInto(first, QStringLiteral("Adam"));
        if (byTab)
            QTest::keyClick(first, Qt::Key_Tab);
        else
            QTest::mouseClick(surname, Qt::LeftButton);
        Settle();
        QVERIFY(Form6->isVisible());
        QCOMPARE(Lines(Hits()).size(), 4);
        QVERIFY(Form3->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), surname);

        // The text goes to the focus widget and not to a named box, so it would end up in the
        // picker if that had taken the keyboard.
        TypeAtFocus(QStringLiteral("Kováčová"));
        QCOMPARE(surname->text(), QStringLiteral("Kováčová"));
        QCOMPARE(first->text(), QStringLiteral("Adam"));
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
        QVERIFY(Form6->isVisible());

        ClickLine(Hits(), 2);
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"27", "10"}));
        QVERIFY(Form3->isActiveWindow());
        Click(Child<QPushButton>(Form3, "Button1"));
        QVERIFY(!Form3->isVisible());
        QCOMPARE(kelmorra::PeopleDb.PersonCount, 1);
        const kelmorra::PersonRecord& stored = kelmorra::PeopleDb.Persons[0];
        QCOMPARE(ToQString(stored.FirstName.view()), QStringLiteral("Adam"));
        QCOMPARE(ToQString(stored.Surname.view()), QStringLiteral("Kováčová"));
        QCOMPARE(stored.Events[1].Day, 27);
        // The stored month counts from 0, so October is 9 here while the editor shows 10. The day
        // is stored as shown.
        QCOMPARE(stored.Events[1].Month, 9);
    }

    // "Pridaj" clicked straight from the first-name box: the record is stored as typed and no picker
    // is left behind for an editor that is gone.
    void pridajStraightFromTheFirstNameBoxLeavesNoPicker()
    {
        TypeInto(Child<QLineEdit>(Form3, "Edit1"), QStringLiteral("Adam"));
        Click(Child<QPushButton>(Form3, "Button1"));
        Settle();
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form6->isVisible());
        QCOMPARE(kelmorra::PeopleDb.PersonCount, 1);
        QCOMPARE(ToQString(kelmorra::PeopleDb.Persons[0].FirstName.view()), QStringLiteral("Adam"));
        // Day 0 means that no name day was chosen, although the search for "Adam" has hits.
        QCOMPARE(kelmorra::PeopleDb.Persons[0].Events[1].Day, 0);

        // What the stale picker would still do reaches no editor.
        Form6->Button1Click();
        ClickLine(Hits(), 0);
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
        QVERIFY(!Form3->isVisible());
    }

    // Every way the editing ends hides the picker and cuts it off from the editor.
    void thePickerEndsWithItsEditing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("editorOpen"); // the editor is still open afterwards
        QTest::newRow("Pridaj") << "Pridaj" << false;
        QTest::newRow("Zatvor") << "Zatvor" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("the close box") << "close" << false;
        QTest::newRow("Edituj on another record") << "Edituj" << true;
        QTest::newRow("a double click on another record") << "double click" << true;
    }
    void thePickerEndsWithItsEditing()
    {
        QFETCH(QString, how);
        QFETCH(bool, editorOpen);
        // init has already started the program on an empty people file. It is restarted here so
        // that a record exists for the two ways that open another one.
        StopProgram();
        kelmorra::PersonRecord eva = FixturePerson("Eva", "Prvá");
        eva.Events[1].Day = 3;
        // Month 5 is June, as stored months count from 0. The editor therefore shows "3" and "6"
        // for this record.
        eva.Events[1].Month = 5;
        WritePeopleFixture(*m_folder, FixturePeopleFile({eva}), kCalendars);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        StartWithEditor();
        LookUp(QStringLiteral("Adam"));
        // The picker has the keyboard after LookUp. The editor is made active again so that each
        // way of ending starts from there with the picker still up.
        Form3->activateWindow();
        Settle();

        auto* records = Child<QListWidget>(Form4, "ListBox1");
        if (how == "Pridaj") {
            Click(Child<QPushButton>(Form3, "Button1"));
        } else if (how == "Zatvor") {
            Click(Child<QPushButton>(Form3, "Button3"));
        } else if (how == "Esc") {
            QTest::keyClick(Form3, Qt::Key_Escape);
        } else if (how == "close") {
            Form3->close();
        } else if (how == "Edituj") {
            ClickLine(records, 0);
            Click(Child<QPushButton>(Form4, "Button4"));
        } else {
            DoubleClickLine(records, 0);
        }
        Settle();
        QCOMPARE(Form3->isVisible(), editorOpen);
        QVERIFY(!Form6->isVisible());
        const QStringList before = EditorNameDay();
        QCOMPARE(before, editorOpen ? QStringList({"3", "6"}) : QStringList({"00", "00"}));

        // The handlers are called directly because the picker is hidden. The editor's labels must
        // not change, neither the cleared ones nor those of the newly opened record.
        Form6->Button1Click();
        Form6->ListBox1Click();
        QCOMPARE(EditorNameDay(), before);
    }

    void everyHitHasItsLine()
    {
        StopProgram();
        std::map<int, std::string> everyDay;
        for (int j = 1; j <= 365; ++j)
            everyDay[j] = "Mária";
        WritePeopleFixture(*m_folder, FixturePeopleFile(),
                           {{"Slovenský", 1, everyDay}, {"Český", 1, {{100, "Mária"}}}});
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        StartWithEditor();
        LookUp(QStringLiteral("Mária"));
        // 365 hits in the first calendar and one in the second. The list must not stop at some
        // smaller limit.
        QCOMPARE(Hits()->count(), 366);
        QCOMPARE(TextOf(Form6, "Label10"), QStringLiteral("366"));
        Hits()->scrollToBottom();
        // Row 365 is the last line, from the second calendar. Day 100 is 10 April, since March
        // ends with day 90. The list is scrolled first so that the line is in view for the click.
        ClickLine(Hits(), 365);
        QCOMPARE(EditorNameDay(), QStringList({"10", "4"}));
    }
};

KELMORRA_UI_TEST_MAIN(PeopleLookupTest)
#include "engine/state.h"
#include "tst_people_lookup.moc"
