#pragma once
// Hiding a window that was opened from another secondary window: the focus goes back to the window
// the user came from, as long as that one is open.
class QWidget;

// Hides `window` and activates `heir` when `window` had the focus and `heir` is visible. Returns
// false, having done nothing, otherwise; the caller then hides `window` in its usual way.
bool HideHandingFocusTo(QWidget* window, QWidget* heir);
