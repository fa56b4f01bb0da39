// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running program's side of the changes that the data tool hands over to it (requests of
// engine/handover.h that change the people database).
#include "engine/handover.h"

#include <functional>

// What shows a handed-over change of the people database in the windows besides the main one (the
// records list, when it is open); set by the program where it builds the windows.
void SetShowPeopleChange(std::function<void()> step);

// Whether a change must wait: a question box, a file dialog or a save is open, or the main window
// is not there yet.
bool HandOverMustWait();

// The reply to an "add-vcard" request: the contacts added to the people database by the data
// tool's rules, saved at once when nothing unsaved or doubtful is in the way, else kept with the
// unsaved changes.
kelmorra::HandOverLine AnswerAddVCard(const kelmorra::HandOverLine& request);

// The reply to a "sync-pull" request: kelmorra-sync's record changes applied to the people
// database by the same code as in the file, saved as an add-vcard's contacts are.
kelmorra::HandOverLine AnswerSyncPull(const kelmorra::HandOverLine& request);
