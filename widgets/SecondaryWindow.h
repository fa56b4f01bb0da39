// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window of the program beside the main one: created once, shown and hidden, never modal, kept
// above the main window. Hiding it while it has the focus hands the focus back to the window it was
// opened from (see returnFocusTo), or to the main window, which the program gives each of them with
// SetMainWindow once it is made.
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    enum class Frame { FixedDialog, Sizeable };
    enum class Placement { MainWindowCenter, ScreenCenter, AtPosition };

    // `size` is the client area for a fixed dialog frame, the outer size for a sizeable one.
    SecondaryWindow(const char* objectName, const QString& title, QSize size, Frame frame, Placement placement,
                    QPoint position = {});

    void setVisible(bool visible) override;

    // The window this one is kept above, centred over and hands the focus back to; it becomes this
    // window's parent, so this window goes with it.
    void SetMainWindow(QWidget* window);
    QWidget* MainWindow() const { return parentWidget(); }
    // The window this one was opened from, which gets the focus back when this one is hidden.
    void SetReturnFocusTo(QWidget* window) { m_returnFocusTo = window; }

protected:
    // Runs when this window is activated (see ActivationWatcher); the forms' FormActivate.
    virtual void activated() {}
    // The window that gets the focus back when this one is hidden, if it is open; else the main
    // window does. By default the one given to SetReturnFocusTo.
    virtual QWidget* returnFocusTo() const { return m_returnFocusTo.data(); }
    void showEvent(QShowEvent* event) override;
    // Esc closes the window just as its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Placement m_placement;
    QPoint m_position;
    bool m_placed = false;
    QPointer<QWidget> m_returnFocusTo;
};
