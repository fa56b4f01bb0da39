// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on any desktop: the program's own style whatever the desktop asks for, readable in a
// dark colour scheme, usable from the keyboard, and named for screen readers.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "settings/Unit2.h"
#include "widgets/Widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Checks how the eight windows behave on a desktop with its own style and colours, from the
// keyboard and for screen readers. Before the Application exists, main puts a foreign style into
// the environment; the tests then write the fixture, start the program on 1 May 2005 and look at
// palettes, focus, events and accessible names. Tests that need a dark scheme change the
// application's palette, which outlives the windows, so cleanup restores it. The helpers choose
// the controls that need a name and run the event loop with a time limit.
void WriteFixture(const DataFolder& folder)
{
    // FixturePerson counts months from 0, so 1 and 4 are 1 May. Day 121 is 1 May too, as January
    // to April have 120 days. Both fall on the date the tests start on, which is why the report
    // mentions Ján Novák.
    WritePeopleFixture(folder, FixturePeopleFile({FixturePerson("Ján", "Novák", 1, 4)}),
                       {{"Slovenský", 1, {{121, "Žigmund"}}}});
    folder.write("readme.txt", std::string("Kelmorra v1.2.1\r\n"));
}

// The window colour is a parameter because captions are drawn on it and their contrast depends on
// it; the other roles stay fixed.
QPalette DarkPalette(const QColor& window = QColor(53, 53, 53))
{
    QPalette dark;
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::ToolTipBase, QColor(35, 35, 35));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    return dark;
}

// Reads the global pointers at the time of the call, so call it after StartProgram. The order
// matters: FormN is at index N - 1, and mid(1) leaves out the main window.
QList<QWidget*> AllWindows() { return {Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8}; }

// A window's controls: what a user can press, type into, pick from or read as a box. The parts
// a control is built from (a list's edit line, a box's scroll bars) are not controls of their own.
QList<QWidget*> Controls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || qobject_cast<QScrollBar*>(w))
            continue; // another window's (the secondary windows are the main window's children)
        bool part = false;
        // Climbs from the parent up to the window. The line edit inside an editable combo box
        // meets the combo box on the way and counts as a part; the combo box itself does not, as
        // the climb starts above it.
        for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            part = part || qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
                   qobject_cast<QAbstractScrollArea*>(up) || qobject_cast<QTabBar*>(up);
        if (part)
            continue;
        // Plain labels are left out. ClickLabel is matched by its class name through the meta
        // object, because it can be pressed like a button.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QSlider*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QTabBar*>(w) || w->inherits("ClickLabel");
        if (control)
            controls << w;
    }
    return controls;
}

QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    // A widget without an accessibility interface gives an empty name, which the callers' checks
    // treat as a missing one.
    return face ? face->text(QAccessible::Name) : QString();
}

// Stops the event loop after `ms` and reports whether the program had ended it before.
int RunUntilEnded(int ms = 5000)
{
    QTimer guard;
    guard.setSingleShot(true);
    // The exit code tells the two ends apart: 1 when the guard ran out, 0 when the program quit by
    // itself. The guard is local, so it cannot fire into a later loop.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(ms);
    return QCoreApplication::exec();
}

} // namespace

class CitizenTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The windows go first, so the palette change below no longer reaches them.
        StopProgram();
        // The palette belongs to the application and would otherwise stay dark for the next test.
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void styleIsTheProgramsOwnWhateverTheDesktopAsks()
    {
        // main() asked for "Windows" through QT_STYLE_OVERRIDE, as a desktop's settings would.
        QCOMPARE(qgetenv("QT_STYLE_OVERRIDE"), QByteArray("Windows"));
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    }

    void reportIsPaperInADarkPalette()
    {
        DataFolder folder;
        WriteFixture(folder);
        QApplication::setPalette(DarkPalette());
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        auto* report = Child<QTextEdit>(Form1, "RichEdit1");
        QCOMPARE(report->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(report->palette().color(QPalette::Text), QColor(Qt::black));
        // The first lines are in the box's default style: drawn black on white.
        const QImage paper = report->viewport()->grab().toImage();
        // A point near the right edge and above the first line of text, where the bare paper
        // shows.
        QCOMPARE(QColor(paper.pixel(paper.width() - 3, 2)), QColor(Qt::white));
        // Finds the darkest grey in the top 16 device-independent pixels of the report. Text in
        // the dark scheme's light colour, 230, would leave the minimum near 230; black text brings
        // it below 60. The limit is not 0 because smoothed glyph edges may not reach full black.
        int darkest = 255;
        for (int y = 0; y < 16 * paper.devicePixelRatio(); ++y)
            for (int x = 0; x < paper.width(); ++x)
                darkest = std::min(darkest, qGray(paper.pixel(x, y)));
        QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
        QVERIFY(report->toPlainText().contains(QStringLiteral("Ján Novák")));
    }

    // Every coloured caption: the designer's colour in a light scheme; in a dark one the same hue,
    // lighter, with the contrast small text needs.
    void captionsStayReadable_data()
    {
        QTest::addColumn<bool>("dark");
        // Chooses which path is tested: colours picked while the windows are created, or colours
        // adjusted in windows that already exist.
        QTest::addColumn<bool>("beforeStart");
        QTest::addColumn<QColor>("window");
        // The invalid colour is never used, as the palette is left alone when dark is false.
        QTest::newRow("default palette keeps the designer's colours") << false << false << QColor();
        QTest::newRow("dark palette set before the windows are made") << true << true << QColor(53, 53, 53);
        QTest::newRow("dark palette set while the program runs") << true << false << QColor(53, 53, 53);
        // Olive and green stand out from it at 3.9 and 3.2 to 1 already: still too little.
        QTest::newRow("a darker window") << true << false << QColor(31, 31, 31);
    }
    void captionsStayReadable()
    {
        QFETCH(bool, dark);
        QFETCH(bool, beforeStart);
        QFETCH(QColor, window);
        DataFolder folder;
        WriteFixture(folder);
        if (dark && beforeStart)
            QApplication::setPalette(DarkPalette(window));
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // The windows exist by now and have to follow the change by themselves.
        if (dark && !beforeStart)
            QApplication::setPalette(DarkPalette(window));
        Settle();
        const struct {
            QWidget* window;
            const char* label;
            QColor designed;
        } coloured[] = {
            {Form1, "Label7", kMaroon},  {Form1, "Label12", kOlive},  {Form1, "Label14", kGreen},
            {Form1, "Label15", kOlive},  {Form1, "Label16", kGreen},  {Form1, "Label18", kMaroon},
            {Form1, "Label21", kMaroon}, {Form3, "Label13", kMaroon}, {Form3, "Label14", kMaroon},
            {Form6, "Label4", kMaroon},  {Form6, "Label10", kMaroon}, {Form7, "Label1", kGreen},
            {Form7, "Label3", kMaroon},  {Form7, "Label5", kMaroon},
        };
        for (const auto& c : coloured) {
            const auto* label = Child<QLabel>(c.window, c.label);
            const QString who = c.window->objectName() + "." + c.label;
            const QColor text = label->palette().color(QPalette::WindowText);
            const QColor background = label->palette().color(QPalette::Window);
            // In the light scheme the colour must be exactly the designed one, and the contrast
            // limit below is not applied.
            if (!dark) {
                QVERIFY2(text == c.designed, qPrintable(who + " " + text.name()));
                continue;
            }
            // The colours are taken from the label's own palette, so this measures what the label
            // is set to and not drawn pixels.
            QVERIFY2(ContrastRatio(text, background) >= 4.5,
                     qPrintable(who + " " + text.name() + " on " + background.name()));
            // The hue may move by up to 3 degrees, which leaves room for rounding to 8-bit
            // channels, while the lightness must really grow. Plain white text would pass the
            // contrast check but fail here.
            QVERIFY2(std::abs(text.hslHue() - c.designed.hslHue()) <= 3 && text.lightness() > c.designed.lightness(),
                     qPrintable(who + " " + text.name() + " is not a lighter " + c.designed.name()));
        }
        // Nothing else is harder to read than those.
        for (QWidget* window : AllWindows()) {
            // The secondary windows are children of the main window, so the search from Form1
            // reaches their labels as well and checks them twice.
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                const QColor text = label->palette().color(QPalette::WindowText);
                const QColor background = label->palette().color(QPalette::Window);
                // The limit is lower than above because this loop also runs in the light scheme,
                // where the designed colours must stay unchanged.
                QVERIFY2(ContrastRatio(text, background) >= 3.0,
                         qPrintable(window->objectName() + "." + label->objectName() + " " + text.name() + " on " +
                                    background.name()));
            }
        }
    }

    void tabLeavesTheReport()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        auto* report = Child<QTextEdit>(Form1, "RichEdit1");
        // No caret in the report at the start, and again none after another window was open; a
        // click puts it there, and the text stays editable.
        QVERIFY(Form1->isActiveWindow());
        // No widget has the focus in an inactive window, so this says something only because Form1
        // was found active just before.
        QVERIFY(!report->hasFocus());
        ShowForm(Form7);
        Settle();
        Form7->close();
        Settle();
        QVERIFY(Form1->isActiveWindow());
        QVERIFY(!report->hasFocus());
        QVERIFY(!report->isReadOnly());
        // The click goes to the viewport, the child that receives the mouse events of a scroll
        // area.
        QTest::mouseClick(report->viewport(), Qt::LeftButton);
        QVERIFY(report->hasFocus());
        // Kept for the last comparison: an editable text box can take Tab as a character, and that
        // would change the text.
        const QString before = report->toPlainText();
        report->setFocus();
        QTest::keyClick(report, Qt::Key_Tab);
        Settle();
        QVERIFY(!report->hasFocus());
        // The focus must have moved on to another widget, not merely have been lost.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(report->toPlainText(), before);
    }

    void enterPressesTheFocusedButton_data()
    {
        // Windows are given by object name because the data function runs before StartProgram has
        // created them.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::newRow("About: Zatvor") << "Form7"
                                       << "Button1";
        QTest::newRow("preview: Zatvor") << "Form8"
                                         << "Button1";
        QTest::newRow("group: Ok") << "Form5"
                                   << "Button2";
        QTest::newRow("records: Pridaj") << "Form4"
                                         << "Button1";
        QTest::newRow("main: the picture button Ľudia") << "Form1"
                                                        << "SpeedButton2";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QWidget* form = nullptr;
        for (QWidget* w : AllWindows())
            if (w->objectName() == window)
                form = w;
        ShowForm(form);
        Settle();
        auto* target = form->findChild<QAbstractButton*>(button);
        QVERIFY(target);
        QSignalSpy pressed(target, &QAbstractButton::clicked);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Exactly one click: a key handled both by the button and by its window would give two.
        QCOMPARE(pressed.count(), 1);
    }

    // Enter in an edit box presses no button, except in the group dialog's name box: there it
    // presses "Ok".
    void enterInAnEditBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Return") << "Return";
        QTest::newRow("keypad Enter") << "Enter";
    }
    void enterInAnEditBox()
    {
        QFETCH(QString, how);
        // The keypad's Enter is a key code of its own, so code that looks for Qt::Key_Return alone
        // would miss it.
        auto press = [&how](QLineEdit* edit) {
            if (how == "Return")
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        };
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // Form5 is the case where Enter presses "Ok", Form2 the case where it presses nothing.
        for (QWidget* form : {static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form2)}) {
            ShowForm(form);
            Settle();
            // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to them.
            std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
            for (QPushButton* button : form->findChildren<QPushButton*>())
                spies.emplace_back(button->objectName(),
                                   std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
            auto* edit = form->findChild<QLineEdit*>(form == Form5 ? "Edit1" : "Edit2");
            edit->setFocus();
            // The typed name is what the last check looks for in the editor's group list.
            if (form == Form5)
                edit->setText(QStringLiteral("Susedia"));
            press(edit);
            for (const auto& [button, spy] : spies) {
                const bool ok = form == Form5 && button == "Button2";
                // One click is expected on Button2 of Form5 and none on any other button, so a key
                // that reaches a second button fails as well.
                QVERIFY2(spy->count() == (ok ? 1 : 0), qPrintable(form->objectName() + "." + button));
            }
            // "Ok" closes the group dialog, while Form2 stays open.
            QCOMPARE(form->isVisible(), form != Form5);
        }
        const QComboBox* groups = Child<QComboBox>(Form3, "ComboBox2");
        // The new group stands last in the list, so Enter did the whole work of "Ok" and did not
        // just close the dialog.
        QCOMPARE(groups->itemText(groups->count() - 1), QStringLiteral("Susedia"));
    }

    void escClosesEachSecondaryWindowAsItsCloseBox_data()
    {
        QTest::addColumn<int>("form");
        // Starts at 2 because the main window is not a secondary one. The number is passed instead
        // of a pointer, as the windows do not exist yet.
        for (int n = 2; n <= 8; ++n)
            QTest::addRow("Form%d", n) << n;
    }
    void escClosesEachSecondaryWindowAsItsCloseBox()
    {
        QFETCH(int, form);
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // Form2 is at index 1 of the list, hence the subtraction.
        QWidget* window = AllWindows()[form - 1];
        ShowForm(window);
        Settle();
        // The close box sends the window a close event: Esc must take that same road.
        int closeEvents = 0;
        // Counts close events without stopping them: returning false passes each event on to the
        // window. Visibility alone would not do, since a plain hide() also makes the window
        // disappear without a close event.
        struct CloseCounter : QObject {
            int* count;
            explicit CloseCounter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Close)
                    ++*count;
                return false;
            }
        } counter(&closeEvents);
        window->installEventFilter(&counter);
        // Sends the key where a real one would arrive, the widget with the focus in that window,
        // or the window itself if there is none.
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_Escape);
        Settle();
        window->removeEventFilter(&counter);
        QCOMPARE(closeEvents, 1);
        QVERIFY(!window->isVisible());
        // The key must not travel on to the main window, the parent of the secondary ones.
        QVERIFY(Form1->isVisible());
    }

    void ctrlQEndsTheProgramAsKoniecDoes()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        ShowForm(Form7);
        Settle();
        // The key press waits until the event loop runs, because a quit before exec() has no
        // effect. It goes to Form7 to show that the shortcut also works from a secondary window.
        QTimer::singleShot(0, [] { QTest::keyClick(Form7, Qt::Key_Q, Qt::ControlModifier); });
        // 0 means that the program ended the loop; after 5 seconds the guard would have ended it
        // with 1.
        QCOMPARE(RunUntilEnded(), 0);
        QVERIFY(!Form1->isVisible());
    }

    void everyControlHasItsOwnAccessibleName()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        // Reaches the records window and its "Pridaj" button by the clicks a user would make,
        // before the names are read.
        Form1->findChild<QToolButton*>("SpeedButton2")->click();
        Form4->findChild<QPushButton*>("Button1")->click();
        Settle();
        for (QWidget* window : AllWindows()) {
            ShowForm(window);
            Settle();
            const QList<QWidget*> controls = Controls(window);
            // Without this, a window in which no control was found would pass the loop below
            // unchecked.
            QVERIFY2(controls.size() >= 1, qPrintable(window->objectName()));
            // Maps each name to the control that has it. The map is new for each window, so names
            // must differ within one window but may repeat across windows: Form7 and Form8 both
            // have a "Zatvor" button.
            QMap<QString, QString> seen;
            for (QWidget* control : controls) {
                const QString who = window->objectName() + "." + control->objectName() + " (" +
                                    control->metaObject()->className() + ")";
                const QString name = AccessibleName(control);
                // A name made of spaces counts as missing.
                QVERIFY2(!name.trimmed().isEmpty(), qPrintable(who + " has no name"));
                QVERIFY2(!seen.contains(name),
                         qPrintable(who + " and " + seen.value(name) + " share the name \"" + name + "\""));
                seen.insert(name, who);
            }
        }
        // The editor's event rows are told apart.
        QCOMPARE(AccessibleName(Child<QWidget>(Form3, "Edit5")), QStringLiteral("Udalosť 2: názov"));
        QCOMPARE(AccessibleName(Child<QWidget>(Form3, "SpinEdit3")), QStringLiteral("Udalosť 3: deň"));
        QCOMPARE(AccessibleName(Child<QWidget>(Form3, "Edit1")), QStringLiteral("Meno"));
        QCOMPARE(AccessibleName(Child<QWidget>(Form1, "SpeedButton1")), QStringLiteral("Nastavenia"));
    }

    // What a screen reader announces: the windows' roles, the lists' text parts by their lists'
    // names, and phrases set in several labels read once, whole, with the pieces left out.
    void screenReadersHearRolesAndWholePhrases()
    {
        DataFolder folder;
        WriteFixture(folder);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QCOMPARE(QAccessible::queryAccessibleInterface(Form1)->role(), QAccessible::Window);
        for (QWidget* window : AllWindows().mid(1))
            QVERIFY2(QAccessible::queryAccessibleInterface(window)->role() == QAccessible::Dialog,
                     qPrintable(window->objectName()));

        Form1->findChild<QToolButton*>("SpeedButton2")->click();
        Form4->findChild<QPushButton*>("Button1")->click();
        ShowForm(Form2);
        Settle();
        // Pairs each window with the number of combo boxes it must have, so a list that disappears
        // is noticed too.
        for (const auto& [window, lists] : {std::pair{static_cast<QWidget*>(Form3), 12}, {Form2, 2}}) {
            int named = 0;
            for (QComboBox* list : window->findChildren<QComboBox*>()) {
                QVERIFY(list->isEditable());
                const QString name = AccessibleName(list);
                QVERIFY2(!name.isEmpty(), qPrintable(list->objectName()));
                // In an editable combo box the text part is a widget of its own with its own
                // accessibility interface, so it has to repeat the name of its list.
                QCOMPARE(AccessibleName(list->lineEdit()), name);
                ++named;
            }
            QCOMPARE(named, lists);
        }

        // A piece counts as left out when it is both marked invisible and without a name for
        // accessibility.
        auto hidden = [](QWidget* root, const char* name) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Child<QLabel>(root, name));
            return face->state().invisible && face->text(QAccessible::Name).isEmpty();
        };
        const QString last = TextOf(Form1, "Label18");
        const QString next = TextOf(Form1, "Label21");
        // Empty numbers would still match the phrases below, so they are ruled out first.
        QVERIFY(!last.isEmpty() && !next.isEmpty());
        // The phrase is built from the number on the label, so no count of days is fixed here: a
        // label showing 3 must be read as "(p. 3 dňami)".
        QCOMPARE(AccessibleName(Child<QLabel>(Form1, "Label18")), QStringLiteral("(p. %1 dňami)").arg(last));
        QCOMPARE(AccessibleName(Child<QLabel>(Form1, "Label21")), QStringLiteral("(o %1 dní)").arg(next));
        QCOMPARE(AccessibleName(Child<QLabel>(Form1, "Label9")), QStringLiteral("Kalendár: Slovenský"));
        for (const char* piece : {"Label8", "Label17", "Label19", "Label20", "Label22"})
            QVERIFY2(hidden(Form1, piece), piece);
        // The piece is left out for screen readers only; its text is still on the label.
        QCOMPARE(TextOf(Form1, "Label17"), QStringLiteral("(p."));

        // The name day: unset ("00", or a record's day 0) or a date.
        auto* day = Child<QLabel>(Form3, "Label13");
        QCOMPARE(AccessibleName(day), QStringLiteral("Meniny: nenastavené"));
        // Label14 holds the month, which the name of Label13 already includes.
        QVERIFY(hidden(Form3, "Label14"));
        Form3->SetNameDay(24, 12);
        QCOMPARE(AccessibleName(day), QStringLiteral("Meniny: 24. 12."));
        QCOMPARE(TextOf(Form3, "Label13"), QStringLiteral("24"));
        QCOMPARE(TextOf(Form3, "Label14"), QStringLiteral("12"));
        // Day 0 means that no name day is set, whatever the month says, here 256.
        Form3->SetNameDay(0, 256);
        QCOMPARE(AccessibleName(day), QStringLiteral("Meniny: nenastavené"));
        // Sets a date first, so a name left over from it would show after the record is opened.
        Form3->SetNameDay(5, 1);
        Form3->OpenRecord(1);
        QCOMPARE(AccessibleName(day), QStringLiteral("Meniny: nenastavené"));
        Form3->SetNameDay(5, 1);
        // A new record must clear the date set just before, in the spoken name as well.
        Form3->NewRecord();
        QCOMPARE(AccessibleName(day), QStringLiteral("Meniny: nenastavené"));
    }
};

// Written out instead of using KELMORRA_UI_TEST_MAIN, because the variable has to be set before
// the Application is constructed: Qt reads the style override when the application starts.
int main(int argc, char** argv)
{
    // What a desktop of another style sets for its programs.
    qputenv("QT_STYLE_OVERRIDE", "Windows");
    Application application(argc, argv);
    ErrorBox::SetRecording(true);
    CitizenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_citizen.moc"
