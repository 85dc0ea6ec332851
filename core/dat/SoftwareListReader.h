// The reader of MAME's software lists: <softwarelist> holds <software name>
// elements with their <description>, <year>, <publisher> and <info> (serial,
// alt_title), and parts whose <dataarea name="rom"> holds <rom name size crc
// sha1> elements. Sizes may be hex ("0x100000") or decimal.
#ifndef SOFTWARELISTREADER_H
#define SOFTWARELISTREADER_H

#include "DatEntry.h"

class SoftwareListReader
{
public:
    // Reads text into *contents. Returns an empty string, or the problem as
    // one line naming its line.
    static QString read(const QByteArray &text, DatContents *contents);
};

#endif
