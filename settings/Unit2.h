// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings window: the main calendar, the people file, the tradition of the great days, the
// languages shown and the main window's transparency. Everything but the transparency takes effect
// on "Ok"; the transparency acts on the main window while the user moves its controls.
#include "widgets/SecondaryWindow.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

class TForm2 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm2();
    ~TForm2() override;

    // The file-name box's text at the latest activation. "Ok" writes the people file only when the
    // box no longer holds it.
    QString ActivationFileName;

public slots:
    void FormCreate();
    void FormActivate();
    void CheckBox1Click();
    void TrackBar1Change();
    void Edit1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void StoreSettings();

protected:
    void activated() override;

private:
    // Ticks or unticks the alpha-blending box as a handler does: CheckBox1Click runs when the state
    // changes, and an error it raises ends the handler that changed the box.
    void SetAlphaBlendingBox(bool ticked);
    // Writes the number box only when the text differs, so the two transparency controls settle
    // after one round.
    void SetNumberText(const QString& text);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QFrame* Bevel2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* m_showModes = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
};

extern TForm2* Form2;
