// The texts built from a header: the size text, upper case for the code boxes,
// the manufacturer table, and typed fields to header bytes.
#include "ManufacturerTable.h"
#include "RomSizeText.h"
#include "TitleInput.h"
#include "UpperCaseHeaderText.h"

#include <gtest/gtest.h>

namespace {

QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

} // namespace

// The text is the length, two spaces, then the length divided by 131072 in megabits; for example,
// 100000 / 131072 gives 0.762939453125, and 131071 shows the quotient rounded to 15 significant
// digits.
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
    // The length is streamed after the check so a failure names its case.
    for (const auto &c : cases)
        EXPECT_EQ(romSizeText(c.length).toStdString(), c.expected) << c.length;
}

// plainDecimal rounds to the given count of significant digits and writes the result with no
// exponent and no trailing zeros, so 9.9999999 at 3 digits becomes "10", not "10.0".
TEST(RomSizeText, PlainDecimalRoundsToSignificantDigits)
{
    EXPECT_EQ(plainDecimal(0, 15).toStdString(), "0");
    EXPECT_EQ(plainDecimal(123456789.0, 3).toStdString(), "123000000");
    // Leading zeros after the point do not count as digits: two significant digits of 0.000123456
    // are 12.
    EXPECT_EQ(plainDecimal(0.000123456, 2).toStdString(), "0.00012");
    EXPECT_EQ(plainDecimal(9.9999999, 3).toStdString(), "10");
    EXPECT_EQ(plainDecimal(-2.5, 15).toStdString(), "-2.5");
}

// A character is raised only when its capital also has a header byte; otherwise it is kept as it
// is.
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
    // The size check catches any mapping that would turn one character into several.
    for (const auto &c : cases) {
        const QString upper = upperCaseHeaderText(c.in);
        EXPECT_EQ(upper, c.out) << c.in.toStdString();
        EXPECT_EQ(upper.size(), c.in.size());
    }
}

// Typed text becomes only bytes that the console's software and emulators,
// reading Shift-JIS, show as the character typed; any other character is
// refused, named with its place.
TEST(TitleInput, TypedFieldsTakeOnlyCharactersReadBackAsTyped)
{
    // The shared tail of each refusal; a case's expected error is the character, shown quoted with
    // its code point or, for controls and the no-break space, the code point alone, plus its place
    // counted from 1 (the "é" of "Café" is at place 4).
    const QString unreadable = QStringLiteral(
        "is not printable ASCII or half-width katakana, the only characters the console's software and emulators "
        "read as typed");
    const struct
    {
        const char *name;
        QString typed;
        int width; // 0: the title
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"ASCII and katakana", text(u"A ~ \uff71\uff9f"), 0, "A ~ \xB1\xDF", {}},
        {"full-width kana", text(u"\u30ac\u3071"), 0, "\xB6\xDE\xCA\xDF", {}},
        {"full-width ASCII", text(u"\uff21\uff22\uff23\uff0d\uff5e\u3000\uff01"), 0, "ABC-~ !", {}},
        {"Latin-1 letter", text(u"Caf\u00e9"), 0, {},
         QStringLiteral("the character \"\u00e9\" (U+00E9) at place 4 ") + unreadable},
        {"code page 1252 sign", text(u"A\u20ac"), 0, {},
         QStringLiteral("the character \"\u20ac\" (U+20AC) at place 2 ") + unreadable},
        {"no-break space", text(u"A\u00a0"), 0, {}, QStringLiteral("the character U+00A0 at place 2 ") + unreadable},
        {"tab", text(u"A\tB"), 0, {}, QStringLiteral("the character U+0009 at place 2 ") + unreadable},
        {"line feed", text(u"\n"), 0, {}, QStringLiteral("the character U+000A at place 1 ") + unreadable},
        {"delete", text(u"AB\u007f"), 0, {}, QStringLiteral("the character U+007F at place 3 ") + unreadable},
        {"no byte at all", text(u"\u03a9"), 0, {},
         QStringLiteral("the character \"\u03a9\" (U+03A9) at place 1 has no header byte")},
        {"code upper-cased", text(u"vxbe"), 4, "VXBE", {}},
        {"code with a katakana", text(u"V\uff71"), 4, "V\xB1", {}},
        {"code with a Latin-1 letter", text(u"\u00e401"), 2, {},
         QStringLiteral("the character \"\u00e4\" (U+00E4) at place 1 ") + unreadable},
        {"code with a control character", text(u"0\u0001"), 2, {},
         QStringLiteral("the character U+0001 at place 2 ") + unreadable},
    };
    for (const auto &c : cases) {
        QString error;
        // Width 0 sends the text to titleBytes; any other width goes to codeBytes, which also
        // upper-cases, as "vxbe" becoming "VXBE" shows.
        const auto bytes = c.width == 0 ? titleBytes(c.typed, &error) : codeBytes(c.typed, c.width, &error);
        // Both sides map a refusal to the same marker, so one comparison checks both outcomes: an
        // accepted field must give exactly its bytes, and a refused field must give no value at
        // all.
        EXPECT_EQ(bytes.value_or(QByteArray("(refused)")), c.error.isEmpty() ? c.bytes : QByteArray("(refused)"))
            << c.name;
        // The error text must stay empty when the field is accepted.
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// find returns the row index of a code only on an exact, case-sensitive match; a partial, empty or
// space-padded code gives -1.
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
