// The manufacturer codes the window knows by name, in the order its list shows them.
#ifndef MANUFACTURERTABLE_H
#define MANUFACTURERTABLE_H

#include <QString>
#include <QStringView>

#include <span>

struct ManufacturerRow
{
    QStringView code; // the two characters a header holds, compared exactly
    QStringView name; // what the list shows
};

class ManufacturerTable
{
public:
    // Every row, row 1 first.
    static std::span<const ManufacturerRow> rows();

    // The list position (0 for row 1) of the row whose code equals code exactly,
    // the last such row if several did; -1 when none does.
    static int find(QStringView code);
};

#endif
