/*
 * Converts between header bytes and characters through one table: half-width katakana for
 * 0xA1..0xDF and code page 1252 otherwise. byteToChar and charToByte undo each other for every
 * byte. The string functions apply them one position at a time, so text and bytes have equal
 * lengths.
 */
#include "HeaderCharset.h"

#include <array>

namespace {

// Code page 1252 for 0x80..0x9F; the five bytes it leaves undefined keep their C1 code.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

constexpr char16_t katakanaFirst = 0xFF61; // byte 0xA1
constexpr uint8_t katakanaFirstByte = 0xA1;
constexpr uint8_t katakanaLastByte = 0xDF;

char16_t codePage1252(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return cp1252High[byte - 0x80];
    return byte; // ASCII and 0xA0..0xFF are the Latin-1 code points
}

} // namespace

namespace HeaderCharset {

QChar byteToChar(uint8_t byte)
{
    if (byte >= katakanaFirstByte && byte <= katakanaLastByte)
        return QChar(char16_t(katakanaFirst + (byte - katakanaFirstByte)));
    return QChar(codePage1252(byte));
}

std::optional<uint8_t> charToByte(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80)
        return uint8_t(u);
    // The 63 code points U+FF61..U+FF9F map back onto 0xA1..0xDF: U+FF71 gives 0xB1.
    if (u >= katakanaFirst && u <= katakanaFirst + (katakanaLastByte - katakanaFirstByte))
        return uint8_t(katakanaFirstByte + (u - katakanaFirst));
    // Only 0xA0 and 0xE0..0xFF keep their Latin-1 value; U+00A1..U+00DF have no byte, since those
    // bytes are katakana.
    if (u == 0xA0 || (u >= 0xE0 && u <= 0xFF))
        return uint8_t(u);
    // The five undefined entries hold their own C1 code, so U+0081 finds 0x81 here.
    for (std::size_t i = 0; i < cp1252High.size(); ++i) {
        if (cp1252High[i] == u)
            return uint8_t(0x80 + i);
    }
    return std::nullopt;
}

QString bytesToText(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = byteToChar(uint8_t(bytes[i]));
    return text;
}

std::optional<QByteArray> textToBytes(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = charToByte(text[i]);
        if (!byte)
            return std::nullopt;
        bytes[i] = char(*byte);
    }
    return bytes;
}

QString codePage1252ToText(QByteArrayView bytes)
{
    // No katakana here: 0xB1 gives U+00B1, not U+FF71.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(codePage1252(uint8_t(bytes[i])));
    return text;
}

} // namespace HeaderCharset
