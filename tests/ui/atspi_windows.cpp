// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program on a small data folder, for the screen-reader check through AT-SPI
// (tests/scripts/check_atspi.py). Prints "window NAME TITLE" for each window, then "ready", and
// then answers commands from its standard input, one a line:
//   nameday DAY MONTH   the editor's name day as the picker sets it; answers "done"
//   quit                ends the program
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

#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    // The session bus is a private one (see check_atspi.py): the accessibility bus is found there.
    Application application(argc, argv);
    ErrorBox::SetRecording(true);
    DataFolder folder;
    WritePeopleFixture(folder, FixturePeopleFile({FixturePerson("Ján", "Novák", 1, 4)}),
                       {{"Slovenský", 1, {{140, "Zuzana"}}}});
    folder.copyBundled(QStringLiteral("wdata.dat"));
    StartProgram(kelmorra::CivilDate{2005, 5, 20});
    for (QWidget* window : {static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form4), static_cast<QWidget*>(Form3),
                            static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form6), static_cast<QWidget*>(Form7),
                            static_cast<QWidget*>(Form8)})
        ShowForm(window);
    Settle(200);
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form3),
                            static_cast<QWidget*>(Form4), static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form6),
                            static_cast<QWidget*>(Form7), static_cast<QWidget*>(Form8)})
        std::cout << "window " << window->objectName().toStdString() << ' ' << window->windowTitle().toStdString()
                  << '\n';
    std::cout << "ready" << std::endl;

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        int day = 0, month = 0;
        if (std::sscanf(line.c_str(), "nameday %d %d", &day, &month) == 2)
            Form3->SetNameDay(day, month);
        std::cout << "done" << std::endl;
    });
    const int status = QCoreApplication::exec();
    StopProgram();
    return status;
}
