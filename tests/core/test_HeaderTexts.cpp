// The texts built from a header: the size text, upper case for the code boxes
// and the manufacturer table.
#include "ManufacturerTable.h"
#include "RomSizeText.h"
#include "UpperCaseHeaderText.h"

#include <gtest/gtest.h>

namespace {

QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

} // namespace

TEST(RomSizeText, WritesBytesAndMegabits)
{
    const struct {
        int32_t length;
        const char *expected;
    } cases[] = {
        {65536, "65536 Bytes  (0.5 MBit)"},
        {100000, "100000 Bytes  (0.762939453125 MBit)"},
        {131071, "131071 Bytes  (0.999992370605469 MBit)"},
        {131072, "131072 Bytes  (1 MBit)"},
        {131073, "131073 Bytes  (1.00000762939453 MBit)"},
        {1000000, "1000000 Bytes  (7.62939453125 MBit)"},
        {1048576, "1048576 Bytes  (8 MBit)"},
        {2097152, "2097152 Bytes  (16 MBit)"},
        {4194304, "4194304 Bytes  (32 MBit)"},
        // Under a tenth of a megabit: still plain decimal, never an exponent.
        {545, "545 Bytes  (0.00415802001953125 MBit)"},
        {13107, "13107 Bytes  (0.0999984741210938 MBit)"},
        {1, "1 Bytes  (0.00000762939453125 MBit)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(romSizeText(c.length).toStdString(), c.expected) << c.length;
}

TEST(RomSizeText, PlainDecimalRoundsToSignificantDigits)
{
    EXPECT_EQ(plainDecimal(0, 15).toStdString(), "0");
    EXPECT_EQ(plainDecimal(123456789.0, 3).toStdString(), "123000000");
    EXPECT_EQ(plainDecimal(0.000123456, 2).toStdString(), "0.00012");
    EXPECT_EQ(plainDecimal(9.9999999, 3).toStdString(), "10");
    EXPECT_EQ(plainDecimal(-2.5, 15).toStdString(), "-2.5");
}

TEST(UpperCaseHeaderText, RaisesOnlyToCharactersWithAByteAndKeepsTheLength)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {text(u"0b"), text(u"0B")},
        {text(u"vxbe"), text(u"VXBE")},
        {text(u"Ab1-"), text(u"AB1-")},
        {text(u"\u00ff\u0161\u0153"), text(u"\u0178\u0160\u0152")}, // code page 1252 pairs
        {text(u"\u00e4"), text(u"\u00e4")}, // byte 0xC4 is a katakana, so "Ä" has no byte
        {text(u"\u00df"), text(u"\u00df")},                                     // never "SS"
        {text(u"\u0192"), text(u"\u0192")},                                     // its capital has no byte
        {text(u"\uff71\uff9e"), text(u"\uff71\uff9e")},                         // katakana have no case
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        const QString upper = upperCaseHeaderText(c.in);
        EXPECT_EQ(upper, c.out) << c.in.toStdString();
        EXPECT_EQ(upper.size(), c.in.size());
    }
}

TEST(ManufacturerTable, FindsCodesExactly)
{
    ASSERT_EQ(ManufacturerTable::rows().size(), 12u);
    EXPECT_EQ(ManufacturerTable::find(u"01"), 0);
    EXPECT_EQ(ManufacturerTable::find(u"0B"), 1);
    EXPECT_EQ(ManufacturerTable::find(u"E4"), 9);
    EXPECT_EQ(ManufacturerTable::find(u"VB"), 11);
    EXPECT_EQ(ManufacturerTable::find(u"vb"), -1); // case-sensitive
    EXPECT_EQ(ManufacturerTable::find(u"0"), -1);
    EXPECT_EQ(ManufacturerTable::find(u""), -1);
    EXPECT_EQ(ManufacturerTable::find(u"01 "), -1);
}
