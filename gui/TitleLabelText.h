// What the one-line title label shows for a title.
#ifndef TITLELABELTEXT_H
#define TITLELABELTEXT_H

#include <QFont>
#include <QString>

// The title with each carriage return and line feed drawn as a symbol of its
// own, one character for each, so the label keeps one line: the control
// pictures U+240D and U+240A where the font (or a font the system falls back
// to) has them, otherwise the return symbol U+23CE and the down arrow U+2193.
// Every other character stays as it is.
QString titleLabelText(const QString &title, const QFont &font);

#endif
