// How an image matched an entry of a DAT: the entry, whether the image is the
// entry's bytes, copies of them or a part the entry is copies of, and whether
// the header's game code is one of the entry's serials.
#ifndef DATMATCH_H
#define DATMATCH_H

#include "DatFile.h"

#include <QList>
#include <QString>

struct DatMatch
{
    enum class How {
        Exact,   // the image is the entry's bytes
        Copies,  // the image is `copies` copies of the entry (an overdump, or padded for a flash cartridge)
        Trimmed, // the entry is `copies` copies of the image
    };
    enum class Serial {
        NotListed, // the entry names no game code to compare
        Matches,   // the header's game code is one of the entry's
        Differs,   // it is none of them
    };

    const DatFile::Entry *entry = nullptr;
    // Which of the DAT set's files holds the entry.
    qsizetype datIndex = 0;
    // The other entries of the ROM matched, in any of the DATs: entries of the
    // same size whose digests equal the same bytes' (the game in another DAT,
    // listed twice, a clone sharing its parent's ROM), in the order of the
    // DATs and their entries. The image holds them as much as entry.
    QList<const DatFile::Entry *> others;
    How how = How::Exact;
    // 1 for an exact match.
    qint64 copies = 1;
    Serial serial = Serial::NotListed;
    // The header's game code (the ROM ID), trailing spaces and zero bytes cut.
    QString gameCode;
};

#endif
