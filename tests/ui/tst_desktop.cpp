// SPDX-License-Identifier: GPL-3.0-or-later
// How the program fits the desktop: Qt's own dialogs speak Slovak, the picture buttons are painted
// for every scale in a normal and a disabled look, and the icon theme's pictures are the program's
// own icon.
#include "support/UiTest.h"

#include "app/Unit1.h"
#include "widgets/IconArt.h"
#include "widgets/Icons.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <utility>
#include <vector>

namespace {

// Pixels whose premultiplied colours differ by more than `tolerance` in some channel.
int DifferingPixels(QImage a, QImage b, int tolerance)
{
    a = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    b = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            count += d > tolerance;
        }
    }
    return count;
}

bool IsGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    }
    return true;
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { StopProgram(); }

    void messageBoxButtonsAreSlovak_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ok") << int(QMessageBox::Ok) << QStringLiteral("OK");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("Zrušiť");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("Án&o");
        QTest::newRow("No") << int(QMessageBox::No) << QStringLiteral("&Nie");
        QTest::newRow("Save") << int(QMessageBox::Save) << QStringLiteral("Uložiť");
        QTest::newRow("Close") << int(QMessageBox::Close) << QStringLiteral("Zavrieť");
    }
    void messageBoxButtonsAreSlovak()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kelmorra"), QStringLiteral("?"),
                        QMessageBox::StandardButton(button));
        QVERIFY(box.button(QMessageBox::StandardButton(button)));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
    }

    void fileDialogsAreSlovak_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("acceptButton");
        QTest::addColumn<QString>("acceptText");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << int(QDialogButtonBox::Open)
                              << QStringLiteral("&Otvoriť");
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << int(QDialogButtonBox::Save)
                              << QStringLiteral("&Uložiť");
    }
    void fileDialogsAreSlovak()
    {
        QFETCH(int, mode);
        QFETCH(int, acceptButton);
        QFETCH(QString, acceptText);
        QFileDialog dialog(nullptr, QStringLiteral("Import database"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QVERIFY(buttons->button(QDialogButtonBox::StandardButton(acceptButton)));
        QCOMPARE(buttons->button(QDialogButtonBox::StandardButton(acceptButton))->text(), acceptText);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušiť"));
        QCOMPARE(TextOf(&dialog, "lookInLabel"), QStringLiteral("Hľadať v:"));
        QCOMPARE(TextOf(&dialog, "fileNameLabel"), QStringLiteral("&Názov súboru:"));
        QCOMPARE(TextOf(&dialog, "fileTypeLabel"), QStringLiteral("Súbory typu:"));
    }

    // Every picture button of every window, at 100 % and 200 %: drawn at the full resolution of
    // the scale, and in a grey look of its own when disabled.
    void pictureButtonsArePaintedForEveryScale()
    {
        DataFolder folder;
        for (const char* name : {"ndata.dat", "wdata.dat", "sdata.dat", "readme.txt", "nastav.dat", "osobne.dat"})
            folder.copyBundled(QString::fromLatin1(name));
        QCOMPARE(StartProgram(kelmorra::CivilDate{2026, 6, 29}), QStringList());
        int checked = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (const QToolButton* button : window->findChildren<QToolButton*>()) {
                if (button->icon().isNull() || button->window() != window)
                    continue;
                const QString where = window->objectName() + QLatin1Char('.') + button->objectName();
                for (const qreal scale : {1.0, 2.0}) {
                    const QPixmap normal = button->icon().pixmap(button->iconSize(), scale);
                    const QPixmap disabled = button->icon().pixmap(button->iconSize(), scale, QIcon::Disabled);
                    QVERIFY2(normal.size() == button->iconSize() * scale, qPrintable(where));
                    QVERIFY2(disabled.size() == button->iconSize() * scale, qPrintable(where));
                    QCOMPARE(normal.devicePixelRatio(), scale);
                    QVERIFY2(normal.toImage() != disabled.toImage(), qPrintable(where));
                    QVERIFY2(!IsGrey(normal.toImage()), qPrintable(where));
                    QVERIFY2(IsGrey(disabled.toImage()), qPrintable(where));
                }
                ++checked;
            }
        }
        // The main window's four, the records list's three and the editor's group buttons at least.
        QVERIFY2(checked >= 9, qPrintable(QString::number(checked)));
    }

    // The sizes the build paints ahead (16, 32, 64) and others painted when asked for: either way
    // the picture is what the drawing code paints now, so a stale or misread table shows here.
    void picturesAreTheDrawingsAtEverySize()
    {
        std::vector<std::pair<int, QIcon>> pictures{{kAppIconPicture, AppIcon()}};
        for (int glyph = static_cast<int>(Glyph::Settings); glyph <= static_cast<int>(Glyph::DeleteGroup); ++glyph)
            pictures.emplace_back(glyph, GlyphIcon(static_cast<Glyph>(glyph)));
        for (const auto& [picture, icon] : pictures) {
            for (const bool disabled : {false, true}) {
                for (const int size : {16, 24, 32, 64}) {
                    const QString where = QStringLiteral("picture %1 at %2%3")
                                              .arg(picture)
                                              .arg(size)
                                              .arg(disabled ? QStringLiteral(", disabled") : QString());
                    const QImage shown =
                        icon.pixmap(QSize(size, size), 1.0, disabled ? QIcon::Disabled : QIcon::Normal).toImage();
                    const QImage drawn = PaintPictureImage(picture, disabled, QSize(size, size));
                    QVERIFY2(DifferingPixels(shown, drawn, 0) == 0, qPrintable(where));
                }
            }
        }
        // A window system asks for these sizes only, not its own list of four up to 128 pixels.
        QCOMPARE(AppIcon().availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
    }

    // The icon theme's pictures: the PNG made at build time and the hand-drawn SVG show the icon
    // the program paints itself.
    void themeIconsShowTheProgramsIcon()
    {
        const QImage painted = AppIconPixmap(64).toImage();
        QCOMPARE(painted.size(), QSize(64, 64));

        const QImage png(QStringLiteral(KELMORRA_ICON_PNG));
        QCOMPARE(png.size(), QSize(64, 64));
        QCOMPARE(DifferingPixels(png, painted, 0), 0);

        QImageReader svg(QStringLiteral(KELMORRA_ICON_SVG));
        svg.setScaledSize(QSize(64, 64));
        const QImage drawn = svg.read();
        QVERIFY2(!drawn.isNull(), qPrintable(svg.errorString() + QStringLiteral(" (Qt's SVG plugin: libqt6svg6)")));
        // Two renderers differ in the antialiasing of edges, never in shapes or colours.
        const int differing = DifferingPixels(drawn, painted, 24);
        QVERIFY2(differing < 8, qPrintable(QString::number(differing)));
    }
};

KELMORRA_UI_TEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
