// The words of a clrmamepro DAT: parentheses, bare words and quoted strings
// ("3-D Tetris (USA)", with \" and \\ for a quote and a backslash), separated
// by white space. The text is UTF-8; the line of each token is counted.
#ifndef CLRMAMEPROTOKENIZER_H
#define CLRMAMEPROTOKENIZER_H

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

class ClrMameProTokenizer
{
public:
    enum class Kind { Open, Close, Word, String, End, Error };

    struct Token
    {
        Kind kind = Kind::End;
        // A word's or a string's text; for Error, the problem (without the line).
        QString text;
        // The line the token starts on, from 1.
        int line = 1;
    };

    explicit ClrMameProTokenizer(QByteArrayView text);

    // The next token; End after the last, and again after that. A string
    // that does not end on its line, text that is not UTF-8, a NUL byte, or a
    // word longer than DatContents::MaxNameLength characters is an Error.
    Token next();

private:
    Token decoded(Kind kind, QByteArrayView bytes, int line);

    QByteArrayView m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    QStringDecoder m_decoder;
};

#endif
