// Header fields as the tamaro program prints them.
#ifndef HEADERTEXT_H
#define HEADERTEXT_H

#include "HeaderDocument.h"

#include <QString>
#include <QStringView>

// Header text (one character per header byte) in double quotes, readable on
// any terminal: a double quote and a backslash are written \" and \\, and a
// control character \xNN with its header byte in hexadecimal.
QString quotedHeaderText(QStringView text);

// The lines that tell which header fields differ between before and after,
// each "field: old -> new" after prefix: title, maker, rom id, version, in that
// order; empty when none does.
QString headerChanges(const HeaderDocument::Fields &before, const HeaderDocument::Fields &after,
                      const QString &prefix = QString());

#endif
