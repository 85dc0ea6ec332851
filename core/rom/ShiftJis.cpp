#include "ShiftJis.h"

#include "HeaderCharset.h"

#include <QStringDecoder>

namespace {

constexpr QChar Replacement(0xFFFD);

bool isLeadByte(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isTrailByte(uint8_t byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// One two-byte character through Qt's code page 932 table (Qt's ICU
// converters; a Qt built without ICU has none, and every pair is then
// U+FFFD). The table's own stand-ins for a code it lacks (U+FFFD and the
// substitute control U+001A) and the private-use characters of the
// user-defined rows are all shown as U+FFFD.
QChar pair(uint8_t lead, uint8_t trail)
{
    QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return Replacement;
    const char bytes[] = {char(lead), char(trail)};
    const QString text = decoder.decode(QByteArrayView(bytes, 2));
    if (decoder.hasError() || text.size() != 1)
        return Replacement;
    const char16_t code = text[0].unicode();
    if (code == 0x001A || code == 0xFFFD || (code >= 0xE000 && code <= 0xF8FF))
        return Replacement;
    return text[0];
}

} // namespace

namespace ShiftJis {

bool readsAsItself(uint8_t byte)
{
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
}

QString decode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto byte = uint8_t(bytes[at]);
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
            // Here the two readings agree, control characters included.
            text += HeaderCharset::byteToChar(byte);
        } else if (isLeadByte(byte) && at + 1 < bytes.size() && isTrailByte(uint8_t(bytes[at + 1]))) {
            text += pair(byte, uint8_t(bytes[at + 1]));
            ++at;
        } else {
            text += Replacement;
        }
    }
    return text;
}

} // namespace ShiftJis
