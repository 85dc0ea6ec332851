// A file name's bytes as the programs show them.
//
// On Linux a file name is any bytes but '/' and NUL; most are UTF-8 text, but
// not all (names written under a Latin-1 locale, copied from old media).
// Decoding such a name turns each byte that is no UTF-8 into U+FFFD, and two
// names become one. Here a name stays exactly its bytes in what it shows:
// a name with a backslash, a line break or another control character, or
// bytes that are not UTF-8, is escaped as md5sum escapes names: "\\", "\n",
// "\r", "\t", and "\xHH" for any other such byte (as `tamaro` prints names).
#ifndef FILENAMETEXT_H
#define FILENAMETEXT_H

#include <QByteArrayView>
#include <QString>

class FileNameText
{
public:
    // Whether the bytes are UTF-8 text, so a name in JSON or in the window's
    // file name can be the text itself.
    static bool isText(QByteArrayView name);
    // Whether shown() escapes the name.
    static bool isEscaped(QByteArrayView name);
    // The name as shown: the text itself, or escaped as above.
    static QString shown(QByteArrayView name);
};

#endif
