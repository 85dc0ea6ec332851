/*
 * Splits clrmamepro DAT bytes into tokens on demand. next() skips white space while counting
 * newlines, then returns a parenthesis, a bare word running up to white space, a parenthesis or a
 * quote, or a quoted string with its escapes undone. Words and strings pass through decoded(),
 * which enforces the length limit and UTF-8, so every token's text is valid and bounded. The
 * position and line carry over between calls.
 */
#include "ClrMameProTokenizer.h"

#include "DatEntry.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A quote ends a word too, so ab"cd" gives the word ab and then the string cd.
bool endsWord(char c)
{
    return isSpace(c) || c == '(' || c == ')' || c == '"';
}

// A NUL byte is in no DAT's text: the file is something else, or damaged.
ClrMameProTokenizer::Token nulByte(int line)
{
    return {ClrMameProTokenizer::Kind::Error, QStringLiteral("unexpected '\\x00' (a NUL byte)"), line};
}

// UTF-8 takes at most four bytes a character.
constexpr qsizetype MaxTokenBytes = DatContents::MaxNameLength * 4;

} // namespace

// The decoder is stateless and reset for each token, so a sequence cut at a token's end is not
// carried into the next one.
ClrMameProTokenizer::ClrMameProTokenizer(QByteArrayView text)
    : m_text(text), m_decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
    // A byte order mark says only that the text is UTF-8.
    if (m_text.startsWith("\xEF\xBB\xBF"))
        m_at = 3;
}

// Bytes are checked first, so an overlong token is never decoded. Characters are checked after
// decoding: 4097 one-byte characters pass the byte limit but fail the character limit.
ClrMameProTokenizer::Token ClrMameProTokenizer::decoded(Kind kind, QByteArrayView bytes, int line)
{
    if (bytes.size() > MaxTokenBytes)
        return {Kind::Error, QStringLiteral("a value is longer than %1 characters").arg(DatContents::MaxNameLength), line};
    m_decoder.resetState();
    QString text = m_decoder.decode(bytes);
    if (m_decoder.hasError())
        return {Kind::Error, QStringLiteral("the text is not UTF-8"), line};
    if (text.size() > DatContents::MaxNameLength)
        return {Kind::Error, QStringLiteral("a value is longer than %1 characters").arg(DatContents::MaxNameLength), line};
    return {kind, std::move(text), line};
}

ClrMameProTokenizer::Token ClrMameProTokenizer::next()
{
    while (m_at < m_text.size() && isSpace(m_text[m_at])) {
        if (m_text[m_at] == '\n')
            ++m_line;
        ++m_at;
    }
    if (m_at >= m_text.size())
        return {Kind::End, {}, m_line};

    const char first = m_text[m_at];
    if (first == '\0')
        return nulByte(m_line);
    if (first == '(' || first == ')') {
        ++m_at;
        return {first == '(' ? Kind::Open : Kind::Close, {}, m_line};
    }
    if (first != '"') {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && !endsWord(m_text[m_at])) {
            if (m_text[m_at] == '\0')
                return nulByte(m_line);
            ++m_at;
        }
        // A word cannot span a newline, so the current line is the word's line.
        return decoded(Kind::Word, m_text.sliced(start, m_at - start), m_line);
    }

    // A quoted string, its escapes undone byte by byte before it is decoded.
    ++m_at;
    QByteArray bytes;
    while (m_at < m_text.size()) {
        char c = m_text[m_at++];
        if (c == '"')
            return decoded(Kind::String, bytes, m_line);
        // A newline inside quotes ends the string with an error, so one missing quote is reported
        // on its own line instead of swallowing the rest of the file.
        if (c == '\n' || c == '\r')
            break;
        if (c == '\0')
            return nulByte(m_line);
        if (c == '\\' && m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\\'))
            c = m_text[m_at++];
        // Stops collecting once past the byte limit, and decoded() then reports the value as too
        // long.
        if (bytes.size() > MaxTokenBytes)
            return decoded(Kind::String, bytes, m_line);
        bytes.append(c);
    }
    // Also reached when the text ends inside the quotes.
    return {Kind::Error, QStringLiteral("a quoted string does not end on its line"), m_line};
}
