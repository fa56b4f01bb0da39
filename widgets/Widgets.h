// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Building blocks of the forms: controls at the designer's places, with the designer's names,
// captions and fonts.
#include "widgets/Icons.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Colours of the forms' captions.
inline const QColor kMaroon(128, 0, 0);
inline const QColor kOlive(128, 128, 0);
inline const QColor kGreen(0, 128, 0);

// The forms' font (Liberation Sans: the metrics the forms were laid out for).
QFont FormFont(int pointSize = 8, bool bold = false, bool italic = false);

// A label whose size follows its text, at (x, y). A caption colour is the designer's; on a dark
// colour scheme's background the same hue is lightened until it reads well (ReadableOn), and again
// whenever the palette changes.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, const QFont& font = FormFont(),
                  const QColor& color = QColor());
// Sets a label's text and fits its size to it.
void SetCaption(QLabel* label, const QString& text);
// The same for a label whose text may be longer than the room up to `rightEdge` (in its parent's
// coordinates): a text that does not fit in the label's own font is set in a smaller one, down to
// 6 points, so that it is not cut off at the edge.
void SetFittedCaption(QLabel* label, const QString& text, int rightEdge);

// A push button that does not act on Enter pressed elsewhere in its window; Enter pressed on the
// focused button presses it, as Space does.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// A one-line edit box holding `text`.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// A check box, ticked or not.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, bool ticked, const QRect& geometry);

// A drop-down list of `items` showing item `index` (-1: none).
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, int index, const QRect& geometry);

// An empty drop-down list that takes typed text and keeps it out of its items.
QComboBox* MakeDropDown(QWidget* parent, const char* name, const QRect& geometry);

// Lets a drop-down list take typed text and keeps that text out of its items: the edit box and
// completer that QComboBox::setEditable(true) gives it, but not the list that drops down, which Qt
// builds when it first drops down (setEditable builds it at once: about 0.25 MB for the record
// editor's thirteen lists).
void LetTypeIn(QComboBox* list);

// A titled frame around controls. It looks as the style's own, but reads the picture that the
// style draws the frame from as the PNG it is: the style's own reading of it asks every image
// plugin of the system whether it reads PNG, and so loads them all and the libraries behind them
// (about 0.4 MB).
QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& title, const QRect& geometry);

// A sunken horizontal line between parts of a form.
QFrame* MakeBevel(QWidget* parent, const char* name, const QRect& geometry);

// A picture button with a normal and a disabled picture and its hint as a tool tip and as its name
// for screen readers; Enter on the focused button presses it.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, Glyph glyph, const QString& hint,
                             const QRect& geometry);

// The entry a drop-down list that takes typed text reads as: its current item while the box shows
// that item's text, else the item whose text was typed in full, else -1 (nothing selected). An
// empty text never stands for an item with an empty name.
int ListChoice(const QComboBox* list);

// The contrast ratio of two colours (1 to 21, the relative luminance ratio of WCAG 2).
double ContrastRatio(const QColor& a, const QColor& b);
// What text as small as the forms' captions needs against its background.
inline constexpr double kSmallTextContrast = 4.5;
// A background of a dark colour scheme: its relative luminance is below 0.18.
bool IsDarkBackground(const QColor& background);
// `color` as it is, unless `background` is dark: then the same hue lightened until it has the
// contrast that small text needs (kSmallTextContrast), if it has not already.
QColor ReadableOn(const QColor& color, const QColor& background);

// Makes a window visible without making it modal, and brings it to the front.
void ShowForm(QWidget* form);
// The same for a window that may be minimised, as when another program asks for it.
void BringToFront(QWidget* form);

// Window placement.
void CenterOver(QWidget* window, const QWidget* over);
void CenterOnScreen(QWidget* window);
