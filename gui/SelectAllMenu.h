// Select All for text boxes whose Ctrl+A belongs to a menu command.
//
// In the main window Ctrl+A is Save ROM As, also inside a text box. Select All
// stays in the box's own context menu; there the item shows no key, since
// Ctrl+A would save instead.
#ifndef SELECTALLMENU_H
#define SELECTALLMENU_H

class QLineEdit;
class QPlainTextEdit;

// The box's standard context menu, its Select All item shown without a key.
void useSelectAllMenu(QLineEdit *box);
void useSelectAllMenu(QPlainTextEdit *box);

#endif
