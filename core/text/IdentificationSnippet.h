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
//   IdentifyHeader = IdentifyHeader & <manufacturer padded to 2, as an expression>
//   IdentifyHeader = IdentifyHeader & <ROM ID padded to 4, as an expression>
//   IdentifyHeader = IdentifyHeader & Chr(<version>)
// The comment after the title follows only when the title has a special
// character. The manufacturer and ROM ID are taken as they are, untrimmed, and
// padded with spaces when shorter; each is then written as the title is, so
// ordinary codes are one quoted run ("01") and a double quote or a byte outside
// printable ASCII is a "Chr(n)" that keeps the line valid. version is the
// version list's position.
QString buildIdentificationSnippet(const QString &title, const QString &manufacturer, const QString &romId,
                                   int version);

#endif
