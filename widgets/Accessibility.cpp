// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Accessibility.h"

#include "widgets/AccessibleComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

namespace {

constexpr const char* kHidden = "kelmorraHiddenFromScreenReaders";
constexpr const char* kRole = "kelmorraAccessibleRole";

// A piece of a phrase that another label reads: no name, and not on the screen for readers.
class HiddenPiece : public QAccessibleWidget {
public:
    explicit HiddenPiece(QWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* FormFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked with the most derived class name first: a window's role goes with any class.
    if (const QVariant role = widget->property(kRole); role.isValid())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (className == QLatin1String("QLabel") && widget->property(kHidden).toBool())
        return new HiddenPiece(widget);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(&AccessibleComboBox::Factory);
    QAccessible::installFactory(&FormFactory);
}

void RenewAccessible(QWidget* object)
{
    // Qt asks for an object's interface with each change it reports, also while the object is being
    // made and without an assistive technology, and keeps the interface it got.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

void SetAccessibleRole(QWidget* window, QAccessible::Role role)
{
    window->setProperty(kRole, static_cast<int>(role));
    RenewAccessible(window);
}

void HideFromScreenReaders(QLabel* piece)
{
    piece->setProperty(kHidden, true);
    RenewAccessible(piece);
}

QString Phrase(std::initializer_list<const QLabel*> pieces)
{
    QStringList texts;
    for (const QLabel* piece : pieces)
        texts << piece->text();
    return texts.join(u' ');
}

void NameTextParts(QWidget* root)
{
    for (QComboBox* list : root->findChildren<QComboBox*>()) {
        QLineEdit* text = list->isEditable() ? list->lineEdit() : nullptr;
        if (!text)
            continue;
        const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (text->accessibleName() != name)
            text->setAccessibleName(name);
    }
}
