// The romaji reading of a half-width katakana title.
#ifndef TITLETOROMAJI_H
#define TITLETOROMAJI_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Over the title's header bytes; the result is code page 1252 text.
QByteArray TitleToRomaji(QByteArrayView title);

// The same for a title as the window shows it (one character per header byte),
// as Unicode text for captions and tool tips.
QString TitleToRomajiText(QStringView title);

#endif
