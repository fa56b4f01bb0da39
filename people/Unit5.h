#pragma once
// The new-group dialog of the record editor.
#include "widgets/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm5 : public SecondaryWindow {
    Q_OBJECT
public:
    TForm5();
    ~TForm5() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    // Hiding this window while it has the focus hands the focus back to the editor when that is open.
    QWidget* returnFocusTo() const override;
};

extern TForm5* Form5;
