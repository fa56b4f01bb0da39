// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drop-down lists as screen readers see them. Qt names a drop-down list on Linux by the text it
// shows, so the editor's many month and warning lists all read "Január" or "týždeň" and cannot be
// told apart; here a list is named by its accessible name or its label, and its text is its value.
#include <QAccessibleWidget>

class QComboBox;

class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* list);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The factory that QAccessible asks for a QComboBox's interface.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

private:
    QComboBox* list() const;
};
