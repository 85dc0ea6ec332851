#include "ManufacturerTable.h"

#include <array>

namespace {

const std::array<ManufacturerRow, 12> table = {{
    {u"01", u"Nintendo"},
    {u"0B", u"Coconuts"},
    {u"18", u"Hudson Soft"},
    {u"28", u"Kemco Japan"},
    {u"67", u"Ocean"},
    {u"7F", u"Kemco America"},
    {u"8B", u"Bullet-Proof Software"},
    {u"8F", u"I'Max"},
    {u"99", u"T*HQ"},
    {u"E4", u"T&E Soft"},
    {u"EB", u"Atlus"},
    // The leading space is part of the name: it sets the generic code apart in the list.
    {u"VB", u" Generic VB Manufacturer ID"},
}};

} // namespace

std::span<const ManufacturerRow> ManufacturerTable::rows()
{
    return table;
}

int ManufacturerTable::find(QStringView code)
{
    int found = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].code == code)
            found = int(i);
    }
    return found;
}
