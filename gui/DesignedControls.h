// Building the controls of a window's design: each made with its name and its
// place in twips, frames and labels with their captions, and the names screen
// readers read for them.
#ifndef DESIGNEDCONTROLS_H
#define DESIGNEDCONTROLS_H

#include "FormGeometry.h"

#include <QLatin1StringView>
#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

template<typename Widget>
Widget *makeControl(QWidget *parent, const char *name, const QRect &place)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1StringView(name));
    widget->setGeometry(place);
    return widget;
}

// The design's places fit its 8-point font; where this system's font draws a
// caption wider than its place, the caption gets a smaller size instead of being cut.
void shrinkToFit(QWidget *widget, const QString &text, int room);

// A label whose text changes: each text starts again from the window's font and
// shrinks only as far as that text needs.
void setFittedText(QLabel *label, const QString &text);

// The name screen readers read for a control described by caption: the caption
// without its access-key marker ("&&" is an ampersand) and without its colon.
void nameAfter(QWidget *control, const QString &caption);

// A label that shows a value reads that value; one that shows nothing, the
// caption of its frame.
void nameByValue(QLabel *label);

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &text, const QRect &place);

// Labels show their text as it is: no markup, and "&" as an ampersand.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &place);

#endif
