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

    // Searches a first name as typed in every calendar, then shows the picker with the hits, one
    // line a hit.
    void FindNameDays(const QString& typed);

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
};

extern TForm6* Form6;
