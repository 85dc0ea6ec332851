// The widths of a table's columns for the room there is: each column gets
// the width it wants when they all fit; otherwise each gives up the same
// share of what it wants beyond its least width, and none goes below that.
#ifndef COLUMNFIT_H
#define COLUMNFIT_H

#include <QList>

class ColumnFit
{
public:
    struct Column
    {
        // The width that shows its usual content whole.
        int wanted = 0;
        // The width below which its header or its content would be cut.
        int least = 0;
    };

    // The widths, one per column, in pixels, together at most room (or the
    // least widths when even those do not fit).
    static QList<int> fit(const QList<Column> &columns, int room);
};

#endif
