/*
 * Registers a window-role accessible description for a plain top-level widget, replacing the one
 * Qt made.
 */
#include "WindowAccessible.h"

WindowAccessible::WindowAccessible(QWidget *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

void WindowAccessible::describe(QWidget *window)
{
    // As ComboBoxAccessible::describe: the description Qt made first gives way.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(window);
    // An interface already of this class stays, so a repeated call registers nothing new.
    if (made && dynamic_cast<WindowAccessible *>(made))
        return;
    if (made)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessible::registerAccessibleInterface(new WindowAccessible(window));
}
