// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records list: every person record under its display name, with adding, editing, removing,
// clearing, export, import and saving of the people database.
#include "widgets/SecondaryWindow.h"

#include <cstdint>
#include <functional>

class QFileDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class TForm4 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm4();
    ~TForm4() override;

    // Rebuilds the list and the counter from PeopleDb; nothing is selected afterwards.
    void RefreshRecordList();

    // The steps into the record editor, set by the program where it builds the windows: a new
    // record, and record n (1-based). Plain callables: an error raised in one ends the handler that
    // called it, and the error box shows it.
    std::function<void()> OpenNewRecord;
    std::function<void(std::uint8_t n)> OpenRecord;

    // Tests: when set, answers the save and open dialogs in place of the user with the chosen file
    // name, or an empty text for a cancelled dialog.
    static inline std::function<QString(QFileDialog*)> FileDialogAnswer;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    // The export and import dialogs. Each costs more to build than the rest of the program's
    // windows together, so they are made when the list is first shown (or first needed).
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ListBox1DblClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MakeFileDialogs();
    // The record number of the selected line (1-based), 0 when no line is selected.
    int SelectedRecordNo() const;
    void EditSelectedRecord();
    // The file the user chose in `dialog`, empty when cancelled. The dialog opens in the folder of
    // the last file chosen in either dialog during this run, at first in the user's documents.
    QString RunFileDialog(QFileDialog* dialog);

    QString m_lastFolder;
};

extern TForm4* Form4;
