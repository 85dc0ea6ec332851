// What screen readers learn of a top-level window that is a plain widget.
//
// Qt describes a QWidget of its own as a client area ("filler" to the
// desktop's screen readers), also when it is a window of its own, so a reader
// announces no window when it gets the focus. This one gives it the role of a
// window, named by its title, as Qt gives a main window.
#ifndef WINDOWACCESSIBLE_H
#define WINDOWACCESSIBLE_H

#include <QAccessibleWidget>
#include <QWidget>

class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *window);

    // Makes Qt describe the window this way from now on.
    static void describe(QWidget *window);
};

#endif
