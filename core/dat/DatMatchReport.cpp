/*
 * Turns a DAT match into JSON: entryJson gives an entry's game and ROM names, and json builds on
 * it with the entry's other fields, how the image matched and how many copies, the serial
 * comparison, the header's game code and the path of the DAT holding the entry.
 */
#include "DatMatchReport.h"

#include "DatSet.h"

#include <QJsonArray>

QJsonObject DatMatchReport::entryJson(const DatFile::Entry &entry)
{
    return {{QStringLiteral("game"), entry.game}, {QStringLiteral("rom"), entry.rom}};
}

QJsonObject DatMatchReport::json(const DatMatch &match, const DatSet &set)
{
    // Requires match.entry to be set, as DatSet::find sets it; starting from entryJson keeps the
    // "game" and "rom" keys the same in both objects.
    const DatFile::Entry &entry = *match.entry;
    QJsonObject object = entryJson(entry);
    object.insert(QStringLiteral("description"), entry.description);
    object.insert(QStringLiteral("serials"), QJsonArray::fromStringList(entry.serials));
    object.insert(QStringLiteral("year"), entry.year);
    object.insert(QStringLiteral("publisher"), entry.publisher);
    object.insert(QStringLiteral("alt_title"), entry.altTitle);
    object.insert(QStringLiteral("how"), match.how == DatMatch::How::Exact    ? QStringLiteral("exact")
                                         : match.how == DatMatch::How::Copies ? QStringLiteral("copies")
                                                                              : QStringLiteral("trimmed"));
    object.insert(QStringLiteral("copies"), match.copies);
    object.insert(QStringLiteral("serial"), match.serial == DatMatch::Serial::Matches   ? QStringLiteral("matches")
                                            : match.serial == DatMatch::Serial::Differs ? QStringLiteral("differs")
                                                                                        : QStringLiteral("not listed"));
    object.insert(QStringLiteral("game_code"), match.gameCode);
    // datIndex counts DATs in the order DatSet::add took them, which is the order of their paths.
    object.insert(QStringLiteral("dat"), set.path(match.datIndex));
    return object;
}
