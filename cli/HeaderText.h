// Header fields as the tamaro program prints them.
#ifndef HEADERTEXT_H
#define HEADERTEXT_H

#include <QString>
#include <QStringView>

// Header text (one character per header byte) in double quotes, readable on
// any terminal: a double quote and a backslash are written \" and \\, and a
// control character \xNN with its header byte in hexadecimal.
QString quotedHeaderText(QStringView text);

#endif
