// A file name from the command line, kept as the bytes the user gave.
//
// Qt turns the command line's bytes into text, and bytes that are not UTF-8
// would become U+FFFD: another name, maybe another file. commandLine() keeps
// each such byte as a lone surrogate (U+DC80 to U+DCFF, which decoded UTF-8
// never holds), which the option parser passes through untouched; FileName
// turns the argument back into exactly the bytes given.
#ifndef FILENAME_H
#define FILENAME_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class FileName
{
public:
    // The program's arguments as text, every byte kept as described above
    // (on Windows, as Qt reads the command line).
    static QStringList commandLine(int argc, char *argv[]);

    // A file name as commandLine() gives it.
    explicit FileName(const QString &argument);
    // The name a path of bytes from the file system would have on the command
    // line (as commandLine() makes it), for a name the program found itself.
    static QString fromNative(QByteArrayView native);

    // Whether the name can reach the file system as given; on Windows a
    // character the ANSI code page lacks cannot.
    bool isValid() const { return m_native.has_value(); }
    // The bytes the file system takes; empty also when the name is not valid.
    QByteArray native() const { return m_native.value_or(QByteArray()); }

    // The name for a line of output. A name with a backslash, a control
    // character or bytes that are not UTF-8 is escaped as md5sum escapes
    // names: "\\", "\n", "\r", "\t", and "\xHH" for any other such byte.
    QString shown() const;
    // Whether shown() is escaped.
    bool isEscaped() const;
    // What a line of data that holds shown() starts with: a backslash when the
    // name is escaped, as md5sum marks such lines; otherwise nothing.
    QString lineStart() const;
    // The name for JSON: the text itself when its bytes are UTF-8, otherwise
    // shown() (and hasTextForm() is false).
    QString jsonText() const;
    bool hasTextForm() const;

    // The one-line problem for a name that is not valid.
    static QString invalidText();

    // For an argument that is meant as text (a title, a code): the first of
    // its bytes that is not UTF-8 text, as "the byte 0xE9 at place 4 is not
    // UTF-8 text" (places counted in characters from 1, as the header's typed
    // fields count them); empty when the argument is all text.
    static QString notTextProblem(QStringView argument);
    // Text that may hold arguments, for a message: each of their bytes that is
    // not UTF-8 text written "\xHH" as shown() writes it, the rest as it is.
    static QString bytesShown(QStringView text);

private:
    QString m_argument;
    std::optional<QByteArray> m_native;
};

#endif
