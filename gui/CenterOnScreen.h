// Places a dialog in the middle of its screen.
#ifndef CENTERONSCREEN_H
#define CENTERONSCREEN_H

class QWidget;

// Moves window so that its client area is centred in the usable part of the
// screen it is on, whatever window opened it. Does nothing without a screen.
void centerOnScreen(QWidget *window);

#endif
