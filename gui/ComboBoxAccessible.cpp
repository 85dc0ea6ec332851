/*
 * Gives a combo box an accessible interface that reports its edit text or current item as the
 * Value and its drop-down view as its only child. The show-menu and press actions open the pop-up.
 * describe() replaces whatever interface Qt has already cached for the box with this one.
 */
#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

ComboBoxAccessible::ComboBoxAccessible(QComboBox *box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

void ComboBoxAccessible::describe(QComboBox *box)
{
    // Qt keeps one description for each object, made at the first question by
    // its own factory (which is asked before any other): that one gives way.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(box);
    // The cached interface is already of this class, so there is nothing to replace.
    if (made && dynamic_cast<ComboBoxAccessible *>(made))
        return;
    // The old interface is removed from Qt's cache first, so the new one takes its place for this
    // object.
    if (made)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessible::registerAccessibleInterface(new ComboBoxAccessible(box));
}

QComboBox *ComboBoxAccessible::box() const
{
    return static_cast<QComboBox *>(widget());
}

QString ComboBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    return QAccessibleWidget::text(t);
}

int ComboBoxAccessible::childCount() const
{
    // The list that drops down.
    return box()->view() ? 1 : 0;
}

QAccessibleInterface *ComboBoxAccessible::child(int index) const
{
    if (index != 0 || !box()->view())
        return nullptr;
    return QAccessible::queryAccessibleInterface(box()->view());
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Any interface other than the view's is not a child, so the result is -1.
    return child && box()->view() && child->object() == box()->view() ? 0 : -1;
}

QStringList ComboBoxAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void ComboBoxAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction())
        box()->showPopup();
}
