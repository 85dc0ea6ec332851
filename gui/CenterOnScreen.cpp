/*
 * Centres a window in its screen's available area by moving a window-sized rectangle's centre
 * there.
 */
#include "CenterOnScreen.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void centerOnScreen(QWidget *window)
{
    if (const QScreen *where = window->screen()) {
        QRect place(QPoint(), window->size());
        place.moveCenter(where->availableGeometry().center());
        window->move(place.topLeft());
    }
}
