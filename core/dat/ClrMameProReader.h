// The reader of clrmamepro DAT files, the text form No-Intro's sets travel in:
//
//   clrmamepro ( name "Nintendo - Virtual Boy" version 20240101 )
//   game ( name "3-D Tetris (USA)" description "3-D Tetris (USA)" serial "VPBE"
//       rom ( name "3-D Tetris (USA).vb" size 1048576 crc BB71B522 md5 ... sha1 ... ) )
//
// Keys come in any order; keys it does not know are skipped, with their
// blocks. "game", "machine" and "resource" blocks hold entries.
#ifndef CLRMAMEPROREADER_H
#define CLRMAMEPROREADER_H

#include "DatEntry.h"

class ClrMameProReader
{
public:
    // Reads text into *contents. Returns an empty string, or the problem as
    // one line naming its line: "line 3: the block opened on line 2 does not end".
    static QString read(const QByteArray &text, DatContents *contents);
};

#endif
