// The checks every DAT reader applies to the values it takes from a file, so a
// size, a digest or a name is held to the same rules in every format, and the
// messages that name what is wrong.
#ifndef DATFIELDS_H
#define DATFIELDS_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

class QBuffer;
class QXmlStreamReader;

class DatFields
{
public:
    // A value as a message quotes it: at most 24 characters, control
    // characters escaped (controlsEscaped()).
    static QString quoted(QStringView value);
    // Text with its control characters escaped as file names are in output:
    // "\n", "\r", "\t", and "\xHH" for the others (a NUL is "\x00").
    static QString controlsEscaped(QStringView text);

    // Each of these checks one value and stores it; it returns an empty string
    // when the value is good, else the problem (one line, without the line number).

    // A size in bytes: decimal digits, or with hexAllowed also "0x" and hex
    // digits, as software lists write them.
    static QString takeSize(QStringView text, bool hexAllowed, qint64 *size);
    // A digest of length hex digits, kept in lower case; what names it in messages.
    static QString takeDigest(QStringView what, QStringView text, qsizetype length, QByteArray *digest);
    // A name or other text, at most DatContents::MaxNameLength characters.
    static QString takeText(QStringView what, QStringView text, QString *value);
    // A list of serials separated by commas ("VUE-VGPJ-JPN, VUE-VGPJ-USA"),
    // each trimmed; added to serials.
    static QString takeSerials(QStringView text, QStringList *serials);

    // The header's game code a serial names: the four characters after "VUE-"
    // in MAME's form ("VUE-VGPJ-JPN"), else the whole serial ("VPBE"). Empty
    // when strict and the serial is not in MAME's form.
    static QString gameCode(QStringView serial, bool strict);

    // The line (from 1) of the first byte of text that is not UTF-8; 0 when
    // it all is. XML files are read as UTF-8 unless they declare another
    // encoding, and the XML reader alone does not say where a bad byte is.
    static int invalidUtf8Line(QByteArrayView text);

    // Sets xml to read text through buffer, a piece at a time: given the
    // whole array at once, Qt's reader first decodes all of it into one
    // string, twice the size of the file again.
    static void readXml(QXmlStreamReader &xml, QBuffer &buffer, const QByteArray &text);
    // What an XML reader stopped at, as one line: its own sentence in the
    // form of ours ("premature end of document").
    static QString xmlProblem(const QXmlStreamReader &xml);
    // Entities are never expanded: a DTD that declares any is refused.
    // Returns the problem for the reader's current DTD token, or empty.
    static QString dtdProblem(const QXmlStreamReader &xml);
};

#endif
