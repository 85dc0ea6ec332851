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
    // digest and serial the entries have, each text as the DAT had it. Each
    // ROM is written once, for the first entry that lists it
    // (DatFile::Entry::sameRom): the same game in two DATs, or a clone sharing
    // its parent's ROM, is fetched once. An entry with a character XML cannot
    // hold (a control character other than a tab or a line break) is left out
    // rather than written without it, and added to *refused when given.
    static QByteArray text(const QString &name, const QList<const DatFile::Entry *> &entries,
                           QList<const DatFile::Entry *> *refused = nullptr);
    // Writes text() to path through a temporary file beside it, renamed over
    // path once complete; only over a regular file or where there is none (a
    // symbolic link is written through): a folder, a FIFO or a device is
    // refused, as FileProblem::saveReason() names it. On failure returns
    // false with *error set to one line.
    static bool write(const QString &path, const QString &name, const QList<const DatFile::Entry *> &entries,
                      QString *error, QList<const DatFile::Entry *> *refused = nullptr);
    // Whether XML can hold text: no control character but a tab and line
    // breaks, no noncharacter U+FFFE or U+FFFF, no lone surrogate.
    static bool xmlCanHold(QStringView text);
};

#endif
