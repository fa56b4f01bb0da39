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
    InstallEndSignalHandlers();
    DisplayCheck display;
    Application application(argc, argv);
    display.Done();
    if (const std::optional<int> status = SingleInstance::ClaimCurrentFolder())
        return *status;
    // Only the main window is built before it is shown; the other seven follow its first paint.
    CreateMainForm();
    CreateSecondaryFormsAfterFirstPaint();
    Form1->show();
    Form1->activateWindow();
    return application.exec();
}
