// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record editor: one person record as a form (names, group, birth date and six event rows), with
// the group list of the people database and the start of the name-day lookup.
#include "widgets/SecondaryWindow.h"

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SpinEdit;

class TForm3 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm3();
    ~TForm3() override;

    // Set by the records list before it opens the editor. true: "Pridaj" overwrites record
    // EditedRecordNo (1-based); false: "Pridaj" appends a new record.
    bool EditMode = false;
    std::uint8_t EditedRecordNo = 0;

    // The blank form of a new record. The birthday's and name day's label boxes keep their text.
    void ResetEditor();
    // Fills the form from record n (1-based).
    void LoadEditorRecord(std::uint8_t n);
    // Writes the form into record n (1-based); bytes the form does not show keep what they held.
    void StoreEditorRecord(std::uint8_t n);

    // The drop-down lists take typed text from the first showing on.
    void setVisible(bool visible) override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    SpinEdit* SpinEdit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    SpinEdit* SpinEdit2 = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    // Row 1, the birthday (its date boxes are those of GroupBox1).
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QComboBox* ComboBox8 = nullptr;
    // Row 2, the name day: its date is shown in Label13 (day) and Label14 (month from 1).
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* ComboBox7 = nullptr;
    // Rows 3 to 6, the free events.
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit6 = nullptr;
    SpinEdit* SpinEdit3 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    SpinEdit* SpinEdit4 = nullptr;
    QComboBox* ComboBox9 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLineEdit* Edit7 = nullptr;
    SpinEdit* SpinEdit6 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    SpinEdit* SpinEdit7 = nullptr;
    QComboBox* ComboBox10 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLineEdit* Edit8 = nullptr;
    SpinEdit* SpinEdit9 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    SpinEdit* SpinEdit10 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QLineEdit* Edit9 = nullptr;
    SpinEdit* SpinEdit12 = nullptr;
    QComboBox* ComboBox6 = nullptr;
    SpinEdit* SpinEdit13 = nullptr;
    QComboBox* ComboBox13 = nullptr;

    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;

    // What the records list asks for: an empty editor for a new record, or record `n` (from 1) to
    // edit, loaded into the editor.
    void NewRecord();
    void OpenRecord(std::uint8_t n);
    // A group the group dialog added to the table: listed, and chosen for this record.
    void AddGroupItem(const QString& name);
    // The name day the picker chose, into the name-day labels.
    void SetNameDay(int day, int month);

    // The steps into the group dialog and the name-day picker, set by the program where it builds
    // the windows. FindNameDays searches a first name as typed and shows the picker with the hits,
    // which takes the keyboard when `takeFocus`; EndNameDayPicking hides it and cuts it off from this
    // editing. Plain callables: an error raised in one ends the handler that called it, and the
    // error box shows it.
    std::function<void()> OpenGroupDialog;
    std::function<void(const QString& typed, bool takeFocus)> FindNameDays;
    std::function<void()> EndNameDayPicking;

signals:
    // A record was written to the people table.
    void RecordStored();

public slots:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit1Exit();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void CheckBox5Click();
    void CheckBox7Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls of one event row; the name day has no day, month or year box.
    struct EventRow {
        QCheckBox* tick = nullptr;
        QLineEdit* label = nullptr;
        SpinEdit* day = nullptr;
        QComboBox* month = nullptr;
        SpinEdit* year = nullptr;
        QComboBox* warning = nullptr;
    };
    void BuildEventRows();
    // Names the controls of the event rows for screen readers: "Udalosť 2: názov", ...
    void NameEventRows();
    bool m_listsEditable = false;
    // The name day's two labels, and the whole date as screen readers read it.
    void ShowNameDay(const QString& day, const QString& month);
    // Hides the name-day picker and cuts it off from this editing.
    void EndNameDayPick();
    // Rows 3 to 6: the whole row follows its tick box. Rows 1 and 2: only the warning list.
    void ApplyRowEnabling(int row);

    std::array<EventRow, 6> m_rows;
};

extern TForm3* Form3;
