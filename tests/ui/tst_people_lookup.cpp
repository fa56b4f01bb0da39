// The name-day picker, started from the record editor.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit6.h"
#include "widgets/SpinEdit.h"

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

void StartWithEditor()
{
    Click(Child<QToolButton>(Form1, "SpeedButton2"));
    Click(Child<QPushButton>(Form4, "Button1"));
    QVERIFY(Form3->isVisible());
}

// Looks `name` up with the editor's "Meniny" button.
void LookUp(const QString& name)
{
    Child<QLineEdit>(Form3, "Edit1")->setText(name);
    Click(Child<QPushButton>(Form3, "Button2"));
    QVERIFY(Form6->isVisible());
}

QListWidget* Hits() { return Child<QListWidget>(Form6, "ListBox1"); }
int DayBox() { return Child<SpinEdit>(Form6, "SpinEdit1")->value(); }
int MonthBox() { return Child<SpinEdit>(Form6, "SpinEdit2")->value(); }
QStringList EditorNameDay() { return {TextOf(Form3, "Label13"), TextOf(Form3, "Label14")}; }

} // namespace

class PeopleLookupTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DataFolder> m_folder;

private slots:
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
        QTest::newRow("three calendars, two days in the first, in day order")
            << "Adam" << QStringList({"Slovenský 10. 1", "Slovenský 24. 12", "Maďarský 27. 10", "Český 5. 1"}) << 10
            << 1;
        QTest::newRow("a supplementary calendar is searched too")
            << "Zuzana" << QStringList({"Slovenský 19. 7"}) << 19 << 7;
        QTest::newRow("another letter case does not match") << "ADAM" << QStringList() << 1 << 1;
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
        QCOMPARE(Form6->HitCount(), std::size_t(lines.size()));
        QCOMPARE(DayBox(), day);
        QCOMPARE(MonthBox(), month);
        QVERIFY(Hits()->selectedItems().isEmpty());
        // Nothing is taken over until the user picks.
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
    }

    void clickingALinePicksItsDate()
    {
        LookUp(QStringLiteral("Adam"));
        ClickLine(Hits(), 2);
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"27", "10"}));

        // A new search fills the list without picking anything.
        LookUp(QStringLiteral("Adam"));
        QVERIFY(Hits()->selectedItems().isEmpty());
        QCOMPARE(EditorNameDay(), QStringList({"27", "10"}));
        DoubleClickLine(Hits(), 3);
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"5", "1"}));
    }

    void movingTheSelectionWithTheKeyboardPicks()
    {
        // The first arrow key selects the first line: the picker comes up with no current line.
        LookUp(QStringLiteral("Adam"));
        Hits()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Hits(), Qt::Key_Down);
        Settle();
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"10", "1"}));
    }

    void zatvorTakesOverTheDateInTheBoxes()
    {
        LookUp(QStringLiteral("Nikto"));
        QCOMPARE(Hits()->count(), 0);
        Click(Child<QPushButton>(Form6, "Button1"));
        QVERIFY(!Form6->isVisible());
        QCOMPARE(EditorNameDay(), QStringList({"1", "1"}));

        LookUp(QStringLiteral("Adam"));
        TypeInto(Child<SpinEdit>(Form6, "SpinEdit1"), QStringLiteral("40"));
        TypeInto(Child<SpinEdit>(Form6, "SpinEdit2"), QStringLiteral("3"));
        Click(Child<QPushButton>(Form6, "Button1"));
        QCOMPARE(EditorNameDay(), QStringList({"31", "3"}));
    }

    void theCloseBoxTakesNothingOver()
    {
        LookUp(QStringLiteral("Adam"));
        TypeInto(Child<SpinEdit>(Form6, "SpinEdit1"), QStringLiteral("7"));
        Form6->close();
        Settle();
        QVERIFY(!Form6->isVisible());
        QVERIFY(Form3->isActiveWindow());
        QCOMPARE(EditorNameDay(), QStringList({"00", "00"}));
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
        QCOMPARE(Hits()->count(), 366);
        QCOMPARE(TextOf(Form6, "Label10"), QStringLiteral("366"));
        Hits()->scrollToBottom();
        ClickLine(Hits(), 365);
        QCOMPARE(EditorNameDay(), QStringList({"10", "4"}));
    }
};

KELMORRA_UI_TEST_MAIN(PeopleLookupTest)
#include "tst_people_lookup.moc"
