// The identification snippet of developer mode: five lines of BASIC that spell
// out the 32 header bytes of the loaded image, for a developer to copy.
#ifndef IDENTIFICATIONSNIPPET_H
#define IDENTIFICATIONSNIPPET_H

#include <QString>

// The title as one expression: ordinary characters in double-quoted runs, every
// special character (header byte below 32, the double quote 34, or 127 and above,
// which includes the half-width katakana) as "Chr(n)", the parts joined by " & ".
// An empty title gives "" and a title that starts with a special character starts
// with an empty quoted run. n is the character's header byte (HeaderCharset).
// A character without a header byte cannot be in a title; should one turn up, it
// is written as "?", the byte a lossy conversion would have stored.
QString identificationTitleExpression(const QString &title);

// The five lines, joined by "\r\n" with no line end after the last:
//   IdentifyHeader = <title expression>[ '<title>]
//   IdentifyHeader = IdentifyHeader & String(20 - Len(IdentifyHeader), 32) & String(5, 0)
//   IdentifyHeader = IdentifyHeader & "<manufacturer padded to 2>"
//   IdentifyHeader = IdentifyHeader & "<ROM ID padded to 4>"
//   IdentifyHeader = IdentifyHeader & Chr(<version>)
// The comment after the title follows only when the title has a special
// character. The manufacturer and ROM ID are taken as they are, untrimmed, and
// padded with spaces when shorter; version is the version list's position.
QString buildIdentificationSnippet(const QString &title, const QString &manufacturer, const QString &romId,
                                   int version);

#endif
