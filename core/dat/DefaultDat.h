// Where the DAT used without --dat is looked for: MAME's software list of the
// console's cartridges, as Debian's mame-data package installs it.
#ifndef DEFAULTDAT_H
#define DEFAULTDAT_H

#include <QString>
#include <QStringList>

class DefaultDat
{
public:
    // Where Debian installs the list.
    static QString debianPath();
    // The places looked in, in order: games/mame/hash/vboy.xml under each
    // folder of dataDirs (as $XDG_DATA_DIRS gives them, separated by ':';
    // "/usr/local/share:/usr/share" when empty), then debianPath().
    static QStringList candidates(const QString &dataDirs);
    // The first candidate, for $XDG_DATA_DIRS, that is a regular file; empty when none is.
    static QString find();
};

#endif
