// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window with the main window's text and nothing else: the main window's captions, and the
// lines of its report box, as plain labels in the main window's fonts at its places. No data is
// read, no other control is made. It shows what the text alone costs a start against the bare
// window with one label, which no change to the program below its text can go under.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace {

QFont Font(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"), pointSize);
    font.setBold(bold);
    return font;
}

void Caption(QWidget* parent, const QString& text, int x, int y, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QFont regular = Font(8);
    const QFont bold8 = Font(8, true);
    const QFont bold10 = Font(10, true);
    QWidget window;
    window.setFont(regular);
    window.resize(300, 414);
    Caption(&window, QStringLiteral("Dnes je:"), 8, 16, regular);
    Caption(&window, QStringLiteral("29.jún 2026"), 104, 12, bold10);
    Caption(&window, QStringLiteral("Aktuálny čas:"), 8, 32, regular);
    Caption(&window, QStringLiteral("10:00:00"), 104, 30, bold10);
    Caption(&window, QStringLiteral("Kalendár:"), 8, 48, regular);
    Caption(&window, QStringLiteral("Slovenský"), 104, 48, regular);
    Caption(&window, QStringLiteral("Sviatok má:"), 8, 72, regular);
    Caption(&window, QStringLiteral("Peter, Pavol, Petra"), 104, 70, bold10);
    Caption(&window, QStringLiteral("Veľké dni"), 104, 116, bold8);
    Caption(&window, QStringLiteral("Posledný:"), 16, 140, bold8);
    Caption(&window, QStringLiteral("Litha"), 104, 137, bold10);
    Caption(&window, QStringLiteral("letný slnovrat, vrchol sily slnka"), 104, 157, bold8);
    Caption(&window, QStringLiteral("(p."), 16, 156, regular);
    Caption(&window, QStringLiteral("8"), 30, 156, regular);
    Caption(&window, QStringLiteral("dňami)"), 46, 156, regular);
    Caption(&window, QStringLiteral("Najbližší:"), 16, 180, bold8);
    Caption(&window, QStringLiteral("Lughnasadh (Lammas)"), 104, 177, bold10);
    Caption(&window, QStringLiteral("prvá žatva, sviatok chleba"), 104, 196, bold8);
    Caption(&window, QStringLiteral("(o"), 16, 196, regular);
    Caption(&window, QStringLiteral("33"), 31, 196, regular);
    Caption(&window, QStringLiteral("dní)"), 48, 196, regular);
    Caption(&window, QStringLiteral("Dnes je 180 den v roku"), 12, 252, regular);
    Caption(&window, QStringLiteral("Tento rok nie je prestupny"), 12, 265, regular);
    Caption(&window, QStringLiteral("Mená"), 12, 291, bold8);
    Caption(&window, QStringLiteral("Slovenský: Peter, Pavol, Petra"), 12, 317, regular);
    Caption(&window, QStringLiteral("Český: Petr, Pavel"), 12, 330, regular);
    Caption(&window, QStringLiteral("Koniec"), 240, 380, regular);
    window.show();
    window.activateWindow();
    return application.exec();
}
