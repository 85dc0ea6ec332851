// The reader of Logiqx XML DAT files: <datafile> holds <game> (or <machine>)
// elements, each with its <description>, <year> and <manufacturer> and <rom>
// elements naming a file with its size, digests and, in No-Intro's files, its
// serial.
#ifndef LOGIQXREADER_H
#define LOGIQXREADER_H

#include "DatEntry.h"

class LogiqxReader
{
public:
    // Reads text into *contents. Returns an empty string, or the problem as
    // one line naming its line: "line 12: the size \"-1\" is not a number of bytes".
    static QString read(const QByteArray &text, DatContents *contents);
};

#endif
