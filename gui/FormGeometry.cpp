/*
 * Copies the palette's button colour into its base role, the background text widgets paint behind
 * their text.
 */
#include "FormGeometry.h"

#include <QPalette>
#include <QWidget>

void useButtonFace(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    widget->setPalette(palette);
}
