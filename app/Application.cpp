// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/EndSignals.h"
#include "app/HandOver.h"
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
#include "widgets/SecondaryWindow.h"
#include "widgets/Widgets.h"

#include <cstdint>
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

// The main window's steps into the other windows. Each builds the others first: an input that the
// window system had queued before the first paint can come before they are built.
void ConnectMainForm(TForm1* form)
{
    form->OpenSettings = [] {
        CreateSecondaryForms();
        ShowForm(Form2);
    };
    form->OpenRecords = [] {
        CreateSecondaryForms();
        Form4->RefreshRecordList();
        ShowForm(Form4);
    };
    form->OpenHistory = [] {
        CreateSecondaryForms();
        Form7->ShowHistory();
    };
}

// Builds one of the other windows, kept above the main window and going with it, unless it is
// there; says whether it built it.
template <class Form>
bool MakeSecondaryForm(Form*& form)
{
    if (form)
        return false;
    (new Form)->SetMainWindow(Form1);
    return true;
}

void ConnectForms()
{
    // The people windows tell each other what they did; who gets the focus back is the one each was
    // opened from. A step that can raise an error is a plain callable, so that the error ends the
    // handler that took it and reaches the error box (Qt carries no exception through a signal).
    constexpr auto unique = Qt::UniqueConnection;
    QObject::connect(Form3, &TForm3::RecordStored, Form4, &TForm4::RefreshRecordList, unique);
    QObject::connect(Form5, &TForm5::GroupAdded, Form3, &TForm3::AddGroupItem, unique);
    QObject::connect(Form6, &TForm6::DateChosen, Form3, &TForm3::SetNameDay, unique);
    Form4->OpenNewRecord = [] { Form3->NewRecord(); };
    Form4->OpenRecord = [](std::uint8_t n) { Form3->OpenRecord(n); };
    Form3->OpenGroupDialog = [] { ShowForm(Form5); };
    Form3->FindNameDays = [](const QString& typed, bool takeFocus) {
        Form6->FindNameDays(typed, takeFocus ? TForm6::Focus::Take : TForm6::Focus::Leave);
    };
    Form3->EndNameDayPicking = [] {
        if (Form6)
            Form6->EndEditing();
    };
    // A change the data tool or the sync hands over shows in the records list when it is open.
    SetShowPeopleChange([] {
        if (Form4 && Form4->isVisible())
            Form4->RefreshRecordList();
    });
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

void CreateMainForm() { ConnectMainForm(new TForm1); }

void CreateSecondaryForms()
{
    if (!Form1)
        return;
    // In order, each one that is missing; the wiring is made again only when one was built.
    bool built = MakeSecondaryForm(Form2);
    built = MakeSecondaryForm(Form3) || built;
    built = MakeSecondaryForm(Form4) || built;
    built = MakeSecondaryForm(Form5) || built;
    built = MakeSecondaryForm(Form6) || built;
    built = MakeSecondaryForm(Form7) || built;
    built = MakeSecondaryForm(Form8) || built;
    if (built)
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
