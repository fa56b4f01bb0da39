// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/EndSignals.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> status = RunCommandLine(argc, argv))
        return *status;
    // A second start in a folder where the program runs hands over and ends before any window
    // system is touched.
    if (const std::optional<int> status = SingleInstance::ClaimCurrentFolder())
        return *status;
    InstallEndSignalHandlers();
    DisplayCheck display(&SingleInstance::LetGoOfCurrentFolder);
    Application application(argc, argv);
    display.Done();
    if (const std::optional<int> status = SingleInstance::AnswerFromNowOn())
        return *status;
    // Only the main window is built before it is shown; the other seven follow its first paint.
    CreateMainForm();
    CreateSecondaryFormsAfterFirstPaint();
    Form1->show();
    Form1->activateWindow();
    return application.exec();
}
