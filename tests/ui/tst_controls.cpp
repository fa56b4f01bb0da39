// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's own ways of building Qt's controls: each looks and behaves as the control Qt builds the
// usual way, at less cost.
#include "support/UiTest.h"

#include "widgets/Widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Whether the process has loaded an image plugin (jpeg, gif, svg, ...).
bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("/imageformats/");
}

const QStringList kItems = {QStringLiteral("január"), QStringLiteral("február"), QStringLiteral("marec")};

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first, while nothing in the process has read a picture through Qt's image readers.
    void aGroupBoxLooksAsTheStylesOwnWithoutImagePlugins_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("the record editor's date") << QStringLiteral("Dátum narodenia") << QSize(273, 97);
        QTest::newRow("the settings' choice, spaced") << QStringLiteral(" Ukazuj ") << QSize(145, 61);
    }
    void aGroupBoxLooksAsTheStylesOwnWithoutImagePlugins()
    {
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QWidget window;
        window.resize(2 * size.width() + 24, size.height() + 16);
        QGroupBox* ours = MakeGroupBox(&window, "GroupBox1", title, QRect(QPoint(8, 8), size));
        new QRadioButton(QStringLiteral("Textové informácie"), ours);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const bool before = ImagePluginLoaded();
        const QImage drawn = ours->grab().toImage();
        if (!before)
            QVERIFY(!ImagePluginLoaded());

        // Qt's own group box, drawn by the style alone (which loads the plugins).
        auto* theirs = new QGroupBox(title, &window);
        theirs->setGeometry(QRect(QPoint(16 + size.width(), 8), size));
        new QRadioButton(QStringLiteral("Textové informácie"), theirs);
        theirs->show();
        QCOMPARE(drawn, theirs->grab().toImage());
        // A frame was drawn at all: its picture was found.
        QVERIFY(drawn.pixel(0, size.height() - 2) != drawn.pixel(size.width() / 2, size.height() / 2));
    }

    void aListThatTakesTypedTextIsQtsEditableList()
    {
        // Two windows alike but for the way their list was made editable.
        QWidget windows[2];
        QComboBox* lists[2];
        for (int n = 0; n < 2; ++n) {
            windows[n].resize(160, 70);
            lists[n] = MakeList(&windows[n], "ComboBox1", kItems, 0, QRect(8, 8, 137, 21));
            // Neither list has the focus, which would draw its frame.
            MakeEdit(&windows[n], "Edit1", QString(), QRect(8, 40, 137, 21))->setFocus();
        }
        QComboBox* const ours = lists[0];
        QComboBox* const theirs = lists[1];
        LetTypeIn(ours);
        theirs->setEditable(true);
        theirs->setInsertPolicy(QComboBox::NoInsert);
        for (QWidget& window : windows) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QVERIFY(ours->isEditable());
        QCOMPARE(ours->grab().toImage(), theirs->grab().toImage());

        // Typing completes from the items, in either case, and adds nothing to them.
        QStringList typed;
        for (QComboBox* list : {ours, theirs}) {
            list->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(list->window()));
            list->setFocus();
            list->lineEdit()->clear();
            QTest::keyClicks(list->lineEdit(), QStringLiteral("FE"));
            typed << list->lineEdit()->text();
            QTest::keyClick(list->lineEdit(), Qt::Key_Return);
            QCOMPARE(list->count(), kItems.size());
        }
        QCOMPARE(typed.at(0), typed.at(1));
        QVERIFY(typed.at(0).endsWith(QStringLiteral("bruár")));

        // The list that drops down is the same list.
        struct Popup {
            QSize size;
            QPoint offset;
            QByteArray delegate;
            Qt::ScrollBarPolicy bar;
            QImage picture;
        };
        auto popupOf = [](QComboBox* list) {
            list->showPopup();
            QWidget* popup = list->view()->window();
            if (!QTest::qWaitForWindowExposed(popup))
                qFatal("the list did not drop down");
            Popup shown{popup->size(), popup->mapToGlobal(QPoint()) - list->mapToGlobal(QPoint()),
                        list->view()->itemDelegate()->metaObject()->className(),
                        list->view()->verticalScrollBarPolicy(), popup->grab().toImage()};
            list->hidePopup();
            return shown;
        };
        const Popup a = popupOf(ours);
        const Popup b = popupOf(theirs);
        QCOMPARE(a.size, b.size);
        QCOMPARE(a.offset, b.offset);
        QCOMPARE(a.delegate, b.delegate);
        QCOMPARE(a.bar, b.bar);
        QCOMPARE(a.picture, b.picture);

        // A list that has dropped down before it takes typed text gets the same look for its items.
        QComboBox* dropped = MakeList(&windows[0], "ComboBox2", kItems, 0, QRect(8, 72, 137, 21));
        dropped->view();
        LetTypeIn(dropped);
        QVERIFY(dropped->isEditable());
        QCOMPARE(QByteArray(dropped->view()->itemDelegate()->metaObject()->className()), b.delegate);
    }
};

KELMORRA_UI_TEST_MAIN(ControlsTest)
#include "tst_controls.moc"
