// Header fields as a person types them on a command line, to the bytes a
// header holds.
#ifndef TITLEINPUT_H
#define TITLEINPUT_H

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Typed text takes only characters that the console's software and emulators,
// which read header bytes as Shift-JIS, show as the same character: printable
// ASCII and half-width katakana (ShiftJis::readsAsItself). Any other byte, such
// as a Latin-1 letter, a tab or another control character, is written only as
// a raw byte (--title-hex).

// The title typed in ASCII, half-width katakana, full-width katakana and
// hiragana, or full-width ASCII: the full-width forms become half-width
// (toHalfWidth), then each character becomes its header byte (HeaderCharset).
// Gives the bytes, at most RomHeader::TitleLength of them and not yet padded,
// or nothing with *error set when a character has no header byte, has one that
// is read as another character, or the bytes would not fit. The error names
// the character and its place in the text as typed, counted in characters
// from 1.
std::optional<QByteArray> titleBytes(QStringView text, QString *error);

// The title as hexadecimal digits, two per byte, written together or with
// spaces between the bytes as info shows them ("cf d8 b5 20"): any bytes, at
// most RomHeader::TitleLength of them and not yet padded. Nothing, with *error
// set to what is wrong, for a character that is not a hexadecimal digit, a
// group of an odd number of digits or more bytes than the title holds.
std::optional<QByteArray> titleHexBytes(QStringView text, QString *error);

// A maker code or ROM ID typed on a command line: upper-cased where the
// capital has a header byte (upperCaseHeaderText), then one header byte per
// character, at most width of them. Errors as for titleBytes.
std::optional<QByteArray> codeBytes(QStringView text, int width, QString *error);

#endif
