// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's application object and its start-up.
#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    // Sets the title "Kelmorra", the program's icon, the forms' font and Qt's own texts in Slovak,
    // lets a write beyond a file-size limit fail instead of ending the program, watches the end
    // signals (app/EndSignals) and sets the windows' people save to the save policy.
    Application(int& argc, char** argv);

    // An error that escapes an event handler ends that handler and is shown in the error box;
    // the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Creates the eight windows in order, from the data in the current folder: the main window (whose
// creation loads the settings, the people file and today's data), then the other seven, hidden.
void CreateForms();

// The program's own start-up in two steps, so that the main window is on the screen sooner:
// CreateMainForm() builds the main window alone (and runs its loading); CreateSecondaryForms()
// builds whichever of the other seven do not exist yet, in their order, and does nothing while
// there is no main window.
void CreateMainForm();
void CreateSecondaryForms();
// Builds the other seven windows in a queued call once the main window has been painted for the
// first time: after that paint has reached the screen, before the user can have clicked on it.
void CreateSecondaryFormsAfterFirstPaint();

// Deletes the windows again, last first, so that a test can start the program anew.
void DestroyForms();
