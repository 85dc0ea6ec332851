// A fixdat: a Logiqx XML DAT of the entries a collection lacks, for the tools
// that fetch or build what is missing.
#ifndef FIXDAT_H
#define FIXDAT_H

#include "DatFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

class FixDat
{
public:
    // The DAT text: a <header> named name, then one <game> per game of the
    // entries (in their order, the ROMs of one game together) with its
    // description, year, manufacturer and <rom> elements with every size,
    // digest and serial the entries have. Each ROM is written once, for the
    // first entry that lists it (DatFile::Entry::sameRom): the same game in
    // two DATs, or a clone sharing its parent's ROM, is fetched once.
    static QByteArray text(const QString &name, const QList<const DatFile::Entry *> &entries);
    // Writes text() to path through a temporary file beside it, renamed over
    // path once complete; only over a regular file or where there is none (a
    // symbolic link is written through): a folder, a FIFO or a device is
    // refused, as FileProblem::saveReason() names it. On failure returns
    // false with *error set to one line.
    static bool write(const QString &path, const QString &name, const QList<const DatFile::Entry *> &entries,
                      QString *error);
};

#endif
