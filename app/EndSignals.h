// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGHUP and SIGINT (a kill, the closing of the terminal that started the program, Ctrl+C,
// a shutdown without a session manager) end the program as a desktop session's end that may not ask
// does: unsaved people changes are saved without a question, or go to NAME.unsaved where a question
// would be needed (see SavePeopleAtEndWithoutAsking). The program then ends with status 128 + the
// signal's number. A signal that was ignored when the program started stays ignored.
//
// The handler only writes the signal's number into a pipe of its own, which the event loop reads: no
// Qt call and no save happens inside a signal handler.
class QObject;

// Installs the handlers. Called once, before the application object exists.
void InstallEndSignalHandlers();

// Reads the pipe from the event loop, under `parent`; the application calls it once it exists. Does
// nothing when the handlers were not installed.
void WatchEndSignals(QObject* parent);
