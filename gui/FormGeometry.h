// Helpers the windows share to lay out their designed controls.
#ifndef FORMGEOMETRY_H
#define FORMGEOMETRY_H

class QWidget;

// The windows' designs are in twips; 15 twips are one pixel at 96 dots per inch
// (Qt scales pixels for high-dpi screens).
constexpr int twips(int value)
{
    return value / 15;
}

// Text boxes and lists show the button face behind their text.
void useButtonFace(QWidget *widget);

#endif
