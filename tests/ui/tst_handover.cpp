// SPDX-License-Identifier: GPL-3.0-or-later
// The data tool against the running program, as two real processes: this test program runs the
// program's windows on its folder (its own claim, as a start makes it), and `kelmorra-data` runs
// beside it. `people add-vcard` on the program's people file hands the contacts to the program;
// every other write of a people or settings file there is refused.
#include "support/PeopleFixture.h"

#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "engine/handover.h"
#include "engine/refresh.h"
#include "engine/state.h"
#include "people/Unit4.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Peter Horak has a full birth date, Maria Kral only a month and day. Both count as dated, so an
// untouched run reports "2 added" and "0 without a date".
const QByteArray kTwoContacts = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Horak;Peter;;;\r\nBDAY:1975-03-02\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kral;Maria;;;\r\nBDAY:--0611\r\nEND:VCARD\r\n";

// The surnames in the people file, in order (ASCII here).
QStringList SurnamesInFile(const DataFolder& folder, const QString& name = QStringLiteral("osobne.dat"))
{
    // The file is read afresh and parsed into a database of its own, never into
    // kelmorra::PeopleDb, so the result shows what was saved and not what the program holds in
    // memory. The view passed to ParsePeople points into these bytes, which therefore have to live
    // through the parse.
    const QByteArray bytes = folder.read(name);
    auto db = std::make_unique<kelmorra::PeopleDatabase>();
    kelmorra::ParsePeople(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), *db);
    QStringList surnames;
    for (int i = 0; i < db->PersonCount; ++i)
        surnames << QString::fromLatin1(db->Persons[i].Surname.view());
    return surnames;
}

QStringList GroupsInFile(const DataFolder& folder)
{
    // Reads the disk as SurnamesInFile does. A group that is only in the program's memory does not
    // appear here, which is how the tests tell a saved group from an unsaved one.
    const QByteArray bytes = folder.read(QStringLiteral("osobne.dat"));
    auto db = std::make_unique<kelmorra::PeopleDatabase>();
    kelmorra::ParsePeople(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), *db);
    QStringList groups;
    for (int i = 0; i < db->GroupCount; ++i)
        groups << QString::fromLatin1(db->Groups.names[i].view());
    return groups;
}

// kelmorra-data, started in the folder; the test's event loop keeps running while it works, so
// that the program in this process can answer it.
struct ToolRun {
    // Stays -1 when the tool ran out of time or crashed, so a comparison with exit code 0 or 1
    // fails in both cases.
    int status = -1;
    QString out;
    QString err;
};

// Owns one child process from construction to destruction. Construction starts it and returns at
// once, so a test can act while the tool is still at work and call finish() later.
class Tool {
public:
    explicit Tool(const QStringList& arguments, const QString& program = QStringLiteral(KELMORRA_DATA_TOOL))
    {
        // No working directory is set, so the child takes this process's current one, and relative
        // names such as osobne.dat resolve against that.
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~Tool()
    {
        // A failed check returns from a test early, perhaps with the tool still waiting for an
        // answer. Killing it here keeps it from running on into the next test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the end while the event loop runs.
    ToolRun finish(int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        // Polling with qWait is what lets the program answer: it lives in this same thread, and a
        // blocking waitForFinished() would stop its event loop while the tool waits for it.
        while (running() && !timer.hasExpired(ms))
            QTest::qWait(10);
        ToolRun run;
        // On a timeout the caller gets status -1 and empty texts. The process itself is left
        // running for the destructor to end.
        if (running())
            return run;
        run.status = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        run.out = QString::fromUtf8(m_process.readAllStandardOutput());
        run.err = QString::fromUtf8(m_process.readAllStandardError());
        return run;
    }

private:
    QProcess m_process;
};

// The names are relative, so these arguments mean the test folder's own people file and cards.
const QStringList kAddVCard = {QStringLiteral("people"), QStringLiteral("add-vcard"), QStringLiteral("osobne.dat"),
                               QStringLiteral("a.vcf")};

// Leaving the records list is also a moment when the program saves: tests call this to get unsaved
// changes onto the disk, then read the file.
void CloseRecordList() { Click(Child<QPushButton>(Form4, "Button3")); }

// An address book of two cards on 127.0.0.1 (tests/scripts/fake_dav.py), the second unreadable.
class CardServer {
public:
    // Finds a free port, starts the script on it and returns once a connection succeeds or the
    // tries run out. The caller must check up() before using book().
    CardServer()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port is 0 and bind() lets the system pick a free port. getsockname() then
        // writes the chosen number back into the same struct, which the probes below reuse.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(fd);
        m_port = ntohs(address.sin_port);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(KELMORRA_SOURCE_DIR "/tests/scripts/fake_dav.py"), QStringLiteral("127.0.0.1"),
                         QString::number(m_port), QStringLiteral("broken-card")});
        // Up to 200 tries with 25 ms between them, about 5 seconds in all, since the interpreter
        // needs time before it listens. Each try takes a new socket because one whose connect()
        // failed cannot be relied on for another.
        for (int i = 0; i < 200 && !m_up; ++i) {
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            m_up = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(probe);
            if (!m_up)
                QTest::qWait(25);
        }
    }
    ~CardServer()
    {
        // Waiting after the kill makes sure the process has ended before m_process is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    CardServer(const CardServer&) = delete;
    CardServer& operator=(const CardServer&) = delete;

    bool up() const { return m_up; }
    QString book() const { return QStringLiteral("http://127.0.0.1:%1/book/").arg(m_port); }

private:
    QProcess m_process;
    int m_port = 0;
    bool m_up = false;
};

} // namespace

// Qt Test runs init() before and cleanup() after each data row, so each row has its own folder,
// claim and program start. The forms, kelmorra::PeopleDb and the ErrorBox settings are global to
// the process and carry over unless cleanup() resets them.
class HandOverTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_folder = std::make_unique<DataFolder>();
        m_folder->copyBundled(QStringLiteral("ndata.dat"));
        m_folder->copyBundled(QStringLiteral("wdata.dat"));
        m_folder->write(QStringLiteral("nastav.dat"), DefaultSettingsFile());
        // One record, Novak, is the starting point throughout: a PersonCount of 1 later means that
        // nothing was taken in, and 3 that both contacts were.
        m_folder->write(QStringLiteral("osobne.dat"), FixturePeopleFile({FixturePerson("Jan", "Novak")}));
        m_folder->write(QStringLiteral("a.vcf"), kTwoContacts);
        // Claimed first, as the program's start does.
        m_instance = std::make_unique<SingleInstance>(m_folder->path());
        QCOMPARE(m_instance->claim(), SingleInstance::Outcome::Claimed);
        // The files must be in place by now, because the start loads them. An empty list means the
        // start had nothing to report; a damaged people file gives one entry instead.
        QCOMPARE(StartProgram(), QStringList());
    }
    void cleanup()
    {
        // One test switches recording off and another queues an answer. Both are put back before
        // the program is stopped, so that neither affects the stop or the next row.
        ErrorBox::SetRecording(true);
        ErrorBox::SetAnswers({});
        ErrorBox::TakeRecorded();
        // Taken down in the reverse order of init(): the program first, then its claim, then the
        // folder both of them use.
        StopProgram();
        m_instance.reset();
        m_folder.reset();
    }

    void theAddedRecordsSurviveTheNextSaveAndTheEnd_data()
    {
        QTest::addColumn<bool>("unsavedBefore");
        QTest::addColumn<bool>("endTheProgram"); // else "Zatvor" in the records list
        // The four rows cross two choices: whether the user had unsaved changes when the tool ran,
        // and which of the two ways of saving follows.
        QTest::newRow("saved at once, then Zatvor") << false << false;
        QTest::newRow("saved at once, then the end with Áno") << false << true;
        QTest::newRow("beside unsaved changes, then Zatvor") << true << false;
        QTest::newRow("beside unsaved changes, then the end with Áno") << true << true;
    }
    void theAddedRecordsSurviveTheNextSaveAndTheEnd()
    {
        QFETCH(bool, unsavedBefore);
        QFETCH(bool, endTheProgram);
        const QByteArray before = m_folder->read(QStringLiteral("osobne.dat"));
        // The records list is open during the hand-over, so the count of its rows further down
        // also proves that a visible list is refreshed.
        Click(Child<QToolButton>(Form1, "SpeedButton2"));
        QVERIFY(Form4->isVisible());
        // The group stands for the user's own edit. It changes memory only, and is looked for in
        // the file at the end.
        if (unsavedBefore)
            QVERIFY(kelmorra::AddGroup(kelmorra::PeopleDb, "Klub"));

        const ToolRun run = Tool(kAddVCard).finish();
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("2 added, 0 skipped (0 without a date, 0 already there), 0 cut to fit, 0 with "
                                         "characters shown as ?\n"));
        // The note must appear in exactly the rows with unsaved changes; the exit code and the
        // summary are the same in both cases.
        QCOMPARE(run.err.contains(QStringLiteral("added to the running program; not yet saved")), unsavedBefore);
        const QStringList all{QStringLiteral("Novak"), QStringLiteral("Horak"), QStringLiteral("Kral")};
        QCOMPARE(Child<QListWidget>(Form4, "ListBox1")->count(), 3);
        // With unsaved changes the hand-over must not write at all, as that would save the user's
        // edit unasked. The file therefore has to match byte for byte.
        if (unsavedBefore) {
            QCOMPARE(m_folder->read(QStringLiteral("osobne.dat")), before);
        } else {
            // The program's own safe save, with its backup.
            QCOMPARE(SurnamesInFile(*m_folder), all);
            QCOMPARE(m_folder->read(QStringLiteral("osobne.dat.bak")), before);
            QVERIFY(!kelmorra::PeopleChanged());
            // A change after it, for the exit question to save.
            QVERIFY(kelmorra::AddGroup(kelmorra::PeopleDb, "Klub"));
        }

        if (endTheProgram) {
            // Queued before close(), because the exit question is asked and answered inside that
            // call.
            ErrorBox::SetAnswers({QMessageBox::Yes});
            Form1->close();
            Settle();
            QVERIFY(!Form1->isVisible());
        } else {
            CloseRecordList();
            QVERIFY(!Form4->isVisible());
        }
        // Both ways out must leave the tool's contacts and the user's group in one file. A save
        // from a stale copy would lose one or the other.
        QCOMPARE(SurnamesInFile(*m_folder), all);
        QVERIFY(GroupsInFile(*m_folder).contains(QStringLiteral("Klub")));
    }

    void aChangeWaitsWhileAQuestionIsOpen_data()
    {
        QTest::addColumn<int>("openMs");
        QTest::newRow("closed after a second: then added") << 1000;
        QTest::newRow("open past the tool's deadline: busy") << 11000;
    }
    void aChangeWaitsWhileAQuestionIsOpen()
    {
        QFETCH(int, openMs);
        // The expected outcome follows from the constant: 1000 ms is meant to lie below it and
        // 11000 ms above. If the constant were raised to 11000 or more, the second row would
        // expect the same as the first.
        const bool busy = openMs > kelmorra::kChangeReplyWaitMs;
        const QByteArray before = m_folder->read(QStringLiteral("osobne.dat"));
        Click(Child<QToolButton>(Form1, "SpeedButton2"));
        // With recording off a real message box opens and runs its own event loop, which is the
        // state this test needs.
        ErrorBox::SetRecording(false);
        // Started before the click, since the click does not return until the box is closed. The
        // tool makes its request during that time.
        Tool tool(kAddVCard);
        bool waitedWhileOpen = false;
        // Runs inside the question's own loop: the request has come and must still wait.
        QTimer::singleShot(openMs, [&] {
            // In the short row the tool must still be waiting. In the long row it may already have
            // given up, so only the unchanged memory and file count there.
            waitedWhileOpen = (tool.running() || busy) && kelmorra::PeopleDb.PersonCount == 1 &&
                              m_folder->read(QStringLiteral("osobne.dat")) == before;
            // Without this key the box would stay open and the click() below would never return.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // "Zmazať databázu" asks first; Esc is its "Nie".
        Child<QToolButton>(Form4, "SpeedButton1")->click();
        // Checked out here because a QVERIFY inside the lambda would return only from the lambda.
        // It also fails if the timer never fired, as the flag starts out false.
        QVERIFY(waitedWhileOpen);
        const ToolRun run = tool.finish();
        if (busy) {
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.contains(QStringLiteral("is busy")) && run.err.contains(QStringLiteral("try again")),
                     qPrintable(run.err));
            // A tool that reported "busy" must have added nothing, neither in memory nor in the
            // file, or trying again would meet its own contacts.
            QCOMPARE(kelmorra::PeopleDb.PersonCount, 1);
            QCOMPARE(m_folder->read(QStringLiteral("osobne.dat")), before);
        } else {
            QCOMPARE(run.status, 0);
            QCOMPARE(SurnamesInFile(*m_folder),
                     QStringList({QStringLiteral("Novak"), QStringLiteral("Horak"), QStringLiteral("Kral")}));
        }
    }

    // Where a save would have to ask first, the contacts join the unsaved changes.
    void aFileThatWouldNeedAQuestionIsNotSavedOver_data()
    {
        QTest::addColumn<bool>("failedLoad"); // else changed outside the program
        QTest::newRow("could not be read whole at start-up") << true;
        QTest::newRow("changed outside the program") << false;
    }
    void aFileThatWouldNeedAQuestionIsNotSavedOver()
    {
        QFETCH(bool, failedLoad);
        const std::string two = FixturePeopleFile({FixturePerson("Jan", "Novak"), FixturePerson("Eva", "Mala")});
        QByteArray kept = QByteArray::fromStdString(two);
        if (failedLoad) {
            // Cut inside its second record: what was read is in memory, marked as a failed load.
            kept.chop(100);
            m_folder->write(QStringLiteral("osobne.dat"), kept);
            // A second start, under the claim from init(), loads the damaged file and reports it
            // once.
            QCOMPARE(StartProgram().size(), 1);
            QVERIFY(kelmorra::PeopleLoadFailed());
        } else {
            // Another program (not the data tool) writes over it while Kelmorra runs.
            m_folder->write(QStringLiteral("osobne.dat"), kept);
        }
        // The tool still succeeds: the contacts are in the running program, and only the save is
        // left to the user.
        const ToolRun run = Tool(kAddVCard).finish();
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains(QStringLiteral("not yet saved")), qPrintable(run.err));
        // The bytes on disk are the only full copy of what is there, so they must stay as they
        // were. The change flag stays set, which leaves the decision to a later save.
        QCOMPARE(m_folder->read(QStringLiteral("osobne.dat")), kept);
        QVERIFY(kelmorra::PeopleChanged());
    }

    void aFullDatabaseTakesWhatFits()
    {
        // The limit is 255, so 254 records leave one free place: Horak fills it and Kral is left
        // over, giving "1 added" and "1 not added".
        std::vector<kelmorra::PersonRecord> persons(kelmorra::kMaxPersons - 1, FixturePerson("Jan", "Novak"));
        m_folder->write(QStringLiteral("osobne.dat"), FixturePeopleFile(persons));
        QCOMPARE(StartProgram(), QStringList());
        const ToolRun run = Tool(kAddVCard).finish();
        // A partial result counts as a failure for the exit code, yet the contact that did fit is
        // saved, as the 255 surnames in the file show.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("1 added,")) && run.out.contains(QStringLiteral("1 not added")),
                 qPrintable(run.out));
        QVERIFY2(run.err.contains(QStringLiteral("osobne.dat: the people file is full (255 records); 1 contacts were "
                                                 "not added")),
                 qPrintable(run.err));
        QCOMPARE(SurnamesInFile(*m_folder).size(), 255);
        QCOMPARE(SurnamesInFile(*m_folder).back(), QStringLiteral("Horak"));
    }

    void aPeopleFileInAnotherFolderIsHandedOverThere()
    {
        // The people file is a link into another folder: the program holds that folder too.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("osobne.dat"));
        QVERIFY(QFile::copy(m_folder->path() + QStringLiteral("/osobne.dat"), target));
        // The name has to be free before the link can be made, as QFile::link does not overwrite.
        // The program is then started again so that it loads through the link.
        m_folder->remove(QStringLiteral("osobne.dat"));
        QVERIFY(QFile::link(target, m_folder->path() + QStringLiteral("/osobne.dat")));
        QCOMPARE(StartProgram(), QStringList());

        // The tool gets the real file's path, not the link's, so it has to find the program by way
        // of the other folder. The card file stays in the test folder and needs its full path.
        const ToolRun added = Tool({QStringLiteral("people"), QStringLiteral("add-vcard"), target,
                                    m_folder->path() + QStringLiteral("/a.vcf")})
                                  .finish();
        QCOMPARE(added.status, 0);
        QCOMPARE(kelmorra::PeopleDb.PersonCount, 3);
        // The save must write through to the target. Replacing the link with an ordinary file
        // would cut the two folders apart.
        QVERIFY(QFileInfo(m_folder->path() + QStringLiteral("/osobne.dat")).isSymLink());
        QCOMPARE(SurnamesInFile(*m_folder),
                 QStringList({QStringLiteral("Novak"), QStringLiteral("Horak"), QStringLiteral("Kral")}));

        // The hold covers the whole linked folder and not just the people file, so a new,
        // unrelated name there is refused too.
        const ToolRun refused = Tool({QStringLiteral("people"), QStringLiteral("new"), QStringLiteral("-o"),
                                      elsewhere.filePath(QStringLiteral("x.dat"))})
                                    .finish();
        QCOMPARE(refused.status, 1);
        // The message gives the resolved path, and a temporary folder may itself be reached
        // through a link, hence canonicalPath().
        QVERIFY2(refused.err.contains(QDir(elsewhere.path()).canonicalPath() + QStringLiteral(": Kelmorra is running")),
                 qPrintable(refused.err));
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("x.dat"))));
        // Stopped here and not left to cleanup(), because elsewhere is deleted when this function
        // returns, while the program still has its people file there.
        StopProgram();
    }

    // kelmorra-sync's pull hands its records to the program; its state follows only a save.
    void aPullIsHandedOverAndItsStateWaitsForTheSave_data()
    {
        QTest::addColumn<bool>("unsavedBefore");
        QTest::newRow("saved at once") << false;
        QTest::newRow("beside unsaved changes: not saved, the next pull links") << true;
    }
    void aPullIsHandedOverAndItsStateWaitsForTheSave()
    {
        QFETCH(bool, unsavedBefore);
        const CardServer server;
        QVERIFY(server.up());
        Click(Child<QToolButton>(Form1, "SpeedButton2"));
        if (unsavedBefore)
            QVERIFY(kelmorra::AddGroup(kelmorra::PeopleDb, "Klub"));
        const QStringList pull{QStringLiteral("pull"), QStringLiteral("osobne.dat"), server.book()};
        // The first arg() fills the added count and the second the linked count. The first pull
        // expects 1 and 0, a repeated one 0 and 1; the unreadable card is skipped both times.
        const QString summary = QStringLiteral("%1 added, 0 updated, %2 linked, 0 unchanged, 1 skipped (0 without a "
                                               "date, 1 unreadable, 0 ambiguous, 0 full), 0 removed on the server\n");
        // SurnamesInFile decodes as Latin-1, so the last letter matches only if the file stores it
        // as the byte 0xE1.
        const QStringList both{QStringLiteral("Novak"), QStringLiteral("Prv\u00E1")};

        const ToolRun run = Tool(pull, QStringLiteral(KELMORRA_SYNC)).finish();
        // One record from the start and the one readable card make 2. This holds in both rows, as
        // memory takes the record whether or not a save follows.
        QCOMPARE(kelmorra::PeopleDb.PersonCount, 2);
        QCOMPARE(Child<QListWidget>(Form4, "ListBox1")->count(), 2);
        if (!unsavedBefore) {
            QCOMPARE(run.status, 0);
            QCOMPARE(run.out, summary.arg(1).arg(0));
            QCOMPARE(SurnamesInFile(*m_folder), both);
            QVERIFY(m_folder->exists(QStringLiteral("osobne.dat.sync")));
            return;
        }
        // Unlike add-vcard, a pull that could not be saved ends with status 1, although its record
        // is already in the program.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("not saved; the program has unsaved changes")), qPrintable(run.err));
        QCOMPARE(SurnamesInFile(*m_folder), QStringList{QStringLiteral("Novak")});
        // A state file written now would speak of a record that the people file does not have yet.
        QVERIFY(!m_folder->exists(QStringLiteral("osobne.dat.sync")));

        // Once the user saves, the next pull finds the record there and adds it no second time.
        CloseRecordList();
        QCOMPARE(SurnamesInFile(*m_folder), both);
        // With no state file to go by, the pull has to recognise the record by itself: it reports
        // 1 linked and 0 added, and now writes the state.
        const ToolRun again = Tool(pull, QStringLiteral(KELMORRA_SYNC)).finish();
        QCOMPARE(again.status, 0);
        QCOMPARE(again.out, summary.arg(0).arg(1));
        QCOMPARE(kelmorra::PeopleDb.PersonCount, 2);
        QVERIFY(m_folder->exists(QStringLiteral("osobne.dat.sync")));
    }

    void otherWritesInTheFolderAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString running = QStringLiteral("Kelmorra is running");
        QTest::newRow("people new over the people file")
            << QStringList{QStringLiteral("people"), QStringLiteral("new"), QStringLiteral("-o"),
                           QStringLiteral("osobne.dat")}
            << running;
        QTest::newRow("people new of another name") << QStringList{QStringLiteral("people"), QStringLiteral("new"),
                                                                   QStringLiteral("-o"), QStringLiteral("x.dat")}
                                                    << running;
        QTest::newRow("settings default") << QStringList{QStringLiteral("settings"), QStringLiteral("default"),
                                                         QStringLiteral("-o"), QStringLiteral("nastav.dat")}
                                          << running;
        QTest::newRow("add-vcard to another people file")
            << QStringList{QStringLiteral("people"), QStringLiteral("add-vcard"), QStringLiteral("x.dat"),
                           QStringLiteral("a.vcf")}
            << QStringLiteral("Kelmorra is running there with another people file");
        // The one row that names the right people file and still fails, because of its input. Its
        // message does not start with "Kelmorra", so the check for the folder's path is left out
        // for it.
        QTest::newRow("add-vcard of a missing vCard file")
            << QStringList{QStringLiteral("people"), QStringLiteral("add-vcard"), QStringLiteral("osobne.dat"),
                           QStringLiteral("missing.vcf")}
            << QStringLiteral("missing.vcf: File not found");
    }
    void otherWritesInTheFolderAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QByteArray people = m_folder->read(QStringLiteral("osobne.dat"));
        const QByteArray settings = m_folder->read(QStringLiteral("nastav.dat"));
        const ToolRun run = Tool(arguments).finish();
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (message.startsWith(QStringLiteral("Kelmorra")))
            QVERIFY2(run.err.contains(QDir(m_folder->path()).canonicalPath()), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // A refusal must leave no trace: both files, the absent x.dat, the records in memory and
        // the change flag are all checked, whichever of them the row aimed at.
        QCOMPARE(m_folder->read(QStringLiteral("osobne.dat")), people);
        QCOMPARE(m_folder->read(QStringLiteral("nastav.dat")), settings);
        QVERIFY(!m_folder->exists(QStringLiteral("x.dat")));
        QCOMPARE(kelmorra::PeopleDb.PersonCount, 1);
        QVERIFY(!kelmorra::PeopleChanged());
    }

private:
    // Declared before m_instance, so if cleanup() has not emptied them the claim is still released
    // before the folder goes.
    std::unique_ptr<DataFolder> m_folder;
    std::unique_ptr<SingleInstance> m_instance;
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
KELMORRA_UI_TEST_MAIN(HandOverTest)
#include "tst_handover.moc"
