// SPDX-License-Identifier: GPL-3.0-or-later
// The forms' spin box: what a user may type, and the number typed text becomes.
#include "support/UiTest.h"

#include "widgets/SpinEdit.h"

#include <QLineEdit>

// Each row types its text into a box that ranges from 1 to 2030 and starts at 1980. Keys go one at
// a time to the inner line edit, so a refused character drops out while the later ones still
// count: "19a8" leaves 198. Return commits the entry, after which both the number and the shown
// text must match.
class SpinEditTest : public QObject {
    Q_OBJECT
private slots:
    void typedTextBecomesANumberInRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("a number in range") << "1980" << 1980;
        QTest::newRow("above the range is pulled to the maximum") << "2031" << 2030;
        QTest::newRow("zero is pulled to the minimum") << "0" << 1;
        QTest::newRow("a negative number is pulled to the minimum") << "-5" << 1;
        QTest::newRow("an empty box reads as the minimum") << "" << 1;
        QTest::newRow("a lone sign reads as the minimum") << "-" << 1;
        QTest::newRow("spaces and a plus sign are allowed") << " +7 " << 7;
        // Twenty-one digits overflow even a 64-bit integer, so the box has to clamp by sign and
        // not by a converted value.
        QTest::newRow("more digits than any number holds") << "123456789012345678901" << 2030;
        QTest::newRow("as many digits after a minus") << "-123456789012345678901" << 1;
        QTest::newRow("a letter is refused while typing") << "19a8" << 198;
        QTest::newRow("a sign after a digit is refused") << "1-2" << 12;
        QTest::newRow("a digit after a space is refused") << "2 0" << 2;
    }
    void typedTextBecomesANumberInRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        SpinEdit box(nullptr, "SpinEdit1", 1, 2030, 1980);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLineEdit* edit = box.findChild<QLineEdit*>();
        QVERIFY(edit);
        // The starting 1980 must go first, or the typed keys would join it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        // The text is rewritten as well: " +7 " must end up as "7".
        QCOMPARE(box.text(), QString::number(value));
    }
};

KELMORRA_UI_TEST_MAIN(SpinEditTest)
#include "tst_spinedit.moc"
