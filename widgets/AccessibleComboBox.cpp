// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AccessibleComboBox.h"

#include <QComboBox>
#include <QLineEdit>

// Presents a QComboBox to assistive technology, with Factory as the way in and list() as the typed
// view of the wrapped object. Text, state and actions are read from the live widget at each
// request, so nothing here needs updating when the list changes.
AccessibleComboBox::AccessibleComboBox(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

QComboBox* AccessibleComboBox::list() const { return static_cast<QComboBox*>(object()); }

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    // In an editable list the typed text counts, even when it matches no entry.
    if (t == QAccessible::Value)
        return list()->isEditable() && list()->lineEdit() ? list()->lineEdit()->text() : list()->currentText();
    // The name: the accessible name, else the label beside the list (QAccessibleWidget's rule).
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.editable = list()->isEditable();
    return state;
}

QStringList AccessibleComboBox::actionNames() const
{
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void AccessibleComboBox::doAction(const QString& actionName)
{
    // Press opens the list just as the menu action does; other actions go to the base class.
    if (actionName == showMenuAction() || actionName == pressAction()) {
        list()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QAccessibleInterface* AccessibleComboBox::Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new AccessibleComboBox(static_cast<QComboBox*>(object));
    // Null lets QAccessible go on to other factories.
    return nullptr;
}
