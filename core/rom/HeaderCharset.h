// The one mapping between header bytes and the characters the program shows.
//
//   0x00..0x7F  ->  U+0000..U+007F
//   0xA1..0xDF  ->  U+FF61..U+FF9F (half-width katakana and their punctuation)
//   all others  ->  the code page 1252 character; its five undefined bytes map to
//                   U+0081, U+008D, U+008F, U+0090 and U+009D
//
// Every byte has exactly one character and back, so any title round-trips.
// A character outside the table has no byte and is never written as a wrong one.
#ifndef HEADERCHARSET_H
#define HEADERCHARSET_H

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace HeaderCharset {

QChar byteToChar(uint8_t byte);
std::optional<uint8_t> charToByte(QChar ch);
inline bool hasByte(QChar ch) { return charToByte(ch).has_value(); }

// Bytes as shown, one character per byte.
QString bytesToText(QByteArrayView bytes);
// Text back to bytes; nothing when any character has no byte.
std::optional<QByteArray> textToBytes(QStringView text);

// Plain code page 1252 text (such as the romaji form of a title) to Unicode.
QString codePage1252ToText(QByteArrayView bytes);

} // namespace HeaderCharset

#endif
