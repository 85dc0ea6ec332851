/*
 * Gives a named QComboBox an accessible interface of its own. install registers, once per process,
 * a factory that Qt's accessibility asks about objects; for anything but a QComboBox with an
 * accessible name it returns null, leaving Qt's own lookup. The interface reports the edit text or
 * the current item as its value and the drop-down list as its one child, and both of its actions
 * open the popup.
 */
#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

QAccessibleInterface *describe(const QString &className, QObject *object)
{
    auto *box = qobject_cast<QComboBox *>(object);
    if (!box || className != QLatin1StringView("QComboBox") || box->accessibleName().isEmpty())
        return nullptr;
    return new ComboBoxAccessible(box);
}

} // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox *box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

void ComboBoxAccessible::install()
{
    // A function-local static runs the lambda only on the first call, so repeated install calls
    // register the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(&describe);
        return true;
    }();
    Q_UNUSED(installed);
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
    // Gives 0 only for the interface of the box's own view, as child(0) returns; any other
    // interface, null included, gives -1.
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
