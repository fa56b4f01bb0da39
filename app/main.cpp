#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Unit1.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> status = RunCommandLine(argc, argv))
        return *status;
    Application application(argc, argv);
    CreateForms();
    Form1->show();
    Form1->activateWindow();
    return application.exec();
}
