#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"

int main(int argc, char** argv)
{
    Application application(argc, argv);
    if (const std::optional<int> status = SingleInstance::ClaimCurrentFolder())
        return *status;
    CreateForms();
    Form1->show();
    Form1->activateWindow();
    return application.exec();
}
