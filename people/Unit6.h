// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name-day picker: the days on which the editor's first name has its name day, in every
// calendar, and the chosen date handed back to the editor.
#include "engine/namesearch.h"
#include "widgets/SecondaryWindow.h"

#include <cstddef>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class SpinEdit;

class TForm6 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm6();
    ~TForm6() override;

    // Whether the picker takes the keyboard when it comes up. Leave: the window that had the focus
    // keeps it (with its focus widget), so that what the user types goes where the user moved; the
    // picker is there to click.
    enum class Focus { Take, Leave };

    // Searches a first name as typed in every calendar, then shows the picker with the hits, one
    // line a hit. Opens an editing: until it ends, the date picked is handed on (DateChosen).
    void FindNameDays(const QString& typed, Focus focus = Focus::Take);
    // Ends the editing the picker was opened for: it is hidden, and nothing it does afterwards
    // reaches the editor.
    void EndEditing();
    void setVisible(bool visible) override;

    // The hits of the last search; line i of ListBox1 is hit i.
    std::vector<kelmorra::NameDayHit> HitTable;
    std::size_t HitCount() const { return HitTable.size(); }

    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label6 = nullptr;
    SpinEdit* SpinEdit1 = nullptr;
    QLabel* Label7 = nullptr;
    SpinEdit* SpinEdit2 = nullptr;
    QPushButton* Button1 = nullptr;

signals:
    // The date the user chose, for the editor's name day.
    void DateChosen(int day, int month);

public slots:
    void ListBox1Click();
    void ListBox1DblClick();
    void Button1Click();

private:
    // The selected hit's date into the spin boxes.
    void TakeSelectedHit();
    // The spin boxes' date handed on (DateChosen).
    void HandDateToEditor();

    bool m_filling = false;
    // An editing is open: the picker was shown by a search and has not been hidden since.
    bool m_editing = false;
};

extern TForm6* Form6;
