#include "app/Application.h"

#include "app/EndSignals.h"
#include "app/QtSlovakTranslator.h"
#include "app/SavePolicy.h"
#include "app/Unit1.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "app/Version.h"
#include "engine/files.h"
#include "people/Unit3.h"
#include "people/Unit4.h"
#include "people/Unit5.h"
#include "people/Unit6.h"
#include "settings/Unit2.h"
#include "widgets/Accessibility.h"
#include "widgets/ErrorBox.h"
#include "widgets/Icons.h"
#include "widgets/Widgets.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // A save beyond a file-size limit then fails with its error and keeps the old file, instead of
    // ending the program and losing every unsaved change.
    kelmorra::IgnoreFileSizeSignal();
    // The end signals, when the program installed their handlers, are read from here.
    WatchEndSignals(this);
    InstallSavePolicy();
    // The application's title. (A display name would also be appended to every window title.)
    setApplicationName(QStringLiteral("Kelmorra"));
    setApplicationVersion(QStringLiteral(KELMORRA_VERSION));
    setDesktopFileName(QStringLiteral("kelmorra"));
    setWindowIcon(AppIcon());
    // The forms' fixed places were drawn for this style's metrics: another style (asked for by
    // QT_STYLE_OVERRIDE or the desktop's theme) has wider frames and margins and cuts texts off.
    setStyle(QStringLiteral("Fusion"));
    setFont(FormFont());
    InstallAccessibility();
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

namespace {

void ConnectForms()
{
    // The people windows tell each other what they did; who gets the focus back is the one each was
    // opened from.
    constexpr auto unique = Qt::UniqueConnection;
    QObject::connect(Form3, &TForm3::RecordStored, Form4, &TForm4::RefreshRecordList, unique);
    QObject::connect(Form5, &TForm5::GroupAdded, Form3, &TForm3::AddGroupItem, unique);
    QObject::connect(Form6, &TForm6::DateChosen, Form3, &TForm3::SetNameDay, unique);
    Form3->SetReturnFocusTo(Form4);
    Form5->SetReturnFocusTo(Form3);
    Form6->SetReturnFocusTo(Form3);
}

} // namespace

void CreateForms()
{
    CreateMainForm();
    CreateSecondaryForms();
}

void CreateMainForm()
{
    auto* form = new TForm1;
    QObject::connect(form, &TForm1::SecondaryFormsWanted, form, [] { CreateSecondaryForms(); });
}

void CreateSecondaryForms()
{
    if (!Form1)
        return;
    if (!Form2)
        new TForm2;
    if (!Form3)
        new TForm3;
    if (!Form4)
        new TForm4;
    if (!Form5)
        new TForm5;
    if (!Form6)
        new TForm6;
    if (!Form7)
        new TForm7;
    if (!Form8)
        new TForm8;
    ConnectForms();
}

void CreateSecondaryFormsAfterFirstPaint()
{
    // The window and its controls are painted and put on the screen in one step, so a call queued
    // from that paint runs once the picture is there, in the next turn of the event loop: before
    // the user can have clicked anything on it. (The main window's handlers that open another
    // window build the others first all the same.) Queued on the window itself, the call is dropped
    // if the window goes first.
    if (Form1)
        QObject::connect(
            Form1, &TForm1::FirstPainted, Form1, [] { CreateSecondaryForms(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void DestroyForms()
{
    // The other windows are children of the main window and go with it.
    delete Form1;
}
