// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SecondaryWindow.h"

#include "widgets/Accessibility.h"
#include "widgets/Activation.h"
#include "widgets/ErrorBox.h"
#include "widgets/Icons.h"
#include "widgets/Widgets.h"

#include <QKeyEvent>

namespace {
// An outer size given with the frame the forms were drawn with: 4 pixels of border around, and a
// 19-pixel title bar.
QSize ClientOfOuter(QSize outer) { return outer - QSize(8, 27); }
} // namespace

void SecondaryWindow::SetMainWindow(QWidget* window)
{
    // The frame's flags stay as the constructor set them.
    setParent(window, windowFlags());
}

SecondaryWindow::SecondaryWindow(const char* objectName, const QString& title, QSize size, Frame frame,
                                 Placement placement, QPoint position)
    : QWidget(nullptr, Qt::Dialog), m_placement(placement), m_position(position)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    setWindowIcon(AppIcon());
    setFont(FormFont());
    if (frame == Frame::FixedDialog) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        setFixedSize(size);
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        resize(ClientOfOuter(size));
    }
    SetAccessibleRole(this, QAccessible::Dialog);
    connect(&ActivationWatcher::instance(), &ActivationWatcher::activated, this, [this](QWindow* window) {
        if (window == windowHandle() && isVisible())
            RunHandler([this] { activated(); });
    });
}

void SecondaryWindow::setVisible(bool visible)
{
    const bool hadFocus = !visible && isVisible() && isActiveWindow();
    QWidget::setVisible(visible);
    // A hidden window gives back its window-system window and the picture of it behind the
    // screen (a megabyte for the larger windows); the next show makes them anew, in a few
    // milliseconds. The widgets and what they hold stay.
    if (!visible && testAttribute(Qt::WA_WState_Created))
        destroy(true, true);
    if (!hadFocus)
        return;
    QWidget* heir = returnFocusTo();
    if (!heir || !heir->isVisible())
        heir = MainWindow();
    if (heir && heir->isVisible())
        heir->activateWindow();
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        switch (m_placement) {
        case Placement::MainWindowCenter: CenterOver(this, MainWindow()); break;
        case Placement::ScreenCenter: CenterOnScreen(this); break;
        case Placement::AtPosition: move(m_position); break;
        }
    }
    // The lists' names are all given by now, also those that come from a label.
    NameTextParts(this);
    QWidget::showEvent(event);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
