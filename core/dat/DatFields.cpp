/*
 * Helpers the DAT readers share to check a field's text and turn it into an entry's value. Each
 * returns an empty string on success or a one-line problem, and writes its output only on success.
 * quoted() and controlsEscaped() make values fit to show in such a problem. The XML helpers set a
 * reader over bytes and phrase its errors in the same manner.
 */
#include "DatFields.h"

#include "DatEntry.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// Shows at most 24 characters, escaped, followed by "..." when there are more. Escaping comes
// after the cut, so the shown text can be longer than 24.
QString DatFields::quoted(QStringView value)
{
    constexpr qsizetype Shown = 24;
    QString text = u'"' + controlsEscaped(value.left(Shown));
    if (value.size() > Shown)
        text += QStringLiteral("...");
    return text + u'"';
}

// Newline, carriage return and tab get their usual escapes. Other C0 controls and DEL become \x
// with two lower-case hex digits, so U+001B shows as \x1b.
QString DatFields::controlsEscaped(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            escaped += u"\\n";
        else if (c == u'\r')
            escaped += u"\\r";
        else if (c == u'\t')
            escaped += u"\\t";
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

QString DatFields::takeSize(QStringView text, bool hexAllowed, qint64 *size)
{
    // "0x" counts only where the caller allows hex. clrmamepro ROM sizes pass false, so "0x10" is
    // refused there.
    const bool hex = hexAllowed && (text.startsWith(u"0x") || text.startsWith(u"0X"));
    const QStringView digits = hex ? text.mid(2) : text;
    // 19 decimal or 15 hex digits always fit in a qint64.
    bool ok = !digits.isEmpty() && digits.size() <= (hex ? 15 : 19);
    // Only digits are accepted, so a sign, and with it a negative size, is refused.
    for (QChar c : digits)
        ok = ok && (hex ? isHexDigit(c) : c >= u'0' && c <= u'9');
    const qint64 value = ok ? digits.toLongLong(&ok, hex ? 16 : 10) : -1;
    if (!ok)
        return QStringLiteral("the size %1 is not a number of bytes").arg(quoted(text));
    *size = value;
    return {};
}

// The length must match exactly and every character must be hex. The digest is stored in lower
// case, so "BB71B522" becomes "bb71b522".
QString DatFields::takeDigest(QStringView what, QStringView text, qsizetype length, QByteArray *digest)
{
    bool ok = text.size() == length;
    for (QChar c : text)
        ok = ok && isHexDigit(c);
    if (!ok)
        return QStringLiteral("the %1 %2 is not %3 hex digits").arg(what, quoted(text), QString::number(length));
    *digest = text.toLatin1().toLower();
    return {};
}

QString DatFields::takeText(QStringView what, QStringView text, QString *value)
{
    if (text.size() > DatContents::MaxNameLength)
        return QStringLiteral("the %1 is longer than %2 characters").arg(what).arg(DatContents::MaxNameLength);
    *value = text.toString();
    return {};
}

// Splits on commas, trims each part and drops empty ones, appending to what serials already holds:
// "VPBE, ,VPBJ" adds VPBE and VPBJ.
QString DatFields::takeSerials(QStringView text, QStringList *serials)
{
    QString all;
    if (QString problem = takeText(u"serial", text, &all); !problem.isEmpty())
        return problem;
    for (QStringView serial : QStringView(all).split(u',')) {
        serial = serial.trimmed();
        if (!serial.isEmpty())
            serials->append(serial.toString());
    }
    return {};
}

// A serial "VUE-" plus four characters, alone or followed by "-", gives those four characters:
// "VUE-VGPJ-JPN" gives "VGPJ". Any other serial gives itself, or an empty string when strict.
QString DatFields::gameCode(QStringView serial, bool strict)
{
    constexpr qsizetype CodeLength = 4;
    const QStringView prefix = u"VUE-";
    if (serial.startsWith(prefix) && serial.size() >= prefix.size() + CodeLength
        && (serial.size() == prefix.size() + CodeLength || serial[prefix.size() + CodeLength] == u'-'))
        return serial.mid(prefix.size(), CodeLength).toString();
    return strict ? QString() : serial.toString();
}

// Returns 0 for valid UTF-8, else the line, from 1, of the first undecodable line. A valid file
// costs one pass.
int DatFields::invalidUtf8Line(QByteArrayView text)
{
    QStringDecoder whole(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = whole.decode(text);
    if (!whole.hasError())
        return 0;
    // Only for a bad file: decode it again a line at a time to find the line.
    int line = 1;
    for (qsizetype at = 0; at < text.size(); ++line) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString lineText = decoder.decode(text.sliced(at, end - at));
        if (decoder.hasError())
            return line;
        at = end + 1;
    }
    return line;
}

// The reader keeps a pointer to buffer, so the buffer must outlive the reader's use of it.
void DatFields::readXml(QXmlStreamReader &xml, QBuffer &buffer, const QByteArray &text)
{
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    xml.setDevice(&buffer);
}

QString DatFields::xmlProblem(const QXmlStreamReader &xml)
{
    // Qt's sentence holds the character it stopped at as it is: a NUL or an
    // escape would vanish or steer the terminal.
    QString problem = controlsEscaped(xml.errorString().trimmed());
    if (problem.endsWith(u'.'))
        problem.chop(1);
    // An empty error string still yields a message.
    if (problem.isEmpty())
        return QStringLiteral("the XML is not well-formed");
    // Lower-cased first letter and no final period, so it reads like the other problems here.
    problem[0] = problem[0].toLower();
    return problem;
}

QString DatFields::dtdProblem(const QXmlStreamReader &xml)
{
    // Any entity declaration is a problem; a DTD declaring only elements passes.
    if (!xml.entityDeclarations().isEmpty())
        return QStringLiteral("the DTD declares entities, which are never expanded");
    return {};
}
