// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows as screen readers see them: the main window a frame, the others dialogs; drop-down
// lists named, their text parts too; a phrase set in several labels side by side read once, whole.
#include <QAccessible>
#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

// Installs the program's accessibility factories (drop-down lists, windows, hidden pieces). Once,
// before any window is made.
void InstallAccessibility();

// What screen readers announce `window` as (the main window a frame, the others dialogs), whatever
// class it is.
void SetAccessibleRole(QWidget* window, QAccessible::Role role);

// Builds `object`'s accessible interface anew, so that what it is (a window's role, a hidden piece)
// is what screen readers see: an interface asked for while the object was still being made, or
// before it was marked, would stay as it was then.
void RenewAccessible(QWidget* object);

// A label that is part of a phrase another label of it reads out whole: screen readers skip it.
// Its text on the screen stays.
void HideFromScreenReaders(QLabel* piece);

// The labels' texts side by side, as one phrase: "(p." "8" "dňami)" reads "(p. 8 dňami)".
QString Phrase(std::initializer_list<const QLabel*> pieces);

// Each editable drop-down list below `root` gives its text part its own name, so that the part is
// not read as a nameless text box.
void NameTextParts(QWidget* root);
