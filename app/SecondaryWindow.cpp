/*
 * Gives a window owned by Form1 its dialog frame, a single placement, closing on Escape and a
 * hand-back of the focus when it is hidden. The constructor only stores the placement, which the
 * first show event applies. An activation reported by ActivationWatcher runs activated() while the
 * window is visible.
 */
#include "app/SecondaryWindow.h"

#include "app/Activation.h"
#include "app/ErrorBox.h"
#include "app/Icons.h"
#include "app/Unit1.h"
#include "app/Widgets.h"

#include <QKeyEvent>

namespace {
// An outer size given with the frame the forms were drawn with: 4 pixels of border around, and a
// 19-pixel title bar.
QSize ClientOfOuter(QSize outer) { return outer - QSize(8, 27); }
} // namespace

SecondaryWindow::SecondaryWindow(const char* objectName, const QString& title, QSize size, Frame frame,
                                 Placement placement, QPoint position)
    : QWidget(Form1, Qt::Dialog), m_placement(placement), m_position(position)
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
        // Unlike the fixed dialog's size, this one includes the frame: 308 x 441 gives a client
        // area of 300 x 414.
        resize(ClientOfOuter(size));
    }
    connect(&ActivationWatcher::instance(), &ActivationWatcher::activated, this, [this](QWindow* window) {
        if (window == windowHandle() && isVisible())
            RunHandler([this] { activated(); });
    });
}

void SecondaryWindow::setVisible(bool visible)
{
    // Read before the hiding, since a hidden window is no longer the active one; a window hidden
    // in the background must not pull the focus over.
    const bool hadFocus = !visible && isVisible() && isActiveWindow();
    QWidget::setVisible(visible);
    if (!hadFocus)
        return;
    QWidget* heir = returnFocusTo();
    if (!heir || !heir->isVisible())
        heir = Form1;
    if (heir && heir->isVisible())
        heir->activateWindow();
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        // Set at the first show, so a window shown again stays where the user left it.
        m_placed = true;
        switch (m_placement) {
        case Placement::MainWindowCenter: CenterOver(this, Form1); break;
        case Placement::ScreenCenter: CenterOnScreen(this); break;
        case Placement::AtPosition: move(m_position); break;
        }
    }
    QWidget::showEvent(event);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
