// The romaji reading of a half-width katakana title.
#ifndef TITLETOROMAJI_H
#define TITLETOROMAJI_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Over the title's header bytes; the result is code page 1252 text.
//
// ASCII 0x20..0x7E is copied (0x5C, the yen sign of the header's character set,
// becomes 0xA5), half-width katakana 0xA1..0xDF become their romaji, a kana takes
// in the sound mark and the small kana that directly follow it where they combine,
// and every other byte is dropped. The first letter of the result is raised to
// upper case. The result holds only printable ASCII other than the backslash, and
// 0xA5 (yen sign), 0xB7 (middle dot) and 0xB0 (degree sign). Never fails.
QByteArray TitleToRomaji(QByteArrayView title);

// The same for a title as the window shows it (one character per header byte),
// as Unicode text for captions and tool tips. A character that no header byte
// stands for is left out.
QString titleToRomajiText(QStringView title);

#endif
