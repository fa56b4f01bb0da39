#include "app/Application.h"

#include "app/ErrorBox.h"
#include "app/Icons.h"
#include "app/QtSlovakTranslator.h"
#include "app/Unit1.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "app/Widgets.h"
#include "engine/files.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "settings/Unit2.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // A save beyond a file-size limit then fails with its error and keeps the old file, instead of
    // ending the program and losing every unsaved change.
    kelmorra::IgnoreFileSizeSignal();
    // The application's title. (A display name would also be appended to every window title.)
    setApplicationName(QStringLiteral("Kelmorra"));
    setApplicationVersion(QStringLiteral("1.2.1"));
    setDesktopFileName(QStringLiteral("kelmorra"));
    setWindowIcon(AppIcon());
    setFont(FormFont());
    // Qt's own dialogs and buttons ("Otvoriť", "Zrušiť", ...) in Slovak, like the rest of the
    // program, whatever the system's language.
    auto* qtTexts = new QtSlovakTranslator(this);
    if (qtTexts->loadQtCatalogue())
        installTranslator(qtTexts);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ErrorBox::Show(error);
    }
    return false;
}

void CreateForms()
{
    new TForm1;
    new TForm2;
    new TForm3;
    new TForm4;
    new TForm5;
    new TForm6;
    new TForm7;
    new TForm8;
}

void DestroyForms()
{
    // The other windows are children of the main window and go with it.
    delete Form1;
}
