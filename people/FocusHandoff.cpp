#include "people/FocusHandoff.h"

#include <QWidget>

bool HideHandingFocusTo(QWidget* window, QWidget* heir)
{
    if (!window->isVisible() || !window->isActiveWindow() || !heir || !heir->isVisible())
        return false;
    // QWidget's own hiding, without the secondary windows' hand-back to the main window.
    window->QWidget::setVisible(false);
    heir->activateWindow();
    return true;
}
