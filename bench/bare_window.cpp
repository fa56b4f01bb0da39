// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up benchmark: a bare Qt Widgets window with one label, built and started
// the same way as the program (linked with first_paint_probe.cpp, run offscreen).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(300, 414);
    QLabel label(QStringLiteral("Dnes je:"), &window);
    label.move(8, 16);
    window.show();
    window.activateWindow();
    return application.exec();
}
