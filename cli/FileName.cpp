#include "FileName.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Each byte that is not part of UTF-8 text stands as one of these.
constexpr char16_t escapedByteBase = 0xDC00;

// Whether text[i] stands for a byte outside UTF-8 text: a lone low surrogate
// (one after a high surrogate is half of a character).
bool isKeptByte(QStringView text, qsizetype i)
{
    const char16_t code = text[i].unicode();
    return code >= escapedByteBase + 0x80 && code <= escapedByteBase + 0xFF
           && !(i > 0 && text[i - 1].isHighSurrogate());
}

// Characters that would break a line of output or steer a terminal.
bool isControl(QChar ch)
{
    switch (ch.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The length of the well-formed UTF-8 sequence that starts at bytes[at]
// (no overlong forms, no surrogates, nothing above U+10FFFF); 0 when the byte
// there starts none.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const uchar lead = byte(at);
    const auto follows = [&](qsizetype i, uchar low = 0x80, uchar high = 0xBF) {
        return byte(at + i) >= low && byte(at + i) <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

// The bytes as text, each byte outside UTF-8 text kept as a lone surrogate.
QString decodeKeepingBytes(QByteArrayView bytes)
{
    QString text;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, at);
        if (length == 0) {
            text += QChar(char16_t(escapedByteBase + uchar(bytes[at])));
            ++at;
        } else {
            text += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        }
    }
    return text;
}

// The bytes decodeKeepingBytes() was given, or nothing for text it cannot
// have made (a NUL, which no file name holds).
std::optional<QByteArray> encodeKeepingBytes(const QString &text)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool escaped = i < text.size() && isKeptByte(text, i);
        if (i < text.size() && !escaped) {
            if (text[i].isNull())
                return std::nullopt;
            continue;
        }
        bytes += QStringView(text).sliced(runStart, i - runStart).toUtf8();
        if (escaped)
            bytes += char(text[i].unicode() - escapedByteBase);
        runStart = i + 1;
    }
    return bytes;
}

} // namespace

QStringList FileName::commandLine(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeKeepingBytes(QByteArrayView(argv[i]));
    return arguments;
#endif
}

QString FileName::fromNative(QByteArrayView native)
{
#ifdef Q_OS_WIN
    return QFile::decodeName(native.toByteArray());
#else
    return decodeKeepingBytes(native);
#endif
}

FileName::FileName(const QString &argument)
    : m_argument(argument)
{
#ifdef Q_OS_WIN
    // The library takes names in the ANSI code page: a name that does not
    // come back from it the same would open another file.
    const QByteArray native = QFile::encodeName(argument);
    if (!argument.contains(QChar(0)) && QFile::decodeName(native) == argument)
        m_native = native;
#else
    m_native = encodeKeepingBytes(argument);
#endif
}

QString FileName::shown() const
{
    if (!isEscaped())
        return m_argument;
    QString text;
    const auto hexByte = [&text](uint byte) { text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')); };
    for (qsizetype i = 0; i < m_argument.size(); ++i) {
        const QChar ch = m_argument[i];
        if (ch == u'\\')
            text += QStringLiteral("\\\\");
        else if (ch == u'\n')
            text += QStringLiteral("\\n");
        else if (ch == u'\r')
            text += QStringLiteral("\\r");
        else if (ch == u'\t')
            text += QStringLiteral("\\t");
        else if (isKeptByte(m_argument, i))
            hexByte(ch.unicode() - escapedByteBase);
        else if (isControl(ch)) {
            for (const char byte : QString(ch).toUtf8())
                hexByte(uchar(byte));
        } else
            text += ch;
    }
    return text;
}

bool FileName::isEscaped() const
{
    for (qsizetype i = 0; i < m_argument.size(); ++i) {
        if (m_argument[i] == u'\\' || isControl(m_argument[i]) || isKeptByte(m_argument, i))
            return true;
    }
    return false;
}

QString FileName::lineStart() const
{
    return isEscaped() ? QStringLiteral("\\") : QString();
}

bool FileName::hasTextForm() const
{
    for (qsizetype i = 0; i < m_argument.size(); ++i) {
        if (isKeptByte(m_argument, i))
            return false;
    }
    return true;
}

QString FileName::jsonText() const
{
    return hasTextForm() ? m_argument : shown();
}

QString FileName::invalidText()
{
    return QStringLiteral("the name cannot be given to the file system as it is written");
}

QString FileName::notTextProblem(QStringView argument)
{
    int place = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        // A surrogate pair is one character.
        if (argument[i].isLowSurrogate() && i > 0 && argument[i - 1].isHighSurrogate())
            continue;
        ++place;
        if (isKeptByte(argument, i))
            return QStringLiteral("the byte 0x%1 at place %2 is not UTF-8 text")
                .arg(QString::number(argument[i].unicode() - escapedByteBase, 16).toUpper())
                .arg(place);
    }
    return {};
}

QString FileName::bytesShown(QStringView text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isKeptByte(text, i))
            shown += QStringLiteral("\\x%1").arg(uint(text[i].unicode() - escapedByteBase), 2, 16, QLatin1Char('0'));
        else
            shown += text[i];
    }
    return shown;
}
