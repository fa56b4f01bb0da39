// SPDX-License-Identifier: GPL-3.0-or-later
// The main window started in a data folder of its own, with a fixed date.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "engine/errors.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "settings/Unit2.h"
#include "widgets/Widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Builds the bytes of a settings file by copying the record's memory as it stands, starting from
// the defaults. Each number in ticked is an index into ShowLanguage, so {0, 1} ticks the first two
// entries.
std::string SettingsFile(int greatDaySet = 0, std::initializer_list<int> ticked = {0})
{
    kelmorra::SettingsRecord record;
    kelmorra::ApplyDefaultSettings(record);
    record.GreatDaySet = greatDaySet;
    for (int o : ticked)
        record.ShowLanguage[o] = 1;
    // The explicit length keeps the zero bytes inside the record; a string built from the pointer
    // alone would end at the first of them.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// 1 May is day 121; 29 June day 180.
void WriteFixture(const DataFolder& folder)
{
    // Two calendars share the title Slovenský, with Český between them, so joining by title can be
    // told from joining neighbours. The "x" on day 121 stands for a day without a name: the tests
    // expect "- nikto -" and "-nie je-" for it.
    folder.write("ndata.dat", FixtureNameDayDb({
                                  {"Slovenský", 1, {{121, "x"}, {180, "Peter"}, {122, "Žigmund"}}},
                                  {"Český", 1, {{121, "Svátek práce"}}},
                                  {"Slovenský", 0, {{180, "Pavol"}}},
                              }));
    // A line is day, month, two more fields, then a name and a text parted by a hyphen:
    // "Beltane-ohne" ends up as "Beltane" in Label12 and "ohne" in Label15.
    folder.write("wdata.dat", std::string(";test\r\n01.05.00.00.Beltane-ohne\r\n21.06.00.00.Litha-slnovrat\r\n"));
    // The same 21 June under another name. With GreatDaySet at 0 the labels show Litha from
    // wdata.dat, so a Kupadlo in them would mean that the wrong set was read.
    folder.write("sdata.dat", std::string("21.06.00.00.Kupadlo-oheň\r\n"));
    folder.write("nastav.dat", SettingsFile(0, {0, 1}));
    folder.write("osobne.dat", FixturePeopleFile());
}

// The program's own start: the main window alone, the others promised for after its first paint.
void StartMainWindowAlone()
{
    // The order matters: the old program goes before its engine state is reset, and the date is
    // fixed before the main form is created, since creating it already renders the summary. Taking
    // the recorded errors empties the list, so that a later check sees this start's errors alone.
    // The window is not shown here; a test does that when it wants the first paint.
    StopProgram();
    kelmorra::ResetEngineState();
    kelmorra::FixCurrentDate(kelmorra::CivilDate{2005, 5, 1});
    ErrorBox::TakeRecorded();
    CreateMainForm();
    CreateSecondaryFormsAfterFirstPaint();
}

// Reads the global pointers at the moment of the call. A list taken before the forms are built
// keeps its nulls, so call it again after each step that may build them.
QList<QWidget*> SecondaryForms() { return {Form2, Form3, Form4, Form5, Form6, Form7, Form8}; }

// Gives the report as it is drawn at this moment, one entry per line, empty lines included. Form1
// must exist. Before the first paint a long report may still be short of its last lines.
QStringList ReportLines()
{
    const auto* report = Form1->findChild<QTextEdit*>("RichEdit1");
    return report->toPlainText().split(u'\n');
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, failed ones too, so no
    // test inherits the windows of the one before.
    void cleanup() { StopProgram(); }

    void showsTodayFromTheDataFolder()
    {
        DataFolder folder;
        WriteFixture(folder);
        // StartProgram hands back the errors recorded during the start; an empty list means that
        // all the data files were read without complaint.
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 1}), QStringList());
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Kelmorra v1.2.1"));
        QCOMPARE(TextOf(Form1, "Label2"), QStringLiteral("1.máj 2005"));
        QCOMPARE(TextOf(Form1, "Label9"), QStringLiteral("Slovenský"));
        QCOMPARE(TextOf(Form1, "Label7"), QStringLiteral("- nikto -"));
        QCOMPARE(TextOf(Form1, "Label12"), QStringLiteral("Beltane"));
        QCOMPARE(TextOf(Form1, "Label15"), QStringLiteral("ohne"));
        // Days left until each great day: Beltane falls on the fixed date itself, hence 0. For
        // Litha it is 30 days to 31 May and 21 more to 21 June, hence 51 in Label21.
        QCOMPARE(TextOf(Form1, "Label18"), QStringLiteral("0"));
        QCOMPARE(TextOf(Form1, "Label14"), QStringLiteral("Litha"));
        QCOMPARE(TextOf(Form1, "Label21"), QStringLiteral("51"));
        const QStringList lines = ReportLines();
        // Only the first seven lines are compared, so what follows the names may change without
        // breaking this test. Day 121 is 31 + 28 + 31 + 30 + 1, as 2005 is not a leap year.
        QCOMPARE(lines.mid(0, 7), QStringList({"Dnes je 121 den v roku", "Tento rok nie je prestupný", "", "Mená", "",
                                               "Slovenský: -nie je-", "Český: Svátek práce"}));
    }

    void joinsSameTitleCalendarsInTheNamesLabel()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 6, 29});
        // The names come in the order of the calendars in the file: Peter from the first, Pavol
        // from the third. Český lies between them and has no entry for day 180.
        QCOMPARE(TextOf(Form1, "Label7"), QStringLiteral("Peter, Pavol"));
        // Index 5 is the first calendar line: before it come the day, the leap year line, a blank,
        // the heading and another blank.
        QCOMPARE(ReportLines().at(5), QStringLiteral("Slovenský: Peter, Pavol"));
    }

    void reportLinesCarryTheirStyles()
    {
        DataFolder folder;
        WriteFixture(folder);
        // The month counts from zero, so 3, 4 is 3 May. From 1 May that is two days ahead, which
        // gives the "už o 2 dni" and the "(3.5)" expected below.
        folder.write("osobne.dat", FixturePeopleFile({FixturePerson("Jana", "Nová", 3, 4)}));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        const auto* report = Form1->findChild<QTextEdit*>("RichEdit1");
        const QTextDocument* document = report->document();
        // Finds the line by its exact text and takes the format of its first fragment. A line that
        // is not found gives a default format, without the bold, the size or the red, so the
        // comparisons below fail for it.
        auto formatOf = [&](const QString& text) {
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                if (block.text() == text)
                    return block.begin().fragment().charFormat();
            return QTextCharFormat();
        };
        const QTextCharFormat heading = formatOf(QStringLiteral("Mená"));
        QCOMPARE(heading.fontWeight(), int(QFont::Bold));
        QCOMPARE(heading.fontPointSize(), 8.0);
        const QTextCharFormat name = formatOf(QStringLiteral("Jana Nová"));
        QVERIFY(name.isValid());
        QCOMPARE(name.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(name.fontPointSize(), 9.0);
        QCOMPARE(name.fontWeight(), int(QFont::Bold));
        QVERIFY(ReportLines().contains(QStringLiteral(" bude mať sviatok \"Narodeniny\" už o 2 dni.  (3.5)")));
        // This is the format of the first block itself, not of the text in it: it must carry no
        // point size of its own.
        QVERIFY(!document->begin().charFormat().hasProperty(QTextFormat::FontPointSize));
    }

    void longTextsShrinkToStayInsideTheirPlaces()
    {
        DataFolder folder;
        WriteFixture(folder);
        // The text goes through the code page 1250 conversion, so each accented letter is one byte
        // in the file. The name has 38 characters; the part after the hyphen has more than 40.
        folder.write("wdata.dat", kelmorra::Cp1250FromUtf8("01.05.00.00.Veľmi dlhý názov sviatku na dva riadky-"
                                                           "zimný slnovrat, znovuzrodenie slnka a svetla\r\n"));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        const auto* panel = Form1->findChild<QWidget*>("Panel1");
        for (const char* name : {"Label12", "Label15"}) {
            const auto* label = Form1->findChild<QLabel*>(name);
            QVERIFY2(label->geometry().right() < panel->width() - 2, name);
        }
        // The second text is cut after 40 characters, in the middle of "svetla", and what remains
        // is then drawn in a smaller font.
        QCOMPARE(TextOf(Form1, "Label15"), QStringLiteral("zimný slnovrat, znovuzrodenie slnka a sv"));
        QVERIFY(Form1->findChild<QLabel*>("Label15")->font().pointSize() < 8);
        // A text that fits keeps the label's own font.
        QCOMPARE(Form1->findChild<QLabel*>("Label16")->font().pointSize(), 8);
    }

    // A caption's size is measured once by the program's own code: it must be the size Qt fits the
    // label to, for any text and label.
    void captionsTakeTheSizeQtFitsTheLabelTo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("margin");
        QTest::addColumn<Qt::Alignment>("alignment");
        // An empty alignment means that the test leaves the labels' own alignment alone. The rows
        // differ in what changes a label's measure: font, line breaks, writing direction, margin,
        // and tags that make Qt lay the text out as rich text.
        QTest::newRow("plain") << QStringLiteral("Dnes je:") << FormFont() << 0 << Qt::Alignment();
        QTest::newRow("bold 10 with accents")
            << QStringLiteral("Ľudmila, Šťastný") << FormFont(10, true) << 0 << Qt::Alignment();
        QTest::newRow("small, with an ampersand") << QStringLiteral("A & B") << FormFont(6) << 0 << Qt::Alignment();
        QTest::newRow("two lines") << QStringLiteral("jeden\ndva riadky") << FormFont() << 0 << Qt::Alignment();
        QTest::newRow("right to left") << QStringLiteral("שלום עולם") << FormFont() << 0 << Qt::Alignment();
        QTest::newRow("centred") << QStringLiteral("Veľké dni") << FormFont(8, true) << 0
                                 << Qt::Alignment(Qt::AlignCenter);
        QTest::newRow("rich text") << QStringLiteral("<b>tučne</b> a nie") << FormFont() << 0 << Qt::Alignment();
        QTest::newRow("with a margin") << QStringLiteral("okraj") << FormFont() << 3 << Qt::Alignment();
    }

    void captionsTakeTheSizeQtFitsTheLabelTo()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(int, margin);
        QFETCH(Qt::Alignment, alignment);
        QWidget window;
        // The starting text differs from every row's text, so a size left over from it would show
        // up as a wrong one.
        QLabel* label = MakeLabel(&window, "Caption", QStringLiteral("xxx:xxx:xxx"), 4, 4, font);
        // Declared after window and therefore destroyed before it: it takes itself off its parent
        // first. The other way round, window would try to delete an object that lives on the
        // stack.
        QLabel fitted(text, &window);
        for (QLabel* each : {label, &fitted}) {
            each->setFont(font);
            each->setMargin(margin);
            if (alignment)
                each->setAlignment(alignment);
        }
        // Qt's own answer, taken as the yardstick. Font, margin and alignment must already be the
        // same on both labels, or the sizes could not be compared.
        fitted.adjustSize();
        SetCaption(label, text);
        QCOMPARE(label->size(), fitted.size());
        // With 1000 pixels to spare no row's text needs shrinking, so the fitted variant has to
        // end at the same size as the plain one.
        SetFittedCaption(label, text, 1000);
        QCOMPARE(label->size(), fitted.size());
    }

    void pixelsTurnIntoPointsHalfUp()
    {
        // Points are pixels * 72 / dpi. Here 10 * 72 / 96 = 7.5 goes up to 8; the other rows come
        // out even, such as 10 * 72 / 120 = 6.
        QCOMPARE(TForm1::PointsOfPixels(10, 96), 8);
        QCOMPARE(TForm1::PointsOfPixels(12, 96), 9);
        QCOMPARE(TForm1::PointsOfPixels(16, 96), 12);
        QCOMPARE(TForm1::PointsOfPixels(10, 120), 6);
    }

    void clockTicks()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        const QString first = TextOf(Form1, "Label4");
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(first).hasMatch());
        // The time shows seconds, so three seconds leave room for several ticks. The date label
        // must stay on the fixed day all the while: a tick must not bring in the real date.
        QTRY_VERIFY_WITH_TIMEOUT(TextOf(Form1, "Label4") != first, 3000);
        QCOMPARE(TextOf(Form1, "Label2"), QStringLiteral("1.máj 2005"));
    }

    // A data file that is not there is reported; the window opens all the same, with what could be
    // read, and the first activation's summary reads no table that does not exist. Without the
    // settings the labels keep their defaults and no people file is read.
    void missingDataFileIsReportedAndTheWindowStillOpens_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dateLabel");
        QTest::addColumn<int>("groupCount");
        // The two rows differ in how far the start gets: without the name database the date is
        // still shown and one group of people is loaded, without the settings neither happens.
        QTest::newRow("name database") << "ndata.dat"
                                       << "1.máj 2005" << 1;
        QTest::newRow("settings") << "nastav.dat"
                                  << "xxx:xxx:xxx" << 0;
    }

    void missingDataFileIsReportedAndTheWindowStillOpens()
    {
        QFETCH(QString, file);
        QFETCH(QString, dateLabel);
        QFETCH(int, groupCount);
        DataFolder folder;
        WriteFixture(folder);
        folder.remove(file);
        // Exactly one error is expected: the missing file must not set off further messages from
        // the steps that come after it.
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 1}), QStringList({"File not found"}));
        QVERIFY(Form1->isVisible());
        QCOMPARE(TextOf(Form1, "Label2"), dateLabel);
        QCOMPARE(TextOf(Form1, "Label7"), QString());
        // Empty in both rows, although wdata.dat is in the folder each time.
        QCOMPARE(TextOf(Form1, "Label12"), QString());
        QCOMPARE(kelmorra::PeopleDb.GroupCount, groupCount);
        // The window must be fully opaque in the row without settings too, where no transparency
        // could be read.
        QCOMPARE(Form1->windowOpacity(), 1.0);
    }

    void transparencyFollowsTheSettings()
    {
        DataFolder folder;
        WriteFixture(folder);
        std::string settings = SettingsFile();
        // The settings file is the record's raw bytes, so these indexes are offsets into
        // SettingsRecord. Moving its first two fields breaks this test, and the reading of
        // existing files with it.
        settings[0] = 1;                      // AlphaOn
        settings[1] = static_cast<char>(128); // AlphaValue
        folder.write("nastav.dat", settings);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // 128 of 255 is about 0.502. The tolerance of 0.01 is a little over two steps of 1/255,
        // for a platform that rounds the opacity.
        QVERIFY(qAbs(Form1->windowOpacity() - 128 / 255.0) < 0.01);
    }

    void returningToTheMainWindowShowsChangedPeople()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QVERIFY(!ReportLines().contains(QStringLiteral("Eva Malá")));

        Form1->findChild<QToolButton*>("SpeedButton2")->click();
        Settle();
        QVERIFY(Form4->isVisible());
        // The change is made in memory only, and the count has to go up with it. 1, 4 is 1 May,
        // the fixed date, so the report must speak of today. Closing Form4 brings the main window
        // back, and that activation redraws the report.
        kelmorra::PeopleDb.Persons[0] = FixturePerson("Eva", "Malá", 1, 4);
        kelmorra::PeopleDb.PersonCount = 1;
        Form4->close();
        Settle();
        QTRY_VERIFY(ReportLines().contains(QStringLiteral("Eva Malá")));
        QVERIFY(ReportLines().contains(QStringLiteral(" má dnes sviatok \"Narodeniny\" !")));
    }

    void aboutShowsTheHistoryReadAtEveryOpening()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        auto* about = Form1->findChild<QToolButton*>("SpeedButton3");

        // WriteFixture writes no readme.txt, so the first click has nothing to read: the error is
        // reported and the window must stay hidden.
        about->click();
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList({"File not found"}));
        QVERIFY(!Form7->isVisible());

        // The bytes 9A and E1 are š and á in code page 1250, which shows that the text is decoded
        // from it. Each CR LF pair becomes a single line break, the last one included.
        folder.write("readme.txt", std::string("Kelmorra\r\nverzia 1.2.1 \x9A\xE1\r\n"));
        about->click();
        QVERIFY(Form7->isVisible());
        QCOMPARE(Form7->Memo1->toPlainText(), QStringLiteral("Kelmorra\nverzia 1.2.1 šá\n"));
        Form7->hide();

        // An empty file is not an error. It must also replace the text of the last opening, not
        // leave it standing.
        folder.write("readme.txt", std::string());
        about->click();
        QCOMPARE(Form7->Memo1->toPlainText(), QString());
    }

    void anErrorInAStepIntoAnotherWindowEndsTheHandlerWithTheErrorBox()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // Put in place of each step that leads to another window. The handler has to catch the
        // exception itself, because Qt does not support exceptions that leave a slot and pass
        // through its event delivery.
        const auto fail = [] { throw kelmorra::InOutError(kelmorra::InOutError::AccessDenied); };
        Form1->OpenSettings = Form1->OpenRecords = Form1->OpenHistory = fail;
        Form4->OpenNewRecord = fail;
        Form4->OpenRecord = [fail](std::uint8_t) { fail(); };
        Form3->OpenGroupDialog = fail;
        Form3->FindNameDays = [fail](const QString&, bool) { fail(); };
        // One person is listed and selected, so that the step that opens an existing record has
        // one to work on.
        kelmorra::PeopleDb.Persons[0] = FixturePerson("Eva", "Malá", 1, 4);
        kelmorra::PeopleDb.PersonCount = 1;
        Form4->RefreshRecordList();
        Form4->ListBox1->item(0)->setSelected(true);

        const std::vector<std::pair<QWidget*, const char*>> buttons{
            {Form1, "SpeedButton1"}, {Form1, "SpeedButton2"}, {Form1, "SpeedButton3"}, {Form4, "Button1"},
            {Form4, "Button4"},      {Form3, "Button2"},      {Form3, "SpeedButton1"},
        };
        for (const auto& [window, name] : buttons) {
            auto* button = window->findChild<QAbstractButton*>(name);
            QVERIFY2(button, name);
            // Clicking from code works on a button whose window is hidden, so Form3 and Form4 need
            // not be shown; the button only has to be enabled.
            button->click();
            // Taking the errors also empties the list, so each button is held to exactly one
            // message of its own.
            QVERIFY2(ErrorBox::TakeRecorded() == QStringList{"File access denied"}, name);
            for (QWidget* other : std::initializer_list<QWidget*>{Form2, Form3, Form5, Form6, Form7})
                QVERIFY2(!other->isVisible(), name);
        }
        QVERIFY(Form1->isVisible());
    }

    void otherWindowsAreBuiltAfterTheFirstPaint()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartMainWindowAlone();
        // Without a shown window there is no paint, so running the event loop must not build the
        // other windows yet.
        QCoreApplication::processEvents();
        QCOMPARE(SecondaryForms(), QList<QWidget*>(7, nullptr));

        Form1->show();
        Form1->activateWindow();
        // The wait is for Form8 alone and the next check wants all seven, so Form8 must not turn
        // up before the others.
        QTRY_VERIFY(Form8);
        const QList<QWidget*> forms = SecondaryForms();
        QVERIFY(!forms.contains(nullptr));
        for (QWidget* form : forms) {
            // The main window as parent means that it deletes them with itself, and that findChild
            // on Form1 reaches into them.
            QCOMPARE(form->parentWidget(), Form1);
            QVERIFY(!form->isVisible());
        }
        // Built after the main window's loading: the settings window lists its calendars.
        QCOMPARE(Form2->findChild<QComboBox*>("ComboBox1")->count(), 2);
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());

        // A second paint builds nothing more.
        Form1->repaint();
        Settle();
        // Compares the pointers, so windows built a second time would be noticed even if they
        // looked the same.
        QCOMPARE(SecondaryForms(), forms);
    }

    // The first activation renders the summary again: what changed since the creation shows.
    void firstActivationShowsChangesMadeAfterTheCreation()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartMainWindowAlone();
        QVERIFY(!ReportLines().contains(QStringLiteral("Eva Malá")));
        kelmorra::PeopleDb.Persons[0] = FixturePerson("Eva", "Malá", 1, 4);
        kelmorra::PeopleDb.PersonCount = 1;
        Form1->show();
        Form1->activateWindow();
        QTRY_VERIFY(ReportLines().contains(QStringLiteral("Eva Malá")));
    }

    // A report longer than the box is there whole once the window has been painted (the lines it
    // does not show come after that paint), and its scroll bar reaches its last line.
    void aLongReportIsWholeAfterTheFirstPaint()
    {
        DataFolder folder;
        WriteFixture(folder);
        std::vector<kelmorra::PersonRecord> persons;
        // All 60 have their day on the fixed date. Each adds at least a line with the name and one
        // with the reminder, which takes the report past 120 lines.
        for (int n = 0; n < 60; ++n)
            persons.push_back(FixturePerson("Eva", "Malá", 1, 4));
        folder.write("osobne.dat", FixturePeopleFile(persons));
        StartMainWindowAlone();
        auto* report = Form1->findChild<QTextEdit*>("RichEdit1");
        const int whole = static_cast<int>(kelmorra::BuildMainSummary().report.size());
        QCOMPARE_GT(whole, 120);
        // Before the first paint the document holds only a part of the report; this check proves
        // that the wait below has something to wait for.
        QCOMPARE_LT(report->document()->blockCount(), whole);
        Form1->show();
        Form1->activateWindow();
        QTRY_COMPARE(report->document()->blockCount(), whole);
        // The program's own insertions must leave neither the modified mark nor an undo step, or
        // the report would look as if the user had typed in it.
        QVERIFY(!report->document()->isModified());
        QVERIFY(!report->document()->isUndoAvailable());
        QScrollBar* bar = report->verticalScrollBar();
        QTRY_COMPARE(bar->maximum(), qRound(report->document()->size().height()) - report->viewport()->height());
        bar->setValue(bar->maximum());
        // Two pixels above the bottom edge, with the bar at its end, the text has to be the
        // report's last line.
        QCOMPARE(report->cursorForPosition(QPoint(1, report->viewport()->height() - 2)).block().text(),
                 ReportLines().last());

        // Typed in at its end and drawn again, it shows from its top.
        QTest::keyClick(report, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(report, "x");
        Form1->FormActivate();
        // Compared at once, without waiting: a redraw after the first paint puts in all the lines
        // before FormActivate returns.
        QCOMPARE(report->document()->blockCount(), whole);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(report->textCursor().position(), 0);
    }

    // Each activation that finds another summary draws the report anew, into the box's one
    // document: none of the old reports stays behind.
    void redrawingKeepsOneDocument()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        auto* report = Form1->findChild<QTextEdit*>("RichEdit1");
        // Each surname differs from the one before, so each activation has to redraw. The first
        // comes back at the end: what counts is the summary drawn last, not whether it was ever
        // drawn.
        for (const char* surname : {"Malá", "Veľká", "Stredná", "Malá"}) {
            kelmorra::PeopleDb.Persons[0] = FixturePerson("Eva", surname, 1, 4);
            kelmorra::PeopleDb.PersonCount = 1;
            Form1->FormActivate();
            QVERIFY(ReportLines().contains(QStringLiteral("Eva %1").arg(QString::fromUtf8(surname))));
        }
        QCOMPARE(report->findChildren<QTextDocument*>().size(), 1);
    }

    // The same summary again leaves the report as the user has it (the place read included), but
    // a report the user typed in is drawn again whole.
    void anUnchangedSummaryRedrawsOnlyATypedInReport()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        auto* report = Form1->findChild<QTextEdit*>("RichEdit1");
        const QStringList drawn = ReportLines();
        report->moveCursor(QTextCursor::End);
        const int end = report->textCursor().position();
        Form1->FormActivate();
        // The cursor stays at the end; a redraw would have put it back to 0.
        QCOMPARE(report->textCursor().position(), end);

        QTest::keyClicks(report, "xyz");
        QVERIFY(ReportLines().last().endsWith(QStringLiteral("xyz")));
        Form1->FormActivate();
        // The typed letters are gone although the summary itself has not changed.
        QCOMPARE(ReportLines(), drawn);
        QCOMPARE(report->textCursor().position(), 0);
        QVERIFY(!report->document()->isModified());
        QVERIFY(!report->document()->isUndoAvailable());
    }

    void buttonsBeforeTheOtherWindowsExistOpenThem_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("window");
        // clang-format off
        QTest::newRow("Nastavenia") << "SpeedButton1Click" << "Form2";
        QTest::newRow("the calendar's title") << "Label9Click" << "Form2";
        QTest::newRow("Ľudia") << "SpeedButton2Click" << "Form4";
        QTest::newRow("O programe") << "SpeedButton3Click" << "Form7";
        // clang-format on
    }

    void buttonsBeforeTheOtherWindowsExistOpenThem()
    {
        QFETCH(QString, handler);
        QFETCH(QString, window);
        DataFolder folder;
        WriteFixture(folder);
        // Needed by the row that opens Form7, which reports an error and stays hidden when
        // readme.txt is not there.
        folder.write("readme.txt", std::string("Kelmorra\r\n"));
        StartMainWindowAlone();
        QVERIFY(!Form2);
        // The call fails if Form1 has no such slot. The main window has not been shown, so the
        // handler itself must see to it that the other windows are built.
        QVERIFY(QMetaObject::invokeMethod(Form1, handler.toLatin1().constData()));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        // Asking for one window builds all seven, not just the one wanted.
        QVERIFY(!SecondaryForms().contains(nullptr));
        auto* opened = Form1->findChild<QWidget*>(window);
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
    }

    void koniecEndsTheProgram()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // The click has to come from inside the event loop, because exec() below does not return
        // until the program ends. A zero timer fires as soon as the loop runs.
        QTimer::singleShot(0,
                           [] { QTest::mouseClick(Form1->findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton); });
        // If the button does not end the loop, this does after five seconds with code 1, so the
        // test fails where it would otherwise hang.
        QTimer guard;
        guard.setSingleShot(true);
        bool timedOut = false;
        connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
        QVERIFY(!Form1->isVisible());
    }
};

KELMORRA_UI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
