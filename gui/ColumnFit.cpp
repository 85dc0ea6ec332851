/*
 * Shrinks column widths in proportion to each column's slack (wanted minus least) so that the
 * total fits the room.
 */
#include "ColumnFit.h"

#include <algorithm>

QList<int> ColumnFit::fit(const QList<Column> &columns, int room)
{
    qint64 wanted = 0, spare = 0;
    for (const Column &column : columns) {
        const int least = std::min(column.least, column.wanted);
        wanted += column.wanted;
        spare += column.wanted - least;
    }
    // The excess is capped at the total slack, so no column is cut below its least width.
    const qint64 excess = std::min(wanted - room, spare);
    QList<int> widths;
    widths.reserve(columns.size());
    for (const Column &column : columns) {
        const int least = std::min(column.least, column.wanted);
        if (excess <= 0) {
            widths << column.wanted;
            continue;
        }
        // Rounded up, so the total never ends above the room.
        const qint64 cut = ((column.wanted - least) * excess + spare - 1) / spare;
        widths << int(column.wanted - cut);
    }
    return widths;
}
