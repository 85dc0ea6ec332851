// Header bytes as the console's software and emulators read them: as
// Shift-JIS, where a byte from 0x81 to 0x9F or 0xE0 to 0xFC starts a
// two-byte character. The program's own one-byte mapping (HeaderCharset) shows
// those bytes as code page 1252 characters instead, so the two readings agree
// only on the bytes readsAsItself accepts.
#ifndef SHIFTJIS_H
#define SHIFTJIS_H

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace ShiftJis {

// Whether a byte is one character that Shift-JIS and HeaderCharset read
// alike and that can be seen: printable ASCII (0x20 to 0x7E) or half-width
// katakana (0xA1 to 0xDF).
bool readsAsItself(uint8_t byte);

// The bytes read as Shift-JIS, in Microsoft's form (code page 932): 0x00 to
// 0x7F are ASCII (0x5C a backslash and 0x7E a tilde, not the yen sign and
// overline of the Japanese standard's own table), 0xA1 to 0xDF half-width
// katakana, and a lead byte with the byte after it one two-byte character.
// Each byte that starts no character (0x80, 0xA0, 0xFD to 0xFF), each lead
// byte that is the last byte or comes before a byte that cannot follow it
// (that byte is then read on its own), and each two-byte code without a
// character of its own (unassigned or user-defined) shows as U+FFFD.
QString decode(QByteArrayView bytes);

} // namespace ShiftJis

#endif
