// A DAT match as JSON shows it: in `tamaro info` and `tamaro verify`, and in
// the collection's export.
#ifndef DATMATCHREPORT_H
#define DATMATCHREPORT_H

#include "DatMatch.h"

#include <QJsonObject>

class DatSet;

class DatMatchReport
{
public:
    // {"game", "rom", "description", "serials", "year", "publisher",
    // "alt_title", "how", "copies", "serial", "game_code", "dat"}: "how" is
    // "exact", "copies" (the image is copies of the entry) or "trimmed" (the
    // entry is copies of the image); "serial" is "matches", "differs" or
    // "not listed"; "dat" is the DAT file's path.
    static QJsonObject json(const DatMatch &match, const DatSet &set);
    // {"game", "rom"} of an entry.
    static QJsonObject entryJson(const DatFile::Entry &entry);
};

#endif
