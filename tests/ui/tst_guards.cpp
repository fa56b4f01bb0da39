// SPDX-License-Identifier: GPL-3.0-or-later
// What guards the user's data in the windows: the end of the program with unsaved people edits, the
// question before clearing, the settings window's checks of a new people-file name, a people file
// that could not be read whole or that changed outside the program, the program's own files named
// as the people file, and the smaller faults (transparency, empty list text, the bytes
// Windows-1250 leaves without a character, midnight).
#include "support/PeopleFixture.h"

#include "app/SavePolicy.h"
#include "app/Unit1.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/today.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "settings/Unit2.h"
#include "widgets/QtText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

using kelmorra::PeopleDb;

namespace {

// The tests compare this text character by character with what was recorded or shown, so a change
// of wording in the program has to be made here too.
const QString kExitQuestion = QStringLiteral("Databáza osôb má neuložené zmeny. Uložiť ich pred koncom?");

// The name in the quotes is the file that failed to load. When "Ok" saves under novy.dat after a
// failed load, the question still names osobne.dat.
QString FailedLoadQuestion(const char* name)
{
    return QStringLiteral("Súbor osôb „%1“ sa pri spustení nepodarilo načítať celý. Uložením ho nahradíte tým, čo "
                          "sa načítalo. Pokračovať?")
        .arg(QLatin1String(name));
}

// Several expectations are tied to there being two records: the clearing question's "(2)", and a
// PersonCount of 3 once AddPersonWithoutSaving has run.
std::vector<kelmorra::PersonRecord> TwoPersons()
{
    return {FixturePerson("Anna", "Prvá"), FixturePerson("Boris", "Druhý")};
}

// The length is passed along because the records are binary: a QByteArray made from the pointer
// alone would end at the first zero byte.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Serialises PeopleDb as it is at the moment of the call. Where a later step could still change
// the database, take the bytes first and compare with the copy.
QByteArray DatabaseInMemory() { return Bytes(kelmorra::SerializePeople(PeopleDb)); }

// Here the name is the one the save is aimed at, as it was typed: "./osobne.dat" stays
// "./osobne.dat" although it means the same file as "osobne.dat".
QString OutsideChangeQuestion(const char* name)
{
    return QStringLiteral("Súbor osôb „%1“ sa medzitým zmenil mimo programu. Uložením prepíšete tie zmeny. Pokračovať?")
        .arg(QLatin1String(name));
}

// The name keeps the user's spelling, so NDATA.DAT is reported in capitals even when the file on
// disk is ndata.dat.
QString ProgramFileMessage(const QString& name)
{
    return QStringLiteral("Súbor „%1“ patrí programu a nedá sa použiť pre databázu osôb.").arg(name);
}

// What another program writes into the people file while this one runs.
QByteArray WrittenOutside()
{
    // As many records as TwoPersons gives, with only the second one different, so the number of
    // records does not give the change away.
    return Bytes(FixturePeopleFile({FixturePerson("Anna", "Prvá"), FixturePerson("Cudzí", "Zápis")}));
}

// A save that may not ask leaves the database in NAME.unsaved: the database, then the mark that no
// start has announced the file yet.
bool HoldsUnsaved(const DataFolder& folder, const QString& name, const QByteArray& database)
{
    // Longer than the database, not just equal to it: the bytes after the database are the mark.
    // An empty read gives false, since even a database without persons has its head.
    const QByteArray unsaved = folder.read(name + QStringLiteral(".unsaved"));
    return unsaved.startsWith(database) && unsaved.size() > database.size();
}

// Builds the bytes of a nastav.dat. `change` runs last, so a test can override the defaults as
// well as the language flag set here.
std::string SettingsWith(const std::function<void(kelmorra::SettingsRecord&)>& change)
{
    kelmorra::SettingsRecord record;
    kelmorra::ApplyDefaultSettings(record);
    record.ShowLanguage[0] = 1;
    change(record);
    // The settings file is the record's memory image, so the string is made with an explicit size
    // and keeps the zero bytes inside it.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// A failed QVERIFY in a helper returns from the helper only. The test is marked as failed, but its
// next lines still run, here with a list that did not open.
void OpenList()
{
    Click(Child<QToolButton>(Form1, "SpeedButton2"));
    QVERIFY(Form4->isVisible());
}

// Adds a person as a user does, and closes the records list with its close box (no save).
void AddPersonWithoutSaving(const QString& surname)
{
    // Goes through the windows' own buttons: the list's "Button1" opens the person window, whose
    // "Button1" takes the person into PeopleDb. The file is written only by the list's "Button3",
    // which is not pressed here.
    OpenList();
    Click(Child<QPushButton>(Form4, "Button1"));
    Child<QLineEdit>(Form3, "Edit2")->setText(surname);
    Click(Child<QPushButton>(Form3, "Button1"));
    Form4->close();
    Settle();
}

// The data tables carry this as an int and the test casts it back, so the type needs no metatype
// declaration.
enum class Way { Koniec, CloseBox };

// Ends the program the way a user does. True when the main window accepted its closing, which
// ends the event loop (tst_mainwindow runs one to the end; a loop that ended here would leave the
// application unable to run the next test's loops).
bool End(Way way)
{
    // Both ways have to lead to the same question. An answer must be queued with
    // ErrorBox::SetAnswers before the call, because the question comes up while the click or
    // close() is still running.
    if (way == Way::Koniec)
        Click(Child<QToolButton>(Form1, "SpeedButton4"));
    else
        Form1->close();
    Settle();
    // A refused closing leaves the main window visible, so visibility after the events have
    // settled tells whether the end was accepted.
    return !Form1->isVisible();
}

// Answers the next real message box by pressing Enter, after noting what it showed.
struct SeenBox {
    // Values are copied out of the box, not a pointer to it: the box is gone by the time the test
    // looks at them.
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList buttonTexts;
};

// With recording off, the program opens a real modal box and waits in that box's own event loop.
// The timer keeps firing inside that loop, which is how the box gets answered; without it the
// click that opened the box would not return.
class BoxWatcher {
public:
    BoxWatcher()
    {
        ErrorBox::SetRecording(false);
        // The lambda holds `this`, so the watcher must stay where it was made, hence the deleted
        // copying. The connection ends with m_timer, its sender, which is a member.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when nothing is modal and also when the modal window is not a
            // message box, so a tick that meets another window does nothing.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Everything is read before the key press below, which closes the box.
            // standardButton() gives NoButton if the box has no default, so a missing default
            // shows up in the comparison.
            SeenBox seen{
                box->windowTitle(), box->text(), box->standardButtons(), box->standardButton(box->defaultButton()), {}};
            for (QAbstractButton* button : box->buttons())
                seen.buttonTexts << button->text();
            // The order of the buttons is not what is tested; the expected texts are sorted as
            // well before they are compared.
            seen.buttonTexts.sort();
            boxes << seen;
            // Enter presses the default button, so what the program does next shows which answer
            // is the default in effect, not just which one the box reports.
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The timer repeats, so a second box would be noted and answered too, and the check for
        // exactly one box would then fail.
        m_timer.start(10);
    }
    // Recording goes back on even if a check leaves the scope early. Otherwise the next question
    // would open a real box with nobody to answer it.
    ~BoxWatcher() { ErrorBox::SetRecording(true); }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    QList<SeenBox> boxes;

private:
    QTimer m_timer;
};

// Splitting into lines makes contains() match whole lines, so an expected line must include its
// leading space and its final " !".
QStringList ReportLines() { return Child<QTextEdit>(Form1, "RichEdit1")->toPlainText().split(u'\n'); }

// Opens the settings window, types `name` as the people file and presses "Ok".
void OkWithPeopleFile(const QString& name)
{
    // Any answers must be queued before this is called, as "Ok" asks its questions during the
    // click at the end. Whether the name was accepted shows in Form2: it closes when the settings
    // are stored and stays open when they are not.
    Click(Child<QToolButton>(Form1, "SpeedButton1"));
    // Polls instead of checking once, and then settles, so the name is not typed into a window
    // that is still opening.
    QTRY_VERIFY(Form2->isVisible());
    Settle();
    Child<QLineEdit>(Form2, "Edit2")->setText(name);
    Click(Child<QPushButton>(Form2, "Button1"));
}

} // namespace

// The order inside a test matters. Files are written before StartProgram, which reads them;
// answers are queued before the click that asks; ErrorBox::TakeRecorded then returns the messages
// and empties the list, so each call sees only what came since the one before.
class GuardsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each row, also a failed one. Answers or messages left over from it would
    // otherwise go to the next row's questions and checks.
    void cleanup()
    {
        ErrorBox::SetAnswers({});
        ErrorBox::TakeRecorded();
        StopProgram();
    }

    // "ends" and "saved" are separate because "Nie" ends the program without saving, while
    // "Zrušiť" does neither.
    void endingAsksAboutUnsavedPeople_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Koniec, Áno saves and ends") << int(Way::Koniec) << int(QMessageBox::Yes) << true << true;
        QTest::newRow("Koniec, Nie ends without saving") << int(Way::Koniec) << int(QMessageBox::No) << true << false;
        QTest::newRow("Koniec, Zrušiť keeps running") << int(Way::Koniec) << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("close box, Áno saves and ends") << int(Way::CloseBox) << int(QMessageBox::Yes) << true << true;
        QTest::newRow("close box, Zrušiť keeps running")
            << int(Way::CloseBox) << int(QMessageBox::Cancel) << false << false;
    }

    void endingAsksAboutUnsavedPeople()
    {
        QFETCH(int, way);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QFETCH(bool, saved);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        const QByteArray original = folder.read("osobne.dat");
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList());
        AddPersonWithoutSaving(QStringLiteral("Nový"));
        // The file is still the old one before the end begins, so if it matches the database
        // later, the save at the end wrote it.
        QCOMPARE(folder.read("osobne.dat"), original);

        ErrorBox::SetAnswers({QMessageBox::StandardButton(answer)});
        QCOMPARE(End(Way(way)), ends);

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{kExitQuestion});
        QCOMPARE(Form1->isVisible(), !ends);
        if (saved) {
            QCOMPARE(folder.read("osobne.dat"), DatabaseInMemory());
            // Equality with the database would also hold if the new person had never reached it.
            // 0xFD is "ý" in Windows-1250, so this looks for the typed surname itself in the file.
            QVERIFY(folder.read("osobne.dat").contains("Nov\xFD"));
        } else {
            QCOMPARE(folder.read("osobne.dat"), original);
        }
        if (!ends) {
            // Still running, with the edit still unsaved.
            QCOMPARE(PeopleDb.PersonCount, 3);
            // After "Zrušiť" the question has to come again, as the edit is still unsaved. "Nie"
            // then really closes the window before the cleanup.
            ErrorBox::SetAnswers({QMessageBox::No});
            QVERIFY(End(Way::Koniec));
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList{kExitQuestion});
        }
    }

    void endingWithNothingChangedAsksNothing_data()
    {
        QTest::addColumn<bool>("saveFirst");
        QTest::newRow("nothing touched") << false;
        QTest::newRow("a removal saved with Zatvor") << true;
    }

    void endingWithNothingChangedAsksNothing()
    {
        QFETCH(bool, saveFirst);
        DataFolder folder;
        // Group 0 is called "Staré meno" in the file and gets its start-up name in memory, so the
        // two differ before the user has done anything. Comparing the database with the file would
        // therefore ask without a reason.
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons(), {"Staré meno"}));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        if (saveFirst) {
            OpenList();
            ClickLine(Child<QListWidget>(Form4, "ListBox1"), 0);
            Click(Child<QPushButton>(Form4, "Button2"));
            // "Button2" removed the selected person and this saves the removal. The list closes
            // only if the save succeeded, which the next check confirms.
            Click(Child<QPushButton>(Form4, "Button3"));
            QVERIFY(!Form4->isVisible());
        }
        // Read after the optional save, so the comparison at the end of the test shows that ending
        // the program wrote nothing more.
        const QByteArray before = folder.read("osobne.dat");
        // Group 0's start-up name is no change of the user's.
        QCOMPARE(PeopleDb.Groups.names[0].str(), std::string("* nezaradene"));

        QVERIFY(End(Way::Koniec));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(folder.read("osobne.dat"), before);
    }

    void aFailedSaveAtTheEndKeepsTheProgramRunning()
    {
        DataFolder folder;
        // The fixture also writes a nastav.dat, so the test's own settings file has to be written
        // after it or it would be replaced.
        WritePeopleFixture(folder, FixturePeopleFile());
        // The people file's folder does not exist: nothing loads, and no save can succeed.
        folder.write("nastav.dat",
                     SettingsWith([](kelmorra::SettingsRecord& r) { r.PeopleFile.assign("chyba/osobne.dat"); }));
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList{"File not found"});
        AddPersonWithoutSaving(QStringLiteral("Nový"));

        ErrorBox::SetAnswers({QMessageBox::Yes});
        QVERIFY(!End(Way::Koniec));
        // The failed-load question is not among the messages: a file that was not found has no
        // contents that a save could replace. The exit question is followed directly by the save's
        // error.
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList({kExitQuestion, "File not found"}));
        QVERIFY(Form1->isVisible());
        // The database started empty because nothing was loaded, so the one record is the person
        // added here, still in memory after the failed save.
        QCOMPARE(PeopleDb.PersonCount, 1);
    }

    void theSessionsEndSavesWithoutAsking()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        AddPersonWithoutSaving(QStringLiteral("Nový"));

        // True means that the save may ask. The file loaded whole and nobody changed it since, so
        // there is still no question, and ending the program afterwards has nothing unsaved to ask
        // about.
        Form1->SaveAtSessionEnd(true);
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(folder.read("osobne.dat"), DatabaseInMemory());
        QVERIFY(End(Way::Koniec));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
    }

    void clearingAsksFirst_data()
    {
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Nie keeps every record") << QList<QMessageBox::StandardButton>{QMessageBox::No} << false;
        // With no answer queued, ErrorBox gives the question's default, so this row tests the
        // default itself.
        QTest::newRow("the default keeps every record") << QList<QMessageBox::StandardButton>{} << false;
        QTest::newRow("Áno clears") << QList<QMessageBox::StandardButton>{QMessageBox::Yes} << true;
    }

    void clearingAsksFirst()
    {
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(bool, cleared);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();

        ErrorBox::SetAnswers(answers);
        Click(Child<QToolButton>(Form4, "SpeedButton1"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"Naozaj vymazať všetky záznamy (2)?"});
        QCOMPARE(PeopleDb.PersonCount, cleared ? 0 : 2);
        QCOMPARE(Lines(Child<QListWidget>(Form4, "ListBox1")),
                 cleared ? QStringList() : QStringList({"Anna Prvá", "Boris Druhý"}));

        // With no records there is nothing to ask about.
        if (cleared) {
            // The database is empty after the first clearing, so the same button now does its work
            // without a question.
            Click(Child<QToolButton>(Form4, "SpeedButton1"));
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        }
    }

    void theRecordsListOpensWithTheFocusOnTheList()
    {
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        auto* list = Child<QListWidget>(Form4, "ListBox1");
        OpenList();
        // Focus arrives through events after the window is shown, so it is waited for and not
        // checked once.
        QTRY_COMPARE(QApplication::focusWidget(), list);

        // Also when the focus was left on the clear button at the last closing; Space then goes to
        // the list.
        Child<QToolButton>(Form4, "SpeedButton1")->setFocus();
        // The button must really have the focus before the window closes; otherwise the second
        // opening would only repeat the first case.
        QTRY_COMPARE(QApplication::focusWidget(), Child<QToolButton>(Form4, "SpeedButton1"));
        Form4->close();
        Settle();
        OpenList();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QVERIFY(!qobject_cast<QToolButton*>(Form4->focusWidget()));
        // Space presses a focused tool button. If the clear button had kept the focus, this key
        // would bring up the clearing question; no message and two remaining records show that it
        // went elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(PeopleDb.PersonCount, 2);
    }

    void okNeverOverwritesAFileByAccident_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stored");
        using Answers = QList<QMessageBox::StandardButton>;
        // The expected message repeats the typed spelling. NDATA.DAT and Readme.txt are refused
        // although the files on disk are in small letters, so the names have to be compared
        // without regard to case.
        const auto own = [](const char* name) {
            return QStringList{QStringLiteral("Súbor „%1“ patrí programu a nedá sa použiť pre databázu osôb.")
                                   .arg(QLatin1String(name))};
        };
        const QStringList exists{QStringLiteral("Súbor „iny.dat“ už existuje. Prepísať ho databázou osôb?")};
        QTest::newRow("the settings file is refused") << "nastav.dat" << Answers{} << own("nastav.dat") << false;
        QTest::newRow("the name-day database in capitals") << "NDATA.DAT" << Answers{} << own("NDATA.DAT") << false;
        QTest::newRow("the great days") << "sdata.dat" << Answers{} << own("sdata.dat") << false;
        QTest::newRow("the history") << "Readme.txt" << Answers{} << own("Readme.txt") << false;
        QTest::newRow("another file, Nie keeps it") << "iny.dat" << Answers{QMessageBox::No} << exists << false;
        QTest::newRow("another file, the default keeps it") << "iny.dat" << Answers{} << exists << false;
        QTest::newRow("another file, Áno replaces it") << "iny.dat" << Answers{QMessageBox::Yes} << exists << true;
        QTest::newRow("a new file is no question") << "novy.dat" << Answers{} << QStringList() << true;
    }

    void okNeverOverwritesAFileByAccident()
    {
        QFETCH(QString, typed);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, stored);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        // This file has to exist for the "už existuje" question to come up. novy.dat is not
        // written, so typing that name asks nothing.
        folder.write("iny.dat", std::string("someone else's file"));
        folder.write("readme.txt", std::string("history"));
        folder.write("sdata.dat", std::string(";\r\n"));
        const QStringList names{"nastav.dat", "ndata.dat", "sdata.dat", "readme.txt", "iny.dat", "osobne.dat"};
        // Taken before the start, so a program file changed by start-up itself would be caught as
        // well as one changed by "Ok".
        QMap<QString, QByteArray> before;
        for (const QString& name : names)
            before[name] = folder.read(name);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});

        ErrorBox::SetAnswers(answers);
        OkWithPeopleFile(typed);

        QCOMPARE(ErrorBox::TakeRecorded(), messages);
        QCOMPARE(Form2->isVisible(), !stored);
        // A refused name must not stay in the settings in memory either: the next save would
        // otherwise go to that file.
        QCOMPARE(ToQString(kelmorra::Settings.PeopleFile.view()), stored ? typed : QStringLiteral("osobne.dat"));
        for (const QString& name : names) {
            // When the name is accepted, only the new people file and nastav.dat may change. The
            // old osobne.dat is still compared: moving to a new name leaves it as it was.
            if (stored && (name == typed || name == QStringLiteral("nastav.dat")))
                continue;
            QCOMPARE(folder.read(name), before[name]);
        }
        if (stored) {
            QCOMPARE(folder.read(typed), DatabaseInMemory());
            QCOMPARE(ToQString(kelmorra::Settings.PeopleFile.view()), typed);
        } else {
            QVERIFY(!folder.exists(QStringLiteral("novy.dat")));
        }
    }

    void aFailedLoadAsksBeforeTheFileIsReplaced_data()
    {
        QTest::addColumn<int>("save");
        QTest::addColumn<int>("answer");
        // 0: "Zatvor" in the records list, 1: "Ok" with a new file name, 2: "Áno" when ending, 3: the
        // session's end that may not ask.
        QTest::newRow("Zatvor, Nie keeps the file") << 0 << int(QMessageBox::No);
        QTest::newRow("Zatvor, Áno replaces it") << 0 << int(QMessageBox::Yes);
        QTest::newRow("settings Ok, Nie stores nothing") << 1 << int(QMessageBox::No);
        QTest::newRow("settings Ok, Áno saves under the new name") << 1 << int(QMessageBox::Yes);
        QTest::newRow("ending, Nie keeps the file and the program") << 2 << int(QMessageBox::No);
        QTest::newRow("ending, Áno replaces it and ends") << 2 << int(QMessageBox::Yes);
        QTest::newRow("session end without the user: beside the file") << 3 << int(QMessageBox::NoButton);
    }

    void aFailedLoadAsksBeforeTheFileIsReplaced()
    {
        QFETCH(int, save);
        QFETCH(int, answer);
        // False for NoButton as well, so the row that cannot ask shares the expectations of "Nie":
        // the damaged file stays and the failed-load mark is kept.
        const bool yes = answer == QMessageBox::Yes;
        DataFolder folder;
        // Three records, the file ending 100 bytes into the second.
        const std::string whole = FixturePeopleFile(
            {FixturePerson("Anna", "Prvá"), FixturePerson("Boris", "Druhý"), FixturePerson("Cyril", "Tretí")});
        // The length is the head, one whole record and 100 bytes of the next. Start-up can read
        // the first person and then runs out of data, which gives the "Read beyond end of file"
        // message below.
        WritePeopleFixture(folder,
                           whole.substr(0, kelmorra::kPeopleFileHeadSize + sizeof(kelmorra::PersonRecord) + 100));
        const QByteArray shortFile = folder.read("osobne.dat");
        const QByteArray settings = folder.read("nastav.dat");
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList{"Read beyond end of file"});
        const QString question = FailedLoadQuestion("osobne.dat");

        switch (save) {
        case 0:
            OpenList();
            ErrorBox::SetAnswers({QMessageBox::StandardButton(answer)});
            Click(Child<QPushButton>(Form4, "Button3"));
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList{question});
            QCOMPARE(Form4->isVisible(), !yes);
            break;
        case 1:
            ErrorBox::SetAnswers({QMessageBox::StandardButton(answer)});
            // The question comes before anything is written: after "Nie" there is no novy.dat and
            // nastav.dat has its old bytes, so the settings never name a file that was not saved.
            OkWithPeopleFile(QStringLiteral("novy.dat"));
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList{question});
            QCOMPARE(Form2->isVisible(), !yes);
            QCOMPARE(folder.exists(QStringLiteral("novy.dat")), yes);
            QCOMPARE(folder.read("nastav.dat") == settings, !yes);
            break;
        case 2:
            OpenList();
            // Ending asks only when there is an unsaved edit, so one is made first by removing the
            // person that was loaded before the file broke off.
            ClickLine(Child<QListWidget>(Form4, "ListBox1"), 0);
            Click(Child<QPushButton>(Form4, "Button2"));
            Form4->close();
            Settle();
            // Answers are used in the order of the questions: "Áno" to saving before the end, then
            // the row's answer to replacing the damaged file. "Nie" to the second one also cancels
            // the ending.
            ErrorBox::SetAnswers({QMessageBox::Yes, QMessageBox::StandardButton(answer)});
            QCOMPARE(End(Way::Koniec), yes);
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList({kExitQuestion, question}));
            break;
        case 3:
            AddPersonWithoutSaving(QStringLiteral("Nový"));
            // False means that nobody can be asked. The database goes to osobne.dat.unsaved, and
            // the damaged file keeps its bytes for the user to decide on later.
            Form1->SaveAtSessionEnd(false);
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
            QVERIFY(HoldsUnsaved(folder, QStringLiteral("osobne.dat"), DatabaseInMemory()));
            break;
        }
        // Settings "Ok" is left out because its "Áno" saves to novy.dat: the damaged osobne.dat
        // has to stay unchanged in that case too.
        if (yes && save != 1) {
            QCOMPARE(folder.read("osobne.dat"), DatabaseInMemory());
        } else {
            QCOMPARE(folder.read("osobne.dat"), shortFile);
        }
        // A save clears the mark; a refused one leaves it for the next save.
        QCOMPARE(kelmorra::PeopleLoadFailed(), !yes);
    }

    void anOutsideChangeIsAskedAboutBeforeEverySave_data()
    {
        QTest::addColumn<int>("save");
        QTest::addColumn<int>("answer");
        // 0: "Zatvor", 1: "Ok" with another name of the same file, 2: "Áno" when ending, 3: the
        // session's end that may ask, 4: the session's end that may not.
        QTest::newRow("Zatvor, Nie keeps the file and the window") << 0 << int(QMessageBox::No);
        QTest::newRow("Zatvor, Áno saves") << 0 << int(QMessageBox::Yes);
        QTest::newRow("settings Ok, Nie stores nothing") << 1 << int(QMessageBox::No);
        QTest::newRow("settings Ok, Áno saves") << 1 << int(QMessageBox::Yes);
        QTest::newRow("ending, Nie keeps the file and the program") << 2 << int(QMessageBox::No);
        QTest::newRow("ending, Áno saves and ends") << 2 << int(QMessageBox::Yes);
        QTest::newRow("session end, Nie puts the database beside the file") << 3 << int(QMessageBox::No);
        QTest::newRow("session end, Áno saves") << 3 << int(QMessageBox::Yes);
        QTest::newRow("session end without the user: beside the file") << 4 << int(QMessageBox::NoButton);
    }

    void anOutsideChangeIsAskedAboutBeforeEverySave()
    {
        QFETCH(int, save);
        QFETCH(int, answer);
        const bool yes = answer == QMessageBox::Yes;
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        const QByteArray settings = folder.read("nastav.dat");
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        AddPersonWithoutSaving(QStringLiteral("Nový"));
        // Written after the start, so the program holds what it loaded earlier while the disk
        // holds something newer. The edit made just before gives the memory something to lose as
        // well.
        folder.write("osobne.dat", WrittenOutside());
        // Nothing is read when the main window becomes active again.
        Form1->activateWindow();
        Settle();
        // The two loaded persons and "Nový". The person written outside is not merged in, and the
        // edit is not dropped.
        QCOMPARE(PeopleDb.PersonCount, 3);
        // Kept from before the save, because the file, or osobne.dat.unsaved, has to hold exactly
        // this state.
        const QByteArray database = DatabaseInMemory();
        const QString question = OutsideChangeQuestion(save == 1 ? "./osobne.dat" : "osobne.dat");
        ErrorBox::SetAnswers({QMessageBox::StandardButton(answer)});

        switch (save) {
        case 0:
            OpenList();
            Click(Child<QPushButton>(Form4, "Button3"));
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList{question});
            QCOMPARE(Form4->isVisible(), !yes);
            break;
        case 1:
            // The typed name differs from the stored one but leads to the same file. The
            // outside-change question has to come, not the one about an existing file, so files
            // are compared here and not spellings.
            OkWithPeopleFile(QStringLiteral("./osobne.dat"));
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList{question});
            QCOMPARE(Form2->isVisible(), !yes);
            QCOMPARE(folder.read("nastav.dat") == settings, !yes);
            break;
        case 2:
            ErrorBox::SetAnswers({QMessageBox::Yes, QMessageBox::StandardButton(answer)});
            QCOMPARE(End(Way::Koniec), yes);
            QCOMPARE(ErrorBox::TakeRecorded(), QStringList({kExitQuestion, question}));
            break;
        case 3:
        case 4:
            // Only case 3 passes true and may ask. With "Nie" there, or in case 4 without a
            // question, the database goes beside the file; with "Áno" it goes into the file and no
            // .unsaved file is left.
            Form1->SaveAtSessionEnd(save == 3);
            QCOMPARE(ErrorBox::TakeRecorded(), save == 3 ? QStringList{question} : QStringList());
            QCOMPARE(HoldsUnsaved(folder, QStringLiteral("osobne.dat"), database), !yes);
            break;
        }
        if (yes) {
            QCOMPARE(folder.read("osobne.dat"), database);
            // What the other program wrote is still there, as the backup.
            QCOMPARE(folder.read("osobne.dat.bak"), WrittenOutside());
        } else {
            QCOMPARE(folder.read("osobne.dat"), WrittenOutside());
            // A backup is made only when a save replaces the file, so after a refusal none may
            // appear. The edit also still counts as unsaved, even where the database was put into
            // the .unsaved file.
            QVERIFY(!folder.exists(QStringLiteral("osobne.dat.bak")));
            QVERIFY(kelmorra::PeopleChanged());
            QVERIFY(Form1->isVisible());
        }
    }

    void aProgramFileNamedInTheSettingsIsNeverThePeopleFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the name-day database") << QStringLiteral("ndata.dat");
        QTest::newRow("the settings file in capitals") << QStringLiteral("NASTAV.DAT");
        QTest::newRow("the folder's lock") << QStringLiteral(".kelmorra.lock");
        QTest::newRow("the people file's backup") << QStringLiteral("osobne.dat.bak");
    }

    void aProgramFileNamedInTheSettingsIsNeverThePeopleFile()
    {
        QFETCH(QString, name);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile(TwoPersons()));
        // Replaces the fixture's settings file, so it has to come after the fixture. The name is
        // put in directly because the settings window would refuse it.
        folder.write("nastav.dat",
                     SettingsWith([&](kelmorra::SettingsRecord& r) { r.PeopleFile.assign(FromQString(name)); }));
        // The lock and the backup are written so that those rows name files that exist: the
        // refusal must come from the name, not from a file that is missing.
        folder.write(".kelmorra.lock", std::string("1234\nKelmorra\nhost\n"));
        folder.write("osobne.dat.bak", FixturePeopleFile({FixturePerson("Stará", "Záloha")}));
        std::map<QString, QByteArray> before;
        // Hidden files are listed too, since the lock's name begins with a dot. The list is made
        // before the start, so the .unsaved file written later is not among the files compared.
        for (const QString& file : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            before[file] = folder.read(file);
        const QString refused = ProgramFileMessage(name);

        // Not loaded; the rest of the start goes on, with an empty database.
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 20}), QStringList{refused});
        QCOMPARE(PeopleDb.PersonCount, 0);
        QCOMPARE(TextOf(Form1, "Label2"), QStringLiteral("20.máj 2005"));

        // Every save is refused with the same message.
        AddPersonWithoutSaving(QStringLiteral("Nový"));
        OpenList();
        Click(Child<QPushButton>(Form4, "Button3"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{refused});
        QVERIFY(Form4->isVisible());
        Form4->close();
        ErrorBox::SetAnswers({QMessageBox::Yes});
        QVERIFY(!End(Way::Koniec));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList({kExitQuestion, refused}));
        // Both give false for a refused name, so code that cannot ask the user learns that its
        // records have not been saved.
        QVERIFY(!CanSavePeopleWithoutAsking());
        QVERIFY(!SavePeopleWithoutAsking());
        // The session's end puts the database beside it.
        Form1->SaveAtSessionEnd(true);
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{refused});
        // The .unsaved name is built from the refused name as it is spelled: ndata.dat gives
        // ndata.dat.unsaved, and ndata.dat itself is not touched.
        QVERIFY(HoldsUnsaved(folder, name, DatabaseInMemory()));

        for (const auto& [file, bytes] : before)
            QVERIFY2(folder.read(file) == bytes, qPrintable(file));
        ErrorBox::SetAnswers({QMessageBox::No});
        QVERIFY(End(Way::Koniec));
    }

    void theHandOverSavesOnlyWhenNothingWouldAsk_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("saves");
        // What stood before the handed-over records came: 0 nothing, 1 an unsaved edit, 2 a file that
        // did not load whole, 3 a change of the file outside the program.
        QTest::newRow("nothing unsaved: saved at once") << 0 << true;
        QTest::newRow("an unsaved edit") << 1 << false;
        QTest::newRow("the failed-load mark") << 2 << false;
        QTest::newRow("an outside change") << 3 << false;
    }

    void theHandOverSavesOnlyWhenNothingWouldAsk()
    {
        QFETCH(int, state);
        QFETCH(bool, saves);
        DataFolder folder;
        std::string people = FixturePeopleFile(TwoPersons());
        // One missing byte is enough: the last record is then incomplete, and the file counts as
        // not loaded whole.
        if (state == 2)
            people.resize(people.size() - 1);
        WritePeopleFixture(folder, people);
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        if (state == 1)
            AddPersonWithoutSaving(QStringLiteral("Nový"));
        if (state == 3)
            folder.write("osobne.dat", WrittenOutside());
        const QByteArray file = folder.read("osobne.dat");

        QCOMPARE(CanSavePeopleWithoutAsking(), saves);
        // Must be asked before the record is added. Afterwards the added record would itself be an
        // unsaved edit, and the answer would be no in every state.
        const bool canSave = CanSavePeopleWithoutAsking();
        // AppendPerson returns the new person's number counted from 1: with two persons loaded it
        // gives 3, and the record belongs at index 2.
        PeopleDb.Persons[kelmorra::AppendPerson(PeopleDb) - 1] = FixturePerson("Z", "vCard");
        // State 1 reaches neither call below: there the answer from CanSavePeopleWithoutAsking
        // alone holds the save back, so that the user's own edit is not written along with the new
        // record.
        if (canSave)
            QVERIFY(SavePeopleWithoutAsking());
        else if (state != 1)
            // Asked anyway, it writes nothing where a question would be needed.
            QVERIFY(!SavePeopleWithoutAsking());

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(folder.read("osobne.dat") == DatabaseInMemory(), saves);
        // Together with the check above, this tells a save from a refusal: the file either became
        // the database or kept its earlier bytes, and PeopleChanged has to agree with it.
        QCOMPARE(folder.read("osobne.dat") == file, !saves);
        QCOMPARE(kelmorra::PeopleChanged(), !saves);
    }

    void everyQuestionIsABoxWithTheSafeDefault_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("safe");
        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        // Ending is the one question with three buttons. Its safe answer is "Zrušiť", as "Nie"
        // would end the program and lose the edits.
        QTest::newRow("ending") << 0 << kExitQuestion << int(yesNo | QMessageBox::Cancel) << int(QMessageBox::Cancel);
        QTest::newRow("clearing") << 1 << QStringLiteral("Naozaj vymazať všetky záznamy (2)?") << yesNo
                                  << int(QMessageBox::No);
        QTest::newRow("replacing a file")
            << 2 << QStringLiteral("Súbor „iny.dat“ už existuje. Prepísať ho databázou osôb?") << yesNo
            << int(QMessageBox::No);
        QTest::newRow("replacing a file that failed to load")
            << 3 << FailedLoadQuestion("osobne.dat") << yesNo << int(QMessageBox::No);
        QTest::newRow("replacing a file changed outside the program")
            << 4 << OutsideChangeQuestion("osobne.dat") << yesNo << int(QMessageBox::No);
    }

    void everyQuestionIsABoxWithTheSafeDefault()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(int, buttons);
        QFETCH(int, safe);
        DataFolder folder;
        std::string people = FixturePeopleFile(TwoPersons());
        if (which == 3)
            people.resize(people.size() - 1);
        WritePeopleFixture(folder, people);
        folder.write("iny.dat", std::string("x"));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        if (which == 4)
            folder.write("osobne.dat", WrittenOutside());
        const QByteArray original = folder.read("osobne.dat");
        if (which == 0)
            AddPersonWithoutSaving(QStringLiteral("Nový"));
        // The list is opened while recording is still on, so the watcher sees only the box under
        // test.
        if (which == 1 || which == 3 || which == 4)
            OpenList();
        // Counted after the edit of case 0, so the unsaved person has to be still there when the
        // box has been answered.
        const int count = PeopleDb.PersonCount;

        QList<SeenBox> boxes;
        {
            BoxWatcher watcher;
            switch (which) {
            // click() comes back only when the box has been answered by the watcher's timer, so
            // the list of boxes is complete when it is copied below.
            case 0: Child<QToolButton>(Form1, "SpeedButton4")->click(); break;
            case 1: Child<QToolButton>(Form4, "SpeedButton1")->click(); break;
            case 2: OkWithPeopleFile(QStringLiteral("iny.dat")); break;
            case 3:
            case 4: Child<QPushButton>(Form4, "Button3")->click(); break;
            }
            // Copied out because the watcher, and its list with it, ends with this block.
            boxes = watcher.boxes;
        }

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Kelmorra"));
        QCOMPARE(boxes[0].text, text);
        QCOMPARE(int(boxes[0].buttons), buttons);
        QCOMPARE(int(boxes[0].defaultButton), safe);
        // The "&" stands before the letter that works as the shortcut. The button texts contain
        // it, so it is part of the comparison.
        QStringList texts{QStringLiteral("Án&o"), QStringLiteral("&Nie")};
        if (buttons & QMessageBox::Cancel)
            texts << QStringLiteral("Zrušiť");
        texts.sort();
        QCOMPARE(boxes[0].buttonTexts, texts);
        // Enter took the safe answer: nothing changed and nothing ended.
        QVERIFY(Form1->isVisible());
        QCOMPARE(int(PeopleDb.PersonCount), count);
        QCOMPARE(folder.read("osobne.dat"), original);
        QCOMPARE(folder.read("iny.dat"), QByteArray("x"));
    }

    void opacityNeverGoesBelowTwentyPercent_data()
    {
        QTest::addColumn<int>("alphaOn");
        QTest::addColumn<int>("alphaValue");
        QTest::addColumn<double>("shown");
        QTest::newRow("0 shows 20 %") << 1 << 0 << 0.2;
        QTest::newRow("50 shows 20 %") << 1 << 50 << 0.2;
        // The limit is exact here: 51 / 255 = 0.2. 50 would give about 0.196 and is raised to 0.2;
        // 52 gives about 0.204 and is shown as it is.
        QTest::newRow("51 is 20 %") << 1 << 51 << 0.2;
        QTest::newRow("52 shows itself") << 1 << 52 << 52 / 255.0;
        // With blending off the value does not count: a stored 0 still leaves the window fully
        // opaque.
        QTest::newRow("blending off is opaque") << 0 << 0 << 1.0;
    }

    void opacityNeverGoesBelowTwentyPercent()
    {
        QFETCH(int, alphaOn);
        QFETCH(int, alphaValue);
        QFETCH(double, shown);
        DataFolder folder;
        WritePeopleFixture(folder, FixturePeopleFile());
        folder.write("nastav.dat", SettingsWith([&](kelmorra::SettingsRecord& r) {
                         r.AlphaOn = static_cast<std::uint8_t>(alphaOn);
                         r.AlphaValue = static_cast<std::uint8_t>(alphaValue);
                     }));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        // The tolerance is smaller than one step of the value, 1 / 255 or about 0.0039, so 51 and
        // 52 cannot pass for each other.
        QVERIFY2(qAbs(Form1->windowOpacity() - shown) < 0.003, qPrintable(QString::number(Form1->windowOpacity())));
        // The stored value stays as the user set it.
        QCOMPARE(int(kelmorra::Settings.AlphaValue), alphaValue);
    }

    void aMainCalendarBeyondTheListBesideAnEmptyTitleStoresNone()
    {
        DataFolder folder;
        // The second calendar has an empty title on purpose. With nothing selected the box's text
        // is empty too, and a search by text would find that calendar and store 1 in place of -1.
        WritePeopleFixture(folder, FixturePeopleFile(), {{"Slovenský", 1, {}}, {"", 1, {}}});
        // The box has entries 0 and 1 only, so 7 selects nothing, and "Ok" has to store that as
        // -1.
        folder.write("nastav.dat", SettingsWith([](kelmorra::SettingsRecord& r) { r.MainCalendar = 7; }));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        Click(Child<QToolButton>(Form1, "SpeedButton1"));
        QTRY_VERIFY(Form2->isVisible());
        Settle();
        QCOMPARE(Child<QComboBox>(Form2, "ComboBox1")->count(), 2);
        Click(Child<QPushButton>(Form2, "Button1"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(kelmorra::Settings.MainCalendar, -1);
    }

    void groupZeroBesideAnEmptyGroupStaysZero()
    {
        DataFolder folder;
        kelmorra::PersonRecord person = FixturePerson("Anna", "Prvá");
        person.GroupNo = 0;
        // Group 1 has an empty name. Group 0 is shown as no selection with an empty text, so
        // looking the group up by its text would move the person from group 0 to group 1.
        WritePeopleFixture(folder, FixturePeopleFile({person}, {"* nezaradene", "", "Rodina"}));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        ClickLine(Child<QListWidget>(Form4, "ListBox1"), 0);
        Click(Child<QPushButton>(Form4, "Button4"));
        auto* groups = Child<QComboBox>(Form3, "ComboBox2");
        QCOMPARE(groups->currentIndex(), -1);
        QCOMPARE(groups->currentText(), QString());

        // "Zmaž skupinu" with nothing selected deletes nothing, not the empty group.
        Click(Child<QToolButton>(Form3, "SpeedButton2"));
        QCOMPARE(groups->count(), 3);
        QCOMPARE(PeopleDb.GroupCount, 3);
        QCOMPARE(groups->currentIndex(), -1);

        // Accepting the person without touching the group has to store 0 again, although the box's
        // index is -1.
        Click(Child<QPushButton>(Form3, "Button1"));
        QCOMPARE(PeopleDb.Persons[0].GroupNo, 0);
    }

    void bytesWithoutACharacterSurviveAnEdit()
    {
        DataFolder folder;
        kelmorra::PersonRecord person = FixturePerson("x", "y");
        // The literal is cut after each escape because a hex escape takes in all the hex digits
        // that follow: "\x81B" would be read as one number and not as a byte and the letter B.
        person.FirstName.assign("A\x81"
                                "B\x83"
                                "C\x88");
        person.Surname.assign("\x90"
                              "D\x98\x9A");
        person.Nickname.assign("\x81\x83\x88\x90\x98");
        // A label in one of the person's events, not a name: accepting the window must keep the
        // bytes there as well. 0xE8 is "č" in Windows-1250, while 0x98 has no character.
        person.Events[2].Label.assign("V\x98ro\xE8ie");
        WritePeopleFixture(folder, FixturePeopleFile({person}));
        StartProgram(kelmorra::CivilDate{2005, 5, 20});
        OpenList();
        // A byte without a character is shown as the code point of the same number, 0x81 as
        // U+0081, so it can be turned back into the same byte. 0x9A does have a character, "š".
        QCOMPARE(Lines(Child<QListWidget>(Form4, "ListBox1")),
                 QStringList{QStringLiteral("A\u0081B\u0083C\u0088 \u0090D\u0098š")});
        ClickLine(Child<QListWidget>(Form4, "ListBox1"), 0);
        Click(Child<QPushButton>(Form4, "Button4"));
        QCOMPARE(TextOf(Form3, "Edit1"), QStringLiteral("A\u0081B\u0083C\u0088"));
        // Accepting the window without typing anything stores its texts back into the record, so
        // each byte goes to text and back before "Button3" writes the file.
        Click(Child<QPushButton>(Form3, "Button1"));
        Click(Child<QPushButton>(Form4, "Button3"));
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());

        const QByteArray file = folder.read("osobne.dat");
        // The records follow the head of the file, so the first one starts at kPeopleFileHeadSize.
        // The pointer looks into `file`, which has to stay alive and unchanged while it is used.
        const auto* saved =
            reinterpret_cast<const kelmorra::PersonRecord*>(file.constData() + kelmorra::kPeopleFileHeadSize);
        QCOMPARE(saved->FirstName.str(), std::string("A\x81"
                                                     "B\x83"
                                                     "C\x88"));
        QCOMPARE(saved->Surname.str(), std::string("\x90"
                                                   "D\x98\x9A"));
        QCOMPARE(saved->Nickname.str(), std::string("\x81\x83\x88\x90\x98"));
        QCOMPARE(saved->Events[2].Label.str(), std::string("V\x98ro\xE8ie"));
    }

    void theClockPassingMidnightShowsTheNewDay()
    {
        DataFolder folder;
        // The calendar's entries go by the day of the year: 1 is the first of January, and 365 is
        // the last of December because 2025 is not a leap year. Eva's birthday falls on the new
        // day.
        WritePeopleFixture(folder, FixturePeopleFile({FixturePerson("Eva", "Malá", 1, 0)}),
                           {{"Slovenský", 1, {{1, "Nový rok"}, {365, "Silvester"}}}});
        StartProgram(kelmorra::CivilDate{2025, 12, 31});
        QCOMPARE(TextOf(Form1, "Label2"), QStringLiteral("31.december 2025"));
        QCOMPARE(TextOf(Form1, "Label7"), QStringLiteral("Silvester"));
        // Checked before midnight as well, so finding the same line afterwards proves that the
        // report was made again for the new day.
        QVERIFY(!ReportLines().contains(QStringLiteral(" má dnes sviatok \"Narodeniny\" !")));
        auto* clock = Form1->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(clock && clock->isActive());

        // A tick on the same day leaves the date alone; the first tick of the new day moves on.
        QVERIFY(QMetaObject::invokeMethod(clock, "timeout"));
        QCOMPARE(TextOf(Form1, "Label2"), QStringLiteral("31.december 2025"));
        // Moves only the date the program works with. Nothing on the window changes until the tick
        // that follows notices it.
        kelmorra::FixCurrentDate(kelmorra::CivilDate{2026, 1, 1});
        QVERIFY(QMetaObject::invokeMethod(clock, "timeout"));

        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QCOMPARE(TextOf(Form1, "Label2"), QStringLiteral("1.január 2026"));
        QCOMPARE(TextOf(Form1, "Label7"), QStringLiteral("Nový rok"));
        QVERIFY(ReportLines().contains(QStringLiteral("Eva Malá")));
        QVERIFY(ReportLines().contains(QStringLiteral(" má dnes sviatok \"Narodeniny\" !")));
    }
};

// The test class is declared in this source file and not in a header, so its moc output has to be
// included at the end, after the class.
KELMORRA_UI_TEST_MAIN(GuardsTest)
#include "tst_guards.moc"
