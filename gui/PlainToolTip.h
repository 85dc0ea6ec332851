// Tool tips that show texts from a ROM image (titles, their readings) as typed.
#ifndef PLAINTOOLTIP_H
#define PLAINTOOLTIP_H

class QEvent;
class QWidget;

// Handles a tool-tip event for widget: where Qt would take the widget's tool tip
// for markup, shows it escaped as the plain text it is and returns true (the
// event is handled). Returns false for any other event, and for a tool tip Qt
// already shows as plain text, leaving the event to Qt.
bool showPlainToolTip(QWidget *widget, QEvent *event);

#endif
