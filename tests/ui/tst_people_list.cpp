// SPDX-License-Identifier: GPL-3.0-or-later
// The records list: adding, editing, removing, clearing, saving, and export and import through the
// window's dialogs.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "engine/exchange.h"
#include "engine/state.h"
#include "people/Unit3.h"
#include "people/Unit4.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstring>

using kelmorra::PeopleDb;

namespace {

// The three names differ in both parts, so each line of the list shows which record has moved
// where.
std::vector<kelmorra::PersonRecord> ThreePersons()
{
    return {FixturePerson("Anna", "Prvá"), FixturePerson("Boris", "Druhý"), FixturePerson("Cyril", "Tretí")};
}

// A failed check here ends the helper, not the calling test.
void OpenList()
{
    Click(Child<QToolButton>(Form1, "SpeedButton2"));
    QVERIFY(Form4->isVisible());
}

// Looks the list up at each call, so a test that restarts the program does not keep a pointer from
// the earlier start.
QListWidget* List() { return Child<QListWidget>(Form4, "ListBox1"); }

void Press(const char* button) { Click(Child<QPushButton>(Form4, button)); }

// Compares the full memory of both databases, which includes record places beyond PersonCount and
// bytes behind the end of texts. It is stricter than comparing the visible records, and it lets
// the tests claim that a failed import touched nothing.
bool SameDatabase(const kelmorra::PeopleDatabase& a, const kelmorra::PeopleDatabase& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Answers the window's file dialogs with `answer` and remembers the dialog asked.
class DialogAnswer {
public:
    // `filter`: the filter the user picks in the dialog before answering.
    explicit DialogAnswer(QString answer, QString filter = {})
    {
        // The hook stands in for running the dialog: it gets the prepared dialog and returns the
        // chosen path, where an empty string means cancel. The filter is selected before the
        // answer is given, so the window can read it from the dialog afterwards. The lambda keeps
        // `this`, so the object has to outlive each click that may ask.
        TForm4::FileDialogAnswer = [this, answer, filter](QFileDialog* dialog) {
            asked = dialog;
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            return answer;
        };
    }
    // Clears the static hook, which would otherwise point to a destroyed object. It does not bring
    // back an earlier answer, so tests that need several put each into a block of its own.
    ~DialogAnswer() { TForm4::FileDialogAnswer = nullptr; }
    // A copy would leave the hook pointing to the first object, and destroying either of the two
    // would clear it.
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    // Stays null when no dialog was asked for, which tells a cancelled dialog from one that did
    // not appear. The dialog belongs to the program and is not deleted here.
    QFileDialog* asked = nullptr;
};

// The name is read as Latin-1, which suits the plain ASCII file names used in these tests.
QString InFolder(const DataFolder& folder, const char* name) { return folder.path() + u'/' + QLatin1String(name); }

} // namespace

// The tests share one course: write a people file, start the program on a fixed date, open the
// list and work its buttons. What follows is checked in the list, in PeopleDb, in the files or in
// the messages that ErrorBox recorded.
class PeopleListTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row, also after a failed check, so the forms of one test
    // do not reach the next.
    void cleanup() { StopProgram(); }

    void removingALineMovesTheLastRecordIntoItsPlace()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Boris Druhý", "Cyril Tretí"}));
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("3"));

        ClickLine(List(), 0);
        Press("Button2");
        QCOMPARE(Lines(List()), QStringList({"Cyril Tretí", "Boris Druhý"}));
        QCOMPARE(PeopleDb.PersonCount, 2);
        // The selection is dropped, so pressing the button twice does not remove the record that
        // moved into the gap.
        QVERIFY(List()->selectedItems().isEmpty());

        // With no line selected nothing is removed.
        Press("Button2");
        QCOMPARE(PeopleDb.PersonCount, 2);

        // The chosen line is now the last one, so no record has to move and the list just loses
        // it.
        ClickLine(List(), 1);
        Press("Button2");
        QCOMPARE(Lines(List()), QStringList({"Cyril Tretí"}));
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("1"));
    }

    // With the keyboard focus in the list, the row the keys act on is drawn marked; a row that is
    // current but not selected is neither removed nor edited.
    void theFocusedRowIsMarkedButOnlyASelectedRowIsActedOn()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QListWidget* list = List();
        // A freshly opened list has the focus and a current row but no selection. The rest of the
        // test depends on telling these states apart.
        QVERIFY(list->hasFocus());
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(list->selectedItems().isEmpty());
        const QRect first = list->visualItemRect(list->item(0));
        // The mark exists just in the drawing, so the row is captured as an image with the focus
        // in the list and again without it. Current row and selection are the same both times,
        // which leaves the focus as the cause of the difference.
        const QImage marked = list->viewport()->grab(first).toImage();
        Child<QPushButton>(Form4, "Button3")->setFocus(Qt::OtherFocusReason);
        Settle();
        QVERIFY(list->viewport()->grab(first).toImage() != marked);

        // The marked row is not selected: neither button acts on it.
        Press("Button2");
        QCOMPARE(PeopleDb.PersonCount, 3);
        Press("Button4");
        QVERIFY(!Form3->isVisible());

        // The first arrow key selects the marked row, the next one moves on.
        list->setFocus(Qt::OtherFocusReason);
        Settle();
        // The current row is already 0 but not selected. The first key press selects it in place
        // instead of moving to row 1.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>({list->item(0)}));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>({list->item(1)}));

        // A selected row unselected by Ctrl+click stays current, and is not acted on either.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(1)).center());
        Settle();
        // Ctrl+click takes the selection away but leaves row 1 current. Code that asked for
        // currentRow() would still act on it; the buttons have to go by the selection.
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(list->selectedItems().isEmpty());
        Press("Button2");
        Press("Button4");
        QCOMPARE(PeopleDb.PersonCount, 3);
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Lines(list), QStringList({"Anna Prvá", "Boris Druhý", "Cyril Tretí"}));

        // After a removal with the focus in the list, its first row is marked again.
        ClickLine(list, 2);
        Press("Button2");
        list->setFocus(Qt::OtherFocusReason);
        Settle();
        QCOMPARE(PeopleDb.PersonCount, 2);
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(list->selectedItems().isEmpty());
    }

    void editOpensTheSelectedRecordAndPridajOverwritesIt()
    {
        DataFolder folder;
        // ShowNickname replaces the full name with the nickname even when that is empty, so this
        // record takes up a line without text.
        kelmorra::PersonRecord shown = FixturePerson("Dana", "Skrytá");
        shown.ShowNickname = 1; // with an empty nickname: an empty line
        WritePeopleFixture(folder,
                           FixturePeopleFile({FixturePerson("Anna", "Prvá"), FixturePerson("Boris", "Druhý"), shown}));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Boris Druhý", ""}));

        // Nothing selected: "Edituj" does nothing.
        Press("Button4");
        QVERIFY(!Form3->isVisible());

        ClickLine(List(), 1);
        Press("Button4");
        QVERIFY(Form3->isVisible());
        QVERIFY(Form3->EditMode);
        QCOMPARE(Form3->EditedRecordNo, 2);
        QCOMPARE(TextOf(Form3, "Edit1"), QStringLiteral("Boris"));
        TypeInto(Child<QLineEdit>(Form3, "Edit2"), QStringLiteral("Zmenený"));
        Click(Child<QPushButton>(Form3, "Button1"));
        QVERIFY(!Form3->isVisible());
        QCOMPARE(PeopleDb.PersonCount, 3);
        // Storing in edit mode replaces the record in its place; the number of records and their
        // order stay the same.
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Boris Zmenený", ""}));

        // A double click on a line edits it too; the editor's "Zatvor" writes nothing.
        DoubleClickLine(List(), 0);
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->EditedRecordNo, 1);
        QCOMPARE(TextOf(Form3, "Edit1"), QStringLiteral("Anna"));
        TypeInto(Child<QLineEdit>(Form3, "Edit2"), QStringLiteral("Iná"));
        Click(Child<QPushButton>(Form3, "Button3"));
        QVERIFY(!Form3->isVisible());
        // The changed surname stood in the editor's box alone. Leaving through Button3 drops it,
        // and the table still holds the old one.
        QCOMPARE(PeopleDb.Persons[0].Surname.str(), kelmorra::Cp1250FromUtf8("Prvá"));
    }

    void anEmptyOrFullTableRefusesEditOrAdd()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile());
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("0"));
        // With no records there is no line to select, so the edit button has nothing to open.
        Press("Button4");
        QVERIFY(!Form3->isVisible());
        // Ends the first run before the people file in the same folder is replaced, so the second
        // start reads the full table.
        StopProgram();

        WritePeopleFixture(folder,
                           FixturePeopleFile(std::vector<kelmorra::PersonRecord>(255, FixturePerson("Ján", "Plný"))));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("255"));
        QCOMPARE(List()->count(), 255);
        // The counter does not run into the "/ 255" beside it.
        QVERIFY(Child<QLabel>(Form4, "Label2")->geometry().right() < Child<QLabel>(Form4, "Label3")->x());
        // 255 records is the limit: the list refuses before a blank editor opens. The check made
        // while storing covers a table that fills up later.
        Press("Button1");
        QVERIFY(!Form3->isVisible());
        QCOMPARE(PeopleDb.PersonCount, 255);
    }

    void clearingReachesTheFileOnlyThroughZatvor()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons(), {"* nezaradene", "Rodina"}));
        // Kept as bytes to prove that closing the window leaves the file exactly as it was.
        const QByteArray original = folder.read("osobne.dat");
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();

        // The close box hides the window without saving.
        ErrorBox::SetAnswers({QMessageBox::Yes});
        Click(Child<QToolButton>(Form4, "SpeedButton1"));
        // The question names the number of records about to go, three here.
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"Naozaj vymazať všetky záznamy (3)?"});
        QCOMPARE(List()->count(), 0);
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("0"));
        Form4->close();
        Settle();
        QVERIFY(!Form4->isVisible());
        QCOMPARE(folder.read("osobne.dat"), original);
        // Closing the window does not undo the clearing: the file still has three records, while
        // the table in memory has none.
        QCOMPARE(PeopleDb.PersonCount, 0);

        OpenList();
        // Reopening the list shows the table in memory and does not read the file again, so the
        // cleared state is still there to be saved.
        QCOMPARE(List()->count(), 0);
        Press("Button3");
        QVERIFY(!Form4->isVisible());
        // 1058 bytes is the file without a single record. The group names lie within it, so
        // clearing the records does not lose them.
        QCOMPARE(folder.read("osobne.dat").size(), 1058);

        // A second start reads the saved file, which proves that the empty table and both groups
        // came through the disk and not from memory.
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QCOMPARE(List()->count(), 0);
        QCOMPARE(PeopleDb.GroupCount, 2);
        QCOMPARE(PeopleDb.Groups.names[1].str(), std::string("Rodina"));
    }

    void aFailedSaveKeepsTheWindowOpen()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        // Points the people file into a folder that does not exist, so saving fails whatever the
        // rights of the user are.
        kelmorra::Settings.PeopleFile.assign("missing/osobne.dat");
        Press("Button3");
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList({"File not found"}));
        // The window stays open and the records stay in memory, so the user can try to save again.
        QVERIFY(Form4->isVisible());
        QCOMPARE(PeopleDb.PersonCount, 3);
    }

    void exportThenImportGivesBackTheSameDatabase()
    {
        DataFolder folder;
        std::vector<kelmorra::PersonRecord> persons = ThreePersons();
        // Two nicknames for two cases: "Bobo" is shown in the list because ShowNickname is set,
        // "Cyro" is not, so Cyril keeps his full name there.
        persons[1].Nickname.assign("Bobo");
        persons[1].ShowNickname = 1;
        persons[2].Nickname.assign("Cyro");
        persons[2].GroupNo = 3;
        persons[2].Events[3].Label.assign(kelmorra::Cp1250FromUtf8("Výročie"));
        persons[2].Events[3].Enabled = 1;
        persons[2].Events[1].Year = 1999;
        WritePeopleFixture(folder, FixturePeopleFile(persons, {"x", "Priatelia", "Rodina"}));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Bobo", "Cyril Tretí"}));
        // The snapshot is taken after the start, so it holds the data as the program loaded it,
        // with the first group's name already set to "* nezaradene".
        const auto before = std::make_unique<kelmorra::PeopleDatabase>(PeopleDb);

        {
            // The braces are needed: with round brackets this line would declare a function. The
            // empty string cancels the dialog, and no file may appear.
            DialogAnswer cancel{QString()};
            Click(Child<QToolButton>(Form4, "SpeedButton2"));
            QVERIFY(cancel.asked);
            QVERIFY(!folder.exists("export.txt"));
        }
        {
            // The block ends the previous answer before this one is set; otherwise its destructor
            // would clear the new hook.
            DialogAnswer save(InFolder(folder, "export.txt"));
            Click(Child<QToolButton>(Form4, "SpeedButton2"));
            QCOMPARE(save.asked, Child<QFileDialog>(Form4, "SaveDialog1"));
            QCOMPARE(save.asked->windowTitle(), QStringLiteral("Exportovať databázu"));
            QCOMPARE(save.asked->nameFilters(), QStringList({"text (*.txt)", "iCalendar (*.ics)"}));
            QCOMPARE(save.asked->defaultSuffix(), QStringLiteral("txt"));
            QCOMPARE(save.asked->acceptMode(), QFileDialog::AcceptSave);
        }
        const QByteArray text = folder.read("export.txt");
        QVERIFY(text.endsWith("\r\nRodina\r\n"));
        // The last line end is cut off so that split() gives no empty entry at the end. Splitting
        // at the line feed leaves the carriage return on each line, which is why the expected
        // texts carry "\r".
        const QList<QByteArray> lines = text.chopped(2).split('\n');
        // The first 3 are the header, the record count and the group count. Each record takes 40
        // lines, and the three group names follow: 3 + 120 + 3 = 126.
        QCOMPARE(lines.size(), 3 + 40 * 3 + 3);
        QCOMPARE(lines[0], QByteArray("Kelmorra v1.0.x and v1.1.x DATABASE export file\r"));
        QCOMPARE(lines[1], QByteArray("3\r"));
        // Records start at index 2, so the second one starts at 42 and its third line is at 44.
        // For Anna the same line is at index 4 and reads "NIE".
        QCOMPARE(lines[2 + 40 + 2], QByteArray("ANO\r")); // Bobo's ShowNickname
        QCOMPARE(lines[2 + 2], QByteArray("NIE\r"));
        // Behind the three records, at index 2 + 120 = 122, comes the group count, and the group
        // names start one line later.
        QCOMPARE(lines[2 + 120], QByteArray("3\r"));
        QCOMPARE(lines[2 + 121], QByteArray("* nezaradene\r"));

        // Records and groups changed in memory come back from the file; the nicknames stay, as
        // they are not part of it.
        ErrorBox::SetAnswers({QMessageBox::Yes});
        // Clearing sets the scene for the import: the records and the changed group name have to
        // come from the file for the databases to match again.
        Click(Child<QToolButton>(Form4, "SpeedButton1"));
        QCOMPARE(ErrorBox::TakeRecorded().size(), 1);
        PeopleDb.Groups.names[1].assign("Zmenená");
        PeopleDb.Persons[0].FirstName.assign("Iná");
        {
            DialogAnswer open(InFolder(folder, "export.txt"));
            Click(Child<QToolButton>(Form4, "SpeedButton3"));
            QCOMPARE(open.asked, Child<QFileDialog>(Form4, "OpenDialog1"));
            QCOMPARE(open.asked->windowTitle(), QStringLiteral("Import database"));
            QCOMPARE(open.asked->nameFilters(), QStringList({"text (*.txt)", "all files (*)", "vCard (*.vcf)"}));
            QCOMPARE(open.asked->defaultSuffix(), QStringLiteral("txt"));
            QCOMPARE(open.asked->acceptMode(), QFileDialog::AcceptOpen);
        }
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        // The nicknames cannot come from the file, so this equality also relies on clearing
        // leaving them in the record places.
        QVERIFY(SameDatabase(PeopleDb, *before));
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Bobo", "Cyril Tretí"}));
    }

    // An empty filter leaves the dialog's own choice in place. The rows show that either sign is
    // enough for a calendar: the chosen filter with a name that has no ending, or an .ICS ending
    // in capitals with the text filter.
    void theExportFilterOrAnIcsNameWritesACalendar_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("calendar");
        // clang-format off
        QTest::newRow("the text filter and a .txt name: the export text") << "zoznam.txt" << "" << false;
        QTest::newRow("the iCalendar filter chosen") << "narodeniny" << "iCalendar (*.ics)" << true;
        QTest::newRow("a name ending in .ICS with the text filter") << "kalendar.ICS" << "" << true;
        // clang-format on
    }

    void theExportFilterOrAnIcsNameWritesACalendar()
    {
        QFETCH(QString, file);
        QFETCH(QString, filter);
        QFETCH(bool, calendar);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        {
            DialogAnswer save(InFolder(folder, qPrintable(file)), filter);
            Click(Child<QToolButton>(Form4, "SpeedButton2"));
            QVERIFY(save.asked);
        }
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        // Reads the very name that was answered. The hook returns it past the dialog, so no suffix
        // is added to "narodeniny".
        const QByteArray written = folder.read(file);
        if (!calendar) {
            QVERIFY(written.startsWith("Kelmorra v1.0.x and v1.1.x DATABASE export file\r\n3\r\n"));
            return;
        }
        QVERIFY(written.startsWith("BEGIN:VCALENDAR\r\n"));
        // One event for each of the three persons.
        QCOMPARE(written.count("BEGIN:VEVENT"), 3);
        QVERIFY(written.contains("SUMMARY:Narodeniny: Boris Druhý\r\n"));
        // An all-day date without a time, taken from the birthday on 1 January 1980.
        QVERIFY(written.contains("DTSTART;VALUE=DATE:19800101\r\n"));
        // The reminder is set seven days ahead of the event.
        QVERIFY(written.contains("TRIGGER:-P7D\r\n"));
    }

    void theExportDialogTakesTheChosenFiltersExtension()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile());
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        // The dialog is made by the first export.
        {
            // Cancelling is enough to create the dialog, which can then be found by its name
            // without an export having been written.
            DialogAnswer cancel{QString()};
            Click(Child<QToolButton>(Form4, "SpeedButton2"));
        }
        auto* dialog = Child<QFileDialog>(Form4, "SaveDialog1");
        // The user picks the second filter in the dialog's list of file types, then the first again.
        dialog->show();
        // "fileTypeCombo" is the name Qt gives the box in its own file dialog. A native dialog of
        // the platform has no such child.
        auto* types = Child<QComboBox>(dialog, "fileTypeCombo");
        // An arrow key on the closed box changes the choice as a user would, so the dialog's
        // signals fire and the default suffix can follow.
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("iCalendar (*.ics)"));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("ics"));
        QTest::keyClick(types, Qt::Key_Up);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("txt"));
        dialog->hide();
    }

    // The same content is read once under a .vcf name and once as .txt with the vCard filter, so
    // either one selects the vCard import.
    void aVCardFileAddsItsContactsToTheRecords_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        // clang-format off
        QTest::newRow("a .vcf name") << "kontakty.vcf" << "";
        QTest::newRow("the vCard filter chosen") << "kontakty.txt" << "vCard (*.vcf)";
        // clang-format on
    }

    void aVCardFileAddsItsContactsToTheRecords()
    {
        QFETCH(QString, file);
        QFETCH(QString, filter);
        DataFolder folder;
        // "Pavol" stands in the second block alone, so his name day is found only if both blocks
        // of the calendar are searched.
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons()),
                           {{"Slovenský", 1, {{180, "Peter"}}}, {"Slovenský", 0, {{180, "Pavol"}}}});
        // Three cards for three outcomes. The first has CRLF line ends and a quoted-printable
        // name, where =C3=A1 is "á" and =C4=8D is "č", giving "Kováč"; it is added. The second is
        // Anna Prvá, who is in the list already. The third has no birthday and is skipped.
        folder.write(file, std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
                                       "Kov=C3=A1=C4=8D;Pavol\r\nBDAY:19850415\r\nEND:VCARD\r\n"
                                       "BEGIN:VCARD\nVERSION:3.0\nN:Prv\xC3\xA1;Anna\nBDAY:1980-01-01\nEND:VCARD\n"
                                       "BEGIN:VCARD\nVERSION:4.0\nFN:Bez D\xC3\xA1tumu\nEND:VCARD\n"));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        {
            DialogAnswer open(InFolder(folder, qPrintable(file)), filter);
            Click(Child<QToolButton>(Form4, "SpeedButton3"));
        }
        // The two skipped cards are the sum of the reasons in brackets, 1 + 1. A single message
        // reports the whole import, with nothing asked beforehand.
        QCOMPARE(ErrorBox::TakeRecorded(),
                 QStringList({"Pridané kontakty: 1\nVynechané: 2 (bez dátumu 1, už v zozname 1)\n"
                              "Skrátené mená: 0, mená so znakom \"?\": 0"}));
        // Added behind the records there, not in their place.
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Boris Druhý", "Cyril Tretí", "Pavol Kováč"}));
        QCOMPARE(TextOf(Form4, "Label2"), QStringLiteral("4"));
        const kelmorra::PersonRecord& added = PeopleDb.Persons[3];
        QCOMPARE(added.Events[0].Day, 15);
        // Months count from 0, so April is stored as 3.
        QCOMPARE(added.Events[0].Month, 3);
        // Day 180 less the 151 days of January to May without a leap day is 29, so the name day is
        // 29 June, stored as month 5.
        QCOMPARE(added.Events[1].Day, 29); // Pavol's name day from the main calendar
        QCOMPARE(added.Events[1].Month, 5);
    }

    void aBrokenVCardFileChangesNothing()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons()));
        folder.write("zly.vcf", std::string("BEGIN:VCARD\nN:A;B\nBDAY:19800101\n"));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        const auto before = std::make_unique<kelmorra::PeopleDatabase>(PeopleDb);
        DialogAnswer open(InFolder(folder, "zly.vcf"));
        Click(Child<QToolButton>(Form4, "SpeedButton3"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList({"line 1: a vCard that is never ended (no END:VCARD)"}));
        // The import is refused as a whole; the unfinished card is not added either.
        QVERIFY(SameDatabase(PeopleDb, *before));
    }

    void anEmptyDatabaseExportsItsGroupsOnly()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile({}, {"* nezaradene", "Priatelia", "Rodina"}));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        DialogAnswer save(InFolder(folder, "prazdna.txt"));
        Click(Child<QToolButton>(Form4, "SpeedButton2"));
        // With no records the group count follows directly on the record count of 0, so the file
        // is the header, two numbers and the names.
        QCOMPARE(folder.read("prazdna.txt"), QByteArray("Kelmorra v1.0.x and v1.1.x DATABASE export file\r\n0\r\n3\r\n"
                                                        "* nezaradene\r\nPriatelia\r\nRodina\r\n"));
    }

    void aFileEndingInsideTheGroupNamesGivesEmptyNames()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons(), {"* nezaradene", "Priatelia", "Rodina"}));
        // The first line is not the export header and the lines end in a plain line feed, and both
        // are accepted. Three groups are announced, but one name follows.
        folder.write("kratky.txt", std::string("iná hlavička\n0\n3\nSkupina A\n"));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        DialogAnswer open(InFolder(folder, "kratky.txt"));
        Click(Child<QToolButton>(Form4, "SpeedButton3"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(PeopleDb.PersonCount, 0);
        QCOMPARE(List()->count(), 0);
        QCOMPARE(PeopleDb.GroupCount, 3);
        // The first name is kept as read from the import. Loading the people file differs here: it
        // puts "* nezaradene" in the first place.
        QCOMPARE(PeopleDb.Groups.names[0].str(), std::string("Skupina A"));
        QCOMPARE(PeopleDb.Groups.names[1].str(), std::string());
        QCOMPARE(PeopleDb.Groups.names[2].str(), std::string());
    }

    void aStoppedImportLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // One record whose group number line reads "x1".
        QByteArray badNumber =
            "Kelmorra v1.0.x and v1.1.x DATABASE export file\r\n1\r\nNový\r\nZáznam\r\nNIE\r\nx1\r\n";
        QTest::newRow("a number line that is no number")
            << "zly.txt" << badNumber << QStringLiteral("'x1' is not a valid integer value");
        // Lines past the end read as empty text. That is acceptable for a name, but the group
        // number needs digits, so the message quotes an empty value.
        QByteArray shortFile = "Kelmorra v1.0.x and v1.1.x DATABASE export file\r\n2\r\nNový\r\n";
        QTest::newRow("a file ending inside a record")
            << "kratky.txt" << shortFile << QStringLiteral("'' is not a valid integer value");
        // The empty file name tells the test to write nothing and to answer with a path that does
        // not exist.
        QTest::newRow("a missing file") << "" << QByteArray() << QStringLiteral("File not found");
    }

    void aStoppedImportLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(ThreePersons(), {"* nezaradene", "Rodina"}));
        if (!file.isEmpty())
            folder.write(file, content);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        // The selection serves as a marker: rebuilding the list would lose it, even if the lines
        // came out the same.
        ClickLine(List(), 1);
        const auto before = std::make_unique<kelmorra::PeopleDatabase>(PeopleDb);

        DialogAnswer open(InFolder(folder, file.isEmpty() ? "chyba.txt" : qPrintable(file)));
        Click(Child<QToolButton>(Form4, "SpeedButton3"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList({message}));
        // Records read before the error may not reach PeopleDb, so a file that breaks off halfway
        // leaves no partial import.
        QVERIFY(SameDatabase(PeopleDb, *before));
        // The list is not rebuilt either: the selection is still there.
        QCOMPARE(List()->selectedItems().size(), 1);
        QCOMPARE(Lines(List()), QStringList({"Anna Prvá", "Boris Druhý", "Cyril Tretí"}));
    }

    void fileDialogsOpenInDocumentsThenInTheFolderLastUsed()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile({FixturePerson("Ján", "Novák")}));
        QTemporaryDir home;
        // Both values are saved before they are changed. A null result means the variable was not
        // set, which differs from an empty one and is restored by unsetting it.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Qt can take the location of the documents folder from a file in the configuration
        // folder, so that folder is moved as well, or the user's own setting would decide the
        // result.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
        // The guard restores the environment on each way out, also when a failed check returns
        // early.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenList();
        // Answers one dialog and returns the folder it opened in, before the answer counts. An
        // empty result means that no dialog was asked for.
        auto folderAsked = [](const char* button, const QString& answer) {
            DialogAnswer dialog(answer);
            Click(Child<QToolButton>(Form4, button));
            return dialog.asked ? QDir(dialog.asked->directory()).absolutePath() : QString();
        };
        // Without a documents folder the home folder; then the documents folder, not the data folder.
        QCOMPARE(folderAsked("SpeedButton2", QString()), QDir(home.path()).absolutePath());
        // The folder is created while the program runs, so the next check shows that the starting
        // folder is worked out anew for a dialog and not fixed at the start.
        QVERIFY(QDir(home.path()).mkpath("Documents/exports"));
        QCOMPARE(folderAsked("SpeedButton3", QString()), QDir(home.path() + "/Documents").absolutePath());
        // A cancelled dialog changes nothing; a chosen file's folder is where both open next.
        const QString exports = QDir(home.path() + "/Documents/exports").absolutePath();
        // This dialog still opens in Documents; the folder of its answer shows up in the next one.
        QCOMPARE(folderAsked("SpeedButton2", exports + "/ludia.txt"), QDir(home.path() + "/Documents").absolutePath());
        QVERIFY(QFile::exists(exports + "/ludia.txt"));
        // The import opens where the export was saved, so both dialogs share the remembered
        // folder. Cancelling here keeps it for the last check.
        QCOMPARE(folderAsked("SpeedButton3", QString()), exports);
        QCOMPARE(folderAsked("SpeedButton2", QString()), exports);
    }
};

KELMORRA_UI_TEST_MAIN(PeopleListTest)
#include "tst_people_list.moc"
