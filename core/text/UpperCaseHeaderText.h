// Upper case for the manufacturer and ROM ID boxes.
#ifndef UPPERCASEHEADERTEXT_H
#define UPPERCASEHEADERTEXT_H

#include <QString>
#include <QStringView>

// Each character is raised to its upper-case form where that form is one
// character that also has a header byte; every other character stays as it is.
// The result therefore has the same length as the text, so a caret position in
// the text is the same position in the result ("ß" stays "ß", "ä" becomes "Ä").
QString upperCaseHeaderText(QStringView text);

#endif
