// SPDX-License-Identifier: GPL-3.0-or-later
// The About window and the graphic preview window.
#include "support/UiTest.h"

#include "app/Unit1.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "engine/people.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "settings/Unit2.h"
#include "widgets/Icons.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

void WriteFixture(const DataFolder& folder)
{
    folder.write("ndata.dat", FixtureNameDayDb({{"Slovenský", 1, {}}}));
    folder.write("wdata.dat", std::string("01.05.00.00.Beltane-ohne\r\n"));
    kelmorra::SettingsRecord settings;
    kelmorra::ApplyDefaultSettings(settings);
    // The settings file is the bytes of the record as it lies in memory, so it follows the layout
    // of SettingsRecord.
    folder.write("nastav.dat", std::string(reinterpret_cast<const char*>(&settings), sizeof settings));
    auto people = std::make_unique<kelmorra::PeopleDatabase>();
    people->GroupCount = 1;
    folder.write("osobne.dat", kelmorra::SerializePeople(*people));
    // Written in code page 1250 with CRLF line ends; the history test expects the same text
    // decoded, with plain line feeds.
    folder.write("readme.txt", kelmorra::Cp1250FromUtf8("Kelmorra v1.2.1\r\n- prvá verzia\r\n"));
}

// Goes through the main window's button instead of ShowForm, because the handler behind the button
// also reads the history file and may decide not to show the window.
void OpenAbout() { Form1->findChild<QToolButton*>("SpeedButton3")->click(); }

// Asks for 64 x 64 at a pixel ratio of 1, so pictures can be compared pixel by pixel whatever the
// scale of the screen.
QImage Picture(const QIcon& icon) { return icon.pixmap(QSize(64, 64), 1.0).toImage(); }

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, also after a failed one. The test's DataFolder is a local variable, so
    // the folder is already gone when the windows are deleted here.
    void cleanup() { StopProgram(); }

    void firstPageShowsTheProgram()
    {
        DataFolder folder;
        WriteFixture(folder);
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 1}), QStringList());
        // The box still holds its initial text: start-up does not load the history, the first
        // opening does.
        QCOMPARE(Form7->Memo1->toPlainText(), QStringLiteral("Memo1"));
        OpenAbout();
        QVERIFY(Form7->isVisible());
        QCOMPARE(Form7->windowTitle(), QStringLiteral("About"));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(Form7->minimumSize(), QSize(339, 304));
        QCOMPARE(Form7->maximumSize(), QSize(339, 304));

        const auto* pages = Form7->findChild<QTabWidget*>("PageControl1");
        QVERIFY(pages);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("O programe"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Históra"));
        QCOMPARE(pages->currentIndex(), 0);
        const QWidget* first = pages->widget(0);
        QCOMPARE(first->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("TabSheet2"));
        QCOMPARE(Form7->Memo1->parentWidget(), pages->widget(1));

        const std::pair<const char*, const char*> captions[] = {
            {"Label1", "Kelmorra v1.2.1"},
            {"Label2", "vývojová verzia, freeware"},
            {"Label4", "by:"},
            {"Label3", "Kelmorra team, 2026"},
            {"Label5", ""},
        };
        for (const auto& [name, caption] : captions) {
            const auto* label = first->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            QCOMPARE(label->text(), QString::fromUtf8(caption));
        }
        const auto* title = first->findChild<QLabel*>("Label1");
        QVERIFY(title->font().italic());
        QCOMPARE(title->font().pixelSize(), 16);
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        const auto* maker = first->findChild<QLabel*>("Label3");
        QCOMPARE(maker->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QCOMPARE(TextOf(Form7, "Button1"), QStringLiteral("Zatvor"));

        // The picture is the program's icon at its natural 64 x 64, and the same icon marks the
        // application and every window.
        const auto* image = first->findChild<QLabel*>("Image1");
        QVERIFY(image);
        QCOMPARE(image->geometry(), QRect(24, 24, 64, 64));
        const QPixmap shown = image->pixmap();
        // Compares the size in device-independent units, which stays 64 x 64 when a scaled screen
        // gives the pixmap more pixels.
        QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(64, 64));
        const QImage icon = Picture(AppIcon());
        // Two QImages of different formats are unequal even when they look the same, so the shown
        // picture is first converted to the icon's format.
        QCOMPARE(shown.toImage().convertToFormat(icon.format()), icon);
        QCOMPARE(Picture(QApplication::windowIcon()), icon);
        const QWidget* windows[] = {Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8};
        for (const QWidget* window : windows)
            QVERIFY2(Picture(window->windowIcon()) == icon, qPrintable(window->objectName()));
    }

    void staysOpenBesideAUsableMainWindow()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenAbout();
        // Activation comes from the window system some time after the click, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(Form7->isActiveWindow());
        QVERIFY(!QApplication::activeModalWidget());
        // Kept above the main window by the window system, without being modal.
        QCOMPARE(Form7->windowHandle()->transientParent(), Form1->windowHandle());

        Form1->findChild<QToolButton*>("SpeedButton1")->click();
        QTRY_VERIFY(Form2->isActiveWindow());
        QVERIFY(Form7->isVisible());

        // The page chosen last is kept; "Zatvor" and the close box only hide the window.
        auto* pages = Form7->findChild<QTabWidget*>("PageControl1");
        pages->setCurrentIndex(1);
        Form7->findChild<QPushButton*>("Button1")->click();
        QVERIFY(!Form7->isVisible());
        OpenAbout();
        QVERIFY(Form7->isVisible());
        // The pages pointer was fetched before the window was hidden. Reading page 1 through it
        // after the reopening shows that the window was kept and not built anew.
        QCOMPARE(pages->currentIndex(), 1);
        Form7->close();
        QVERIFY(!Form7->isVisible());
        QVERIFY(Form7);
    }

    void historyIsReplacedAtEveryOpening()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        OpenAbout();
        const QString history = QStringLiteral("Kelmorra v1.2.1\n- prvá verzia\n");
        QCOMPARE(Form7->Memo1->toPlainText(), history);
        QVERIFY(!Form7->Memo1->isReadOnly());
        QCOMPARE(Form7->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

        // What the user typed is not kept.
        Form7->Memo1->appendPlainText(QStringLiteral("poznámka"));
        // Hiding and pressing the button again makes the handler read the file once more, which
        // must drop the added line.
        Form7->hide();
        OpenAbout();
        QCOMPARE(Form7->Memo1->toPlainText(), history);

        // Without the file the box keeps its lines and the window is not shown.
        Form7->hide();
        folder.remove("readme.txt");
        // Empties the record, so the comparison below sees just the message of this opening.
        ErrorBox::TakeRecorded();
        OpenAbout();
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList{"File not found"});
        // The handler reads the file before it shows the window: with the file gone, it reports
        // the error and the window stays hidden.
        QVERIFY(!Form7->isVisible());
        QCOMPARE(Form7->Memo1->toPlainText(), history);
    }

    void previewWindowIsNeverShownAndCloses()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QVERIFY(!Form8->isVisible());
        QCOMPARE(Form8->windowTitle(), QStringLiteral("Grafický náhľad"));
        // The tests show this window themselves; starting the program leaves it hidden.
        ShowForm(Form8);
        QVERIFY(Form8->isVisible());
        QCOMPARE(Form8->pos(), QPoint(316, 209));
        QCOMPARE(TextOf(Form8, "Button1"), QStringLiteral("Zatvor"));
        Form8->findChild<QPushButton*>("Button1")->click();
        QVERIFY(!Form8->isVisible());
        QVERIFY(Form8);
    }
};

// Expands to main. The .moc file has to be included after the class because a class with Q_OBJECT
// is defined in this source file and not in a header.
KELMORRA_UI_TEST_MAIN(AboutTest)
#include "tst_about.moc"
