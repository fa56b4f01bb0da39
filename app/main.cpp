#include "app/Application.h"
#include "app/Unit1.h"

int main(int argc, char** argv)
{
    Application application(argc, argv);
    CreateForms();
    Form1->show();
    Form1->activateWindow();
    return application.exec();
}
