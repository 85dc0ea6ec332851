#include "FileNameText.h"

#include <QFile>

namespace {

// How many bytes the UTF-8 character that starts at name[at] takes; 0 when
// the byte there starts none (a lone continuation byte, an overlong form, a
// surrogate, a sequence cut short or past U+10FFFF).
qsizetype characterLength(QByteArrayView name, qsizetype at)
{
    const auto lead = uchar(name[at]);
    const qsizetype length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > name.size())
        return 0;
    if (length == 1)
        return 1;
    // Qt's decoder turns every malformed form into U+FFFD, whose own encoding
    // differs from the bytes it replaced.
    const QByteArrayView bytes = name.sliced(at, length);
    return QString::fromUtf8(bytes).toUtf8() == bytes ? length : 0;
}

// Characters that break a line or steer a terminal.
bool isControl(char32_t code)
{
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

} // namespace

bool FileNameText::isText(QByteArrayView name)
{
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = characterLength(name, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool FileNameText::isEscaped(QByteArrayView name)
{
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = characterLength(name, at);
        if (length == 0 || name[at] == '\\')
            return true;
        const QString character = QString::fromUtf8(name.sliced(at, length));
        if (isControl(character.toUcs4().value(0)))
            return true;
        at += length;
    }
    return false;
}

QString FileNameText::shown(QByteArrayView name)
{
#ifdef Q_OS_WIN
    // Names there are text, in the ANSI code page as the file system gives them.
    return QFile::decodeName(name.toByteArray());
#endif
    if (!isEscaped(name))
        return QString::fromUtf8(name);
    QString text;
    const auto hex = [&text](uchar byte) { text += QStringLiteral("\\x%1").arg(uint(byte), 2, 16, QLatin1Char('0')); };
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = characterLength(name, at);
        if (length == 0) {
            hex(uchar(name[at]));
            ++at;
            continue;
        }
        const QByteArrayView bytes = name.sliced(at, length);
        at += length;
        switch (bytes[0]) {
        case '\\': text += QStringLiteral("\\\\"); continue;
        case '\n': text += QStringLiteral("\\n"); continue;
        case '\r': text += QStringLiteral("\\r"); continue;
        case '\t': text += QStringLiteral("\\t"); continue;
        default: break;
        }
        const QString character = QString::fromUtf8(bytes);
        if (isControl(character.toUcs4().value(0))) {
            for (const char byte : bytes)
                hex(uchar(byte));
        } else {
            text += character;
        }
    }
    return text;
}
